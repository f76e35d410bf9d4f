#pragma once

#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/playback/PIPWindowContent.h"
#include "LumivastStreamingAppKit/playback/PageCommands.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentAccessories.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentHomePage.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentMenus.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentTabs.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewResponder.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewControllerCoordinator.h"

#include <QString>

#include <memory>
#include <optional>

class QStackedWidget;

namespace lumivast {

class AppProperties;
class AppTraceService;
class AppWindowContentControllerFactory;
class FeatureFlagsService;
class MainViewController;
class MenuItemService;
class PipControlsViewController;
class PreferencesService;
class TransparentWKWebView;
class VLCPlayerViewController;
class VLCPlayerViewControllerCoordinator;
class WebPage;
class WorkspaceService;

// The window coordinator, as the content coordinator reaches the window that shows it.
class AppWindowContentViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<AppWindowContentViewControllerCoordinatorDelegate> {
public:
    virtual ~AppWindowContentViewControllerCoordinatorDelegate() = default;

    // The toolbar of the window showing the content; none while the window has none.
    virtual AppWindowToolbarController* contentToolbarController() const = 0;
    // The page's navigation state changed: the window drops its touch bar, to be rebuilt.
    virtual void contentNeedsTouchBarUpdate() = 0;
    // The home page's discovery strip asks for its filter, which the channel selector's
    // discovery page holds.
    virtual void contentNeedsMediasFilter() {}
};

// Composes the content of one main window: puts the content view controller into the window,
// fills its tab view with the blank page, the browser and the native player, hands every
// navigation the window's navigation service requests to the tabs (which bring the right one to
// the front) and to the browser and the player, and binds the window's page commands to the
// page in front. Its parts do the rest: the tabs, the home page, the menus, the accessory
// screens and the answers to the content view. It survives picture-in-picture: the
// content moves to a picture-in-picture window and later into another main window
// (setWindowController()), children and pages included. Main thread only.
class AppWindowContentViewControllerCoordinator : public ViewControllerCoordinator,
                                                  public PIPWindowContent,
                                                  public BrowserViewControllerCoordinatorDelegate,
                                                  private AppWindowContentHomePageHost,
                                                  private AppWindowContentViewResponderHost,
                                                  private AppWindowContentTabsHost {
public:
    // Takes the factory's window services and resolves the application's; the process stops
    // when one of those does not resolve. Takes the navigation service's requests from now on
    // (navigationRequested()).
    explicit AppWindowContentViewControllerCoordinator(std::shared_ptr<AppWindowContentControllerFactory> factory);
    ~AppWindowContentViewControllerCoordinator() override;
    AppWindowContentViewControllerCoordinator(const AppWindowContentViewControllerCoordinator&) = delete;
    AppWindowContentViewControllerCoordinator& operator=(const AppWindowContentViewControllerCoordinator&) = delete;

    const std::shared_ptr<AppWindowContentControllerFactory>& appWindowContentControllerFactory() const { return m_factory; }

    // The window showing the content; handed over with the content after picture-in-picture.
    const std::shared_ptr<platform::WindowController>& windowController() const { return m_windowController; }
    void setWindowController(std::shared_ptr<platform::WindowController> windowController);

    AppWindowContentViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<AppWindowContentViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Fires whenever the current page's navigation state may have changed.
    platform::PassthroughSubject<platform::Void> navigationStateChange;

    // The first start builds the tab view (blank page, browser; the player once the first
    // screen is up, or sooner for a file); every start puts the
    // content into the window (whose controller gives it its frame as it loads), cascades a
    // window not yet shown among the main windows, counts a launch and loads the initial
    // navigation: a navigation
    // already requested; else, for a new empty tab (the factory's startsWithoutNavigation()),
    // none at all: the home page; else the site service's selection, else the default site; a
    // local file is opened as a site, in the browser.
    void start() override;

    // What a request of the window's navigation service does: the tab that shows it comes to
    // the front (tabs().navigationDidChange()), and the browser and the player, once they are
    // there, are handed it: the browser loads a site or a local page and pauses its page for a
    // file, the player plays a file and pauses for anything else. A player or a browser that is
    // not there yet reads the request as it starts.
    void navigationRequested(const Navigation& navigation);

    // ---- the parts
    AppWindowContentTabs& tabs() { return m_tabs; }
    const AppWindowContentTabs& tabs() const { return m_tabs; }
    AppWindowContentHomePage& homePage() { return m_homePage; }
    const AppWindowContentHomePage& homePage() const { return m_homePage; }
    AppWindowContentMenus& menus() { return m_menus; }
    AppWindowContentAccessories& accessories() { return m_accessories; }
    AppWindowContentViewResponder& viewResponder() { return m_viewResponder; }
    std::shared_ptr<ModernHomePageViewControllerCoordinator> homePageCoordinator() const { return m_homePage.coordinator(); }

    // ---- the screens
    std::shared_ptr<BrowserViewControllerCoordinator> browserCoordinator() const override;
    std::shared_ptr<VLCPlayerViewControllerCoordinator> playerCoordinator() const override;
    // None until the player is built: once the first screen is up, or at the first file.
    VLCPlayerViewController* playerViewController() const override;
    // The overlay controls laid over the content; none before the first start.
    PipControlsViewController* pipControlsViewController() const override;
    // The web view of the browser's last page; none while a link is missing.
    TransparentWKWebView* currentWebView() const override;

    // Back, Forward, Reload and the video commands of the window, bound to the page in front
    // again whenever the tab in front changes or the browser replaces its page; the video
    // commands follow the viewer shown last (see PageCommands). Whatever is not the player in
    // front - the browser, the home page, the blank page - binds the browser's current page,
    // and Back where that page has nothing to go back to returns to the home page that opened
    // it, while that waits behind it. While the player is in front no page is bound: Back
    // pauses the player and brings back the page (browser or home page) that was in front
    // before it, with the window's selection then; Forward and Reload do nothing there, as the
    // page they would act on is not shown.
    PageCommands& pageCommands() { return m_pageCommands; }
    const PageCommands& pageCommands() const { return m_pageCommands; }

    // ---- PIPWindowContent
    QWidget* contentViewController() const override;
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override;
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_contentViewerService; }

