#pragma once

#include "LumivastStreamingAppKit/channels/HomePageAddChannelCoordinator.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"
#include "LumivastStreamingAppKit/platform/WindowController.h"
#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/PIPWindowContent.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"

#include <QList>
#include <QPoint>

#include <memory>
#include <optional>

class QMenu;

namespace lumivast {

class AppProperties;
class AppTraceService;
class AppWindowContentControllerFactory;
class AppWindowControllerServiceFactory;
class ContentViewerRelay;
class FeatureFlagsService;
class MenuItemService;
class PreferencesService;
class TransparentWKWebView;
class VLCPlayerViewController;
class VLCPlayerViewControllerCoordinator;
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

// Where the additional-actions menu opens in its anchor (top-down, the anchor's own
// coordinates): 10 points left of it and 8 below it for a toolbar item (true or none); for the
// control bar (false) so far above it that a menu of `itemCount` items of 18 points ends 2
// points above it.
QPoint moreActionsMenuLocation(int anchorHeight, std::optional<bool> isToolbarItem, int itemCount);

// Runs the content of one main window: puts the content view controller into the window, fills
// its tab view with the blank page, the browser and the native player, brings the right one to
// the front for every navigation the window's navigation service requests, keeps the toolbar
// mode in step with it, forwards back/forward/reload to the current page, steps the playback
// rate, shows the player's controls while the pointer moves over it, and shows the menus and
// accessory screens the window asks for. It lays the overlay controls over the content, bound to
// the tab in front and shown as the pointer comes and goes. It survives picture-in-picture: the
// content moves to a picture-in-picture window and later into another main window
// (setWindowController()), children and pages included. Main thread only.
class AppWindowContentViewControllerCoordinator : public ViewControllerCoordinator,
                                                  public PIPWindowContent,
                                                  public WebNavigationHandler,
                                                  public AppWindowContentViewControllerDelegate,
                                                  public BrowserViewControllerCoordinatorDelegate,
                                                  public ContentSettingsCoordinatorDelegate,
                                                  public ChromeMediaControllerCoordinatorDelegate,
                                                  public PipControlsViewControllerCoordinatorDelegate,
                                                  public MiniBrowserControlsViewControllerDelegate,
                                                  public CacheCleanerViewControllerCoordinatorDelegate,
                                                  public ModernHomePageControllerCoordintaorDelegate,
                                                  public HomePageAddChannelCoordinatorDelegate {
public:
    static constexpr double relativeWindowWidth = 0.6;
    static constexpr double relativeWindowHeight = 0.65;
    static constexpr int mediaControlsAutoHideMs = 4000;

    // Takes the factory's window services and resolves the application's; the process stops
    // when one of those does not resolve. Follows the navigation service's requests from now
    // on.
    explicit AppWindowContentViewControllerCoordinator(std::shared_ptr<AppWindowContentControllerFactory> factory);
    ~AppWindowContentViewControllerCoordinator() override;
    AppWindowContentViewControllerCoordinator(const AppWindowContentViewControllerCoordinator&) = delete;
    AppWindowContentViewControllerCoordinator& operator=(const AppWindowContentViewControllerCoordinator&) = delete;

    const std::shared_ptr<AppWindowContentControllerFactory>& appWindowContentControllerFactory() const { return m_factory; }
    std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory() const;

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
    // content into the window, sets the window's frame (the stored "windowFrame", else 60 % x
    // 65 % of the main screen), counts a launch and loads the initial navigation: a navigation
    // already requested; else, for a new empty tab (the factory's startsWithoutNavigation()),
    // none at all: the home page; else the site service's selection, else the default site; a
    // local file is opened as a site, in the browser.
    void start() override;

    // browser or videoPlayer (with the address bar) by the tab in front; homePage otherwise.
    ToolbarMode toolbarMode() const;
    // site and local bring the browser to the front, localFile the player; the toolbar follows
    // when the active tab changed.
    void navigationDidChange(const Navigation& navigation);

    // ---- the home page
    // No navigation: the home page comes to the front, made and started the first time (one at
    // a time, kept among the children until it closes), and the toolbar follows.
    void showHomePage();
    std::shared_ptr<ModernHomePageViewControllerCoordinator> homePageCoordinator() const;
    // Removes the home page's tab and every home-page coordinator; the blank page takes the
    // front if the home page had it.
    void closeHomePage() override;
    // The home page stays, behind the browser that shows the title, until it closes: Back on the
    // browser's first page brings it to the front again.
    void homePageDidOpenTitle() override;
    // Whether the home page waits behind the browser for Back.
    bool isHomePageBehindBrowser() const;
    // The add tile of the home page's strip asks for the add-channel sheet: one at a time, over
    // the home page, dropped when it finishes.
    void showAddChannelSheet() override;
    void homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator) override;
    // Passed on to the window.
    void showMediasFilter() override;

    std::shared_ptr<BrowserViewControllerCoordinator> browserCoordinator() const;
    std::shared_ptr<VLCPlayerViewControllerCoordinator> playerCoordinator() const;
    // None until the player is built: once the first screen is up, or at the first file.
    VLCPlayerViewController* playerViewController() const;
    // The web view of the browser's last page; none while a link is missing.
    TransparentWKWebView* currentWebView() const;
    // What the window is titled by: the file in the player, or the page, whichever is in front;
    // "New Tab" on the home page before any page has a title.
    QString windowTitle() const;

