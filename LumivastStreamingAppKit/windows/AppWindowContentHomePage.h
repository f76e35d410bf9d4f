#pragma once

#include "LumivastStreamingAppKit/channels/HomePageAddChannelCoordinator.h"
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"

#include <memory>

namespace lumivast {

class AppWindowContentViewControllerCoordinator;

// Keeps the home page of a window's content: makes it and brings it to the front, keeps it
// behind the browser for Back after it opened a title, closes it, and shows its add-channel
// sheet. The page and the sheet are children of the content's coordinator. Main thread only.
class AppWindowContentHomePage : public ModernHomePageControllerCoordintaorDelegate,
                                 public HomePageAddChannelCoordinatorDelegate {
public:
    // `content` shows the page among its tabs and outlives this.
    explicit AppWindowContentHomePage(AppWindowContentViewControllerCoordinator& content) : m_content(content) {}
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
    // Passed on to the window.
    void showMediasFilter() override;

    // ---- HomePageAddChannelCoordinatorDelegate
    void homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator) override;

private:
    AppWindowContentViewControllerCoordinator& m_content;
    // A title was opened from the home page, which is kept for Back.
    bool m_keptForBack = false;
};

} // namespace lumivast