    // ---- BrowserViewControllerCoordinatorDelegate
    QWidget* windowContentViewController() const override { return contentViewController(); }
    // The window rebuilds its touch bar and its back and forward items; navigationStateChange
    // fires.
    void webPageStateDidChange() override;

    const std::shared_ptr<MenuItemService>& menuItemService() const { return m_menuItemService; }
    const std::shared_ptr<WorkspaceService>& workspaceService() const { return m_workspaceService; }

private:
    // ---- AppWindowContentHomePageHost
    QStackedWidget* homePageTabView() const override { return m_tabs.contentTabView(); }
    void showHomePageTab(const ViewControllerCoordinator* page) override { m_tabs.showScreen(page, SiteServiceTab::homePage); }
    void removeHomePageTab(QWidget* page) override { m_tabs.removeScreen(page); }
    void homePageNeedsToolbarUpdate() override { m_tabs.updateToolbar(); }
    bool isBrowserInFront() const override { return m_tabs.isBrowserInFront(); }
    void homePageNeedsMediasFilter() override;

    // ---- AppWindowContentViewResponderHost
    PipControlsViewController* overlayControls() const override { return pipControlsViewController(); }
    VLCPlayerViewController* playerInFront() const override { return m_tabs.isPlayerInFront() ? playerViewController() : nullptr; }
    QWidget* contentView() const override { return contentViewController(); }

    // ---- AppWindowContentTabsHost
    QWidget* tabsContentViewController() const override { return viewController(); }
    QWidget* tabsWindow() const override { return m_windowController ? m_windowController->window() : nullptr; }
    AppWindowToolbarController* tabsToolbarController() const override;

    void buildContent();
    void fillTabs(QStackedWidget* tabs);
    void placeWindow();
    void loadInitialNavigation();
    void startPlayer();
    // The browser's page stack; none before the browser is built.
    MainViewController* mainViewController() const;
    // The browser's current page; none before its first.
    WebPage* browserPage() const;
    // Back from a page without history to the home page behind the browser.
    void returnToHomePage();
    void bindPageCommands();

    std::shared_ptr<AppWindowContentControllerFactory> m_factory;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<AppProperties> m_appProperties;
    std::shared_ptr<FeatureFlagsService> m_featureFlagsService;
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    PageCommands m_pageCommands{m_contentViewerService};
    std::shared_ptr<WorkspaceService> m_workspaceService;
    std::shared_ptr<MenuItemService> m_menuItemService;
    std::shared_ptr<platform::WindowController> m_windowController;
    platform::WeakReference<AppWindowContentViewControllerCoordinatorDelegate> m_delegate;
    platform::DisposeBag m_disposeBag;
    AppWindowContentHomePage m_homePage{childCoordinators, m_factory, *this};
    AppWindowContentMenus m_menus;
    AppWindowContentAccessories m_accessories;
    AppWindowContentViewResponder m_viewResponder{m_factory, navigationStateChange, *this, m_accessories};
    // Callbacks hold it weakly: whatever arrives after the coordinator is gone does nothing.
    std::shared_ptr<AppWindowContentViewControllerCoordinator*> m_self =
        std::make_shared<AppWindowContentViewControllerCoordinator*>(this);
    // Last: the relay it binds the overlay controls with goes before the viewers it relays.
    AppWindowContentTabs m_tabs{m_homePage, m_siteService, m_contentViewerService, *this};
};

// The content's page commands, sharing ownership with the content: whoever holds them keeps the
// content alive. None for no content.
inline std::shared_ptr<PageCommands> pageCommandsOf(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& content)
{
    return content ? std::shared_ptr<PageCommands>(content, &content->pageCommands()) : nullptr;
}

} // namespace lumivast
