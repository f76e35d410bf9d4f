#pragma once

#include "LumivastStreamingAppKit/channels/HomePageAddChannelCoordinator.h"
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"

#include <QList>

#include <memory>
#include <optional>

class QStackedWidget;
class QWidget;

namespace lumivast {

class AppWindowContentControllerFactory;

// The content that shows the home page among its tabs, as the home page reaches it.
class AppWindowContentHomePageHost {
public:
    // The tab view the page is made in; none before the content is built.
    virtual QStackedWidget* homePageTabView() const = 0;
    // The page's tab comes to the front as the site service's home-page tab; nothing while the
    // page is not among the tabs.
    virtual void showHomePageTab(const ViewControllerCoordinator* page) = 0;
    // Takes the page out of the tabs; the first tab comes to the front if the page was there.
    virtual void removeHomePageTab(QWidget* page) = 0;
    // The window's toolbar follows the tab in front.
    virtual void homePageNeedsToolbarUpdate() = 0;
    virtual bool isBrowserInFront() const = 0;
    // The discovery strip asks for its filter, which the window's channel selector holds.
    virtual void homePageNeedsMediasFilter() = 0;

protected:
    ~AppWindowContentHomePageHost() = default;
};

// Keeps the home page of a window's content: makes it and brings it to the front, keeps it
// behind the browser for Back after it opened a title, closes it, and shows its add-channel
// sheet. The page and the sheet are kept among the content's children. Main thread only.
class AppWindowContentHomePage : public ModernHomePageControllerCoordintaorDelegate,
                                 public HomePageAddChannelCoordinatorDelegate {
public:
    // `children` is the content's list of child coordinators; it and `host` outlive this. The
    // page and the sheet are made with `factory`'s services.
    AppWindowContentHomePage(QList<std::shared_ptr<ViewControllerCoordinator>>& children,
                             std::shared_ptr<AppWindowContentControllerFactory> factory, AppWindowContentHomePageHost& host);
    AppWindowContentHomePage(const AppWindowContentHomePage&) = delete;
    AppWindowContentHomePage& operator=(const AppWindowContentHomePage&) = delete;

    std::shared_ptr<ModernHomePageViewControllerCoordinator> coordinator() const;
    // The home page comes to the front, made and started the first time (one at a time, kept
    // among the children until it closes), and the toolbar follows.
    void show();
    // Whether the home page waits behind the browser for Back.
    bool isBehindBrowser() const;

    // ---- ModernHomePageControllerCoordintaorDelegate
    // Removes the home page's tab and every home-page coordinator; the blank page takes the
    // front if the home page had it.
    void closeHomePage() override;
    // The home page stays, behind the browser that shows the title, until it closes: Back on the
    // browser's first page brings it to the front again.
    void homePageDidOpenTitle() override;
    // The add tile of the home page's strip asks for the add-channel sheet: one at a time, over
    // the home page, dropped when it finishes.
    void showAddChannelSheet() override;
    // The edit badge of a channel's tile asks for that channel's editor, as a sheet of its own.
    void showEditChannelSheet(const Channel& channel) override;
    // Passed on to the host.
    void showMediasFilter() override;

    // ---- HomePageAddChannelCoordinatorDelegate
    void homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator) override;

private:
    // The add-channel sheet, or the sheet of one channel's editor: one at a time, over the home
    // page, dropped when it finishes.
    void showChannelSheet(const std::optional<Channel>& channelToEdit);
    // The home page's view while it is one of the tabs; none otherwise.
    QWidget* pageTab() const;

    QList<std::shared_ptr<ViewControllerCoordinator>>& m_children;
    std::shared_ptr<AppWindowContentControllerFactory> m_factory;
    AppWindowContentHomePageHost& m_host;
    // A title was opened from the home page, which is kept for Back.
    bool m_keptForBack = false;
};

} // namespace lumivast