    // Steps the current viewer's rate to the next faster or slower PlaybackRate when it reports
    // one of them; nothing past either end.
    void increasePlaybackRate();
    void decreasePlaybackRate();

    // ---- menus and accessory screens
    void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem) override;
    // "Pip Options...": "Theater Mode (zoom video)" while "showMiniVideoPlayer" is on, "Browser
    // Mode" while "showMiniBrowser" is on.
    void showPIPOptionsMenu(QWidget* view);
    // Off becomes on(theater) or on(browser); on in any mode becomes off; then
    // "PIPServiceChange".
    void openMiniVideoPlayer();
    void openMiniBrowser();
    // The clear-data sheet, over the content.
    void showCacheCleaner();
    // A coordinator made with `floating` (over presenter's window) or as a popover of the
    // presenter at the anchor; a later call while it lives shows the same one, as it was made.
    void showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating) override;
    // Only while the window is not in picture-in-picture.
    void showChromeMediaControls(QWidget* anchoringView);
    void toggleVolumeAccessory(QWidget* anchoringView, bool hide) override;

    // ---- WebNavigationHandler, of the browser's current page; Back where the page has nothing
    // to go back to returns to the home page that opened it, while that waits behind it
    void handleNavigation(WebNavigationAction action) override;
    bool canHandleNavigation(WebNavigationAction action) const override;

    // ---- PIPWindowContent
    QWidget* contentViewController() const override;
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override;
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_contentViewerService; }

    // ---- AppWindowContentViewControllerDelegate
    // Entering shows the player's controls for 4 s, leaving hides them, moving shows them
    // again; only while the player is in front. Entering and leaving also show and hide the
    // overlay controls (in picture-in-picture only).
    void contentMouseEntered() override;
    void contentMouseExited() override;
    void contentMouseMoved() override;
    // Requested on the window's navigation service.
    void openDroppedURL(const platform::Url& url) override;
    QWidget* makeToolContentViewController() override;

    // ---- BrowserViewControllerCoordinatorDelegate
    QWidget* windowContentViewController() const override { return contentViewController(); }
    // The window rebuilds its touch bar and its back and forward items; navigationStateChange
    // fires.
    void webPageStateDidChange() override;

    // ---- children's delegates
    void removeContentSettingsCoordinators() override;
    void removeChromeMediaCoordinators();
    // Drops the media controls' coordinators.
    void mediaControlsWillDisappear() override;
    // Through the application coordinator resolved from the factory's resolver; nothing
    // without one.
    void hideWindows() override;
    // The application's panic action, through the same application coordinator: hides every
    // window when one is visible, else shows them all.
    void panicAction() override;
    // The content settings, floating over the overlay's window; the overlay stays as it is
    // until they close.
    void openContentSettings() override;
    // Reloads the current page.
    void cacheCleanerDidFinish() override;

    const std::shared_ptr<MenuItemService>& menuItemService() const { return m_menuItemService; }
    const std::shared_ptr<WorkspaceService>& workspaceService() const { return m_workspaceService; }

private:
    QStackedWidget* contentTabView() const;
    QWidget* tabViewController(const ViewControllerCoordinator* child) const;
    bool isPlayerInFront() const;
    void showScreen(const ViewControllerCoordinator* child, SiteServiceTab tab);
    void loadInitialNavigation();
    void startPlayer();
    void stepPlaybackRate(bool faster);
    void updateToolbar();
    // The viewer of the tab in front: the browser, the native player or the home page; none for
    // the blank page.
    ContentViewer* selectedTabViewer() const;
    PipControlsViewController* pipControlsViewController() const;
    void bindPipControlsToSelectedTab();
    void popUp(QMenu* menu, QWidget* view, const QPoint& location);

    std::shared_ptr<AppWindowContentControllerFactory> m_factory;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<AppProperties> m_appProperties;
    std::shared_ptr<FeatureFlagsService> m_featureFlagsService;
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<SiteService> m_siteService;
    QString m_playerTitle;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<WorkspaceService> m_workspaceService;
    std::shared_ptr<MenuItemService> m_menuItemService;
    std::shared_ptr<platform::WindowController> m_windowController;
    platform::WeakReference<AppWindowContentViewControllerCoordinatorDelegate> m_delegate;
    platform::DisposeBag m_disposeBag;
    // Callbacks hold it weakly: whatever arrives after the coordinator is gone does nothing.
    std::shared_ptr<AppWindowContentViewControllerCoordinator*> m_self =
        std::make_shared<AppWindowContentViewControllerCoordinator*>(this);
    platform::NotificationToken m_navigationServiceObserver;
    // What the overlay controls are bound to: the tab's viewer, heard through the window's
    // content viewer service, which keeps the viewer's own closure.
    std::unique_ptr<ContentViewerRelay> m_pipControlsViewer;
    // A title was opened from the home page, which is kept for Back.
    bool m_homePageKeptForBack = false;
};

} // namespace lumivast
