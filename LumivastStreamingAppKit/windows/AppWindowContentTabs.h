#pragma once

#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QStackedWidget;
class QWidget;

namespace lumivast {

class AppWindowContentHomePage;
class BrowserViewControllerCoordinator;
class ContentViewer;
class ContentViewerRelay;
class ContentViewerService;
class PipControlsViewController;
class TransparentWKWebView;
class VLCPlayerViewController;
class VLCPlayerViewControllerCoordinator;
class ViewControllerCoordinator;

// The content whose tabs they are, as the tabs reach it.
class AppWindowContentTabsHost {
public:
    // The content's view controller, which holds the tab view; none before the content is built.
    virtual QWidget* tabsContentViewController() const = 0;
    // The window showing the content; none while there is none.
    virtual QWidget* tabsWindow() const = 0;
    // The toolbar of that window; none while it has none.
    virtual AppWindowToolbarController* tabsToolbarController() const = 0;
    // The screens that are tabs; each none before it is built.
    virtual std::shared_ptr<BrowserViewControllerCoordinator> browserCoordinator() const = 0;
    virtual std::shared_ptr<VLCPlayerViewControllerCoordinator> playerCoordinator() const = 0;
    virtual VLCPlayerViewController* playerViewController() const = 0;
    // The overlay controls laid over the tabs; none before the content is built.
    virtual PipControlsViewController* pipControlsViewController() const = 0;
    // The web view of the browser's last page; none while a link is missing.
    virtual TransparentWKWebView* currentWebView() const = 0;

protected:
    ~AppWindowContentTabsHost() = default;
};

// Which tab of a window's content is in front (the blank page, the browser, the native player
// or the home page) and what follows it: the site service's active tab, the toolbar mode, the
// overlay controls, the window's title and the address field's title. A navigation brings its
// tab to the front, and Back from the player returns to the page that was in front before it.
// Main thread only.
class AppWindowContentTabs {
public:
    // The home page, among the content's tabs while it is open, is `homePage`; the active tab is
    // kept in `siteService`, and the overlay controls hear the tab in front through
    // `contentViewerService`. `host` and `homePage` outlive this.
    AppWindowContentTabs(AppWindowContentHomePage& homePage, std::shared_ptr<SiteService> siteService,
                         std::shared_ptr<ContentViewerService> contentViewerService, AppWindowContentTabsHost& host);
    ~AppWindowContentTabs();
    AppWindowContentTabs(const AppWindowContentTabs&) = delete;
    AppWindowContentTabs& operator=(const AppWindowContentTabs&) = delete;

    // None before the content's first start.
    QStackedWidget* contentTabView() const;
    // The child's view controller while it is one of the tabs; none otherwise.
    QWidget* tabViewController(const ViewControllerCoordinator* child) const;
    // The child's tab comes to the front, the site service's active tab follows, and the overlay
    // controls are bound to it; nothing when the child has no tab.
    void showScreen(const ViewControllerCoordinator* child, SiteServiceTab tab);
    // Takes the page out of the tabs; the first tab comes to the front if the page was there.
    void removeScreen(QWidget* page);
    // browser or videoPlayer (with the address bar) by the tab in front; homePage otherwise.
    ToolbarMode toolbarMode() const;
    // The window's toolbar takes toolbarMode().
    void updateToolbar();
    bool isPlayerInFront() const;
    bool isBrowserInFront() const;

    // site and local bring the browser to the front, localFile the player; the toolbar follows
    // when the active tab changed. The player in front shows its file's name in the address
    // field, whether or not the file plays.
    void navigationDidChange(const Navigation& navigation);
    // What the address field shows in place of the site service's selection: the file's name
    // while the player is in front; none otherwise.
    std::optional<QString> addressFieldTitle() const;
    // What the window is titled by: the file in the player, the page, or "New Tab" for the home
    // page, whichever is in front; "New Tab" too while a new tab's page has no title.
    QString windowTitle() const;

    // Whether Back from the player has a page to go to, and going there.
    bool canLeavePlayer() const;
    void leavePlayer();

    // The overlay controls follow the viewer of the tab in front.
    void bindPipControlsToSelectedTab();

private:
    void showAddressFieldTitle();
    // The viewer of the tab in front: the browser, the native player or the home page; none for
    // the blank page.
    ContentViewer* selectedTabViewer() const;

    AppWindowContentHomePage& m_homePage;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    AppWindowContentTabsHost& m_host;
    QString m_playerTitle;
    // The page that was in front when the player came forward (the browser's or the home page),
    // with the window's selection then: where Back from the player returns.
    QPointer<QWidget> m_tabBeforePlayer;
    std::optional<Navigation> m_selectionBeforePlayer;
    std::optional<platform::Url> m_selectionURLBeforePlayer;
    // What the overlay controls are bound to: the tab's viewer, heard through the window's
    // content viewer service, which keeps the viewer's own closure.
    std::unique_ptr<ContentViewerRelay> m_pipControlsViewer;
};

} // namespace lumivast
