#pragma once

#include "LumivastStreamingAppKit/core/observation-center/ObservationToken.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/ContentWindowCoordinator.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"
#include "LumivastStreamingAppKit/windows/WindowMode.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerCoordinator.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class AppCoordinator;
class AppWindowController;
class AppWindowControllerCoordinator;
class AppWindowControllerFactory;
class WorkspaceService;

// What the application coordinator hears from a main window's coordinator, besides what the
// AppCoordinator interface offers. The application coordinator implements both.
class AppWindowCoordinatorDelegate {
public:
    virtual ~AppWindowCoordinatorDelegate() = default;

    // The window closed and the coordinator let go of its window controller: the application
    // coordinator drops the coordinator from its children.
    virtual void appWindowCoordinatorDidClose(AppWindowControllerCoordinator& coordinator) = 0;

    // The window's picture-in-picture state changed: its content goes into or comes back from
    // a picture-in-picture window.
    virtual void appWindowCoordinatorDidChangePIPState(AppWindowControllerCoordinator& coordinator, const PIPState& state) = 0;
    // A menu entry of this window asked for something; the application coordinator routes it
    // to the current window's coordinator.
    virtual void handleMenuItemAction(const LumivastMenuItemAction& action) = 0;
};

// The coordinator of one main window. The application coordinator makes it from a window
// factory, keeps it among its children, sets itself as delegate and starts it:
//   auto coordinator = std::make_shared<AppWindowControllerCoordinator>(factory);
//   coordinator->setDelegate(appCoordinator); // an AppCoordinator that is an AppWindowCoordinatorDelegate
//   appCoordinator->childCoordinators().append(coordinator);
//   coordinator->start();
// It builds the window's content, shows the window, keeps the channel selector in step with
// the window's chrome service, hands picture-in-picture changes and menu actions to the
// application coordinator, opens the feedback mails of the window's menus through the window's
// workspace service, and saves the selected site at quit. Main thread only.
class AppWindowControllerCoordinator : public ContentWindowCoordinator,
                                       public AppWindowControllerDelegate,
                                       public AppWindowContentViewControllerCoordinatorDelegate,
                                       public SiteSelectorWindowCoordinatorDelegate,
                                       public GlobalPreferencesCoordinatorDelegate {
public:
    static constexpr double channelSelectorDelaySeconds = 0.2;

    // Takes the factory's services and follows the chrome state, the picture-in-picture state,
    // the menu actions and the feedback mails of the window from now on.
    explicit AppWindowControllerCoordinator(std::shared_ptr<AppWindowControllerFactory> factory);
    ~AppWindowControllerCoordinator() override;
    AppWindowControllerCoordinator(const AppWindowControllerCoordinator&) = delete;
    AppWindowControllerCoordinator& operator=(const AppWindowControllerCoordinator&) = delete;

    // The application coordinator, held weakly; its AppWindowCoordinatorDelegate side hears the
    // picture-in-picture changes, the menu actions and the window's close.
    void setDelegate(const std::shared_ptr<AppCoordinator>& appCoordinator);

    const std::shared_ptr<AppWindowControllerFactory>& appWindowControllerFactory() const { return m_factory; }
    AppWindowController* appWindowController() const;
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    const std::shared_ptr<MenuItemService>& menuItemService() const { return m_menuItemService; }
    const std::shared_ptr<WorkspaceService>& workspaceService() const { return m_workspaceService; }
    WindowMode windowMode() const { return m_windowMode; }
    bool shouldShowChannelSelector() const { return m_shouldShowChannelSelector; }
    // The overlay filling the window while its content is in picture-in-picture.
    WindowOverlayView* overlayView() const { return m_overlayView; }

    // Opens a mail (a feedback mail) through the window's workspace service; when the desktop has
    // no program that takes it, the window says where to write instead (showMailFallbackAlert()).
    void openMail(const platform::Url& mail);

    // The first start takes the window controller and builds the content; every start puts the
    // page's title on the window and shows it. A new tab (mode `tab`, a new window without a
    // page's configuration) opens its channel selector 0.2 s later, once.
    void start();

    std::shared_ptr<AppWindowContentViewControllerCoordinator> contentCoordinator() const override;
    std::shared_ptr<ChannelSelectorWindowControllerCoordinator> channelSelectorCoordinator() const;

    // Nothing while the selector is visible.
    void showSiteSelector();
    // Makes the selector's coordinator when there is none (an existing one keeps its context),
    // takes the address bar off the toolbar and starts the selector.
    void showChannelSelector(const ChannelSelectorContext& context);
    // For an `on` state: a picture-in-picture overlay becomes the window's content, and the
    // content coordinator, still a child, is returned for the picture-in-picture window. None
    // for `off`.
    std::shared_ptr<AppWindowContentViewControllerCoordinator> detachContentForPIP(const PIPState& state);
    // Writes what this run selected as "selectedNavigation" in the site service's store (whose
    // writer takes it to the file off the main thread); with nothing selected the earlier run's
    // value stays.
    void saveSelectedNavigation();
    void handleMenuItemAction(const LumivastMenuItemAction& action);
    void removePreferencesCoordinators();

    // ---- AppWindowControllerDelegate
    std::shared_ptr<ChromeService> chromeService() const override { return m_chromeService; }
    // False once the application coordinator is gone.
    bool isSoleFullScreenWindow() const override;
    void windowControllerWillClose() override;
    // Re-arms the content's pointer tracking.
    void resetContentTrackingArea() override;
    bool closeChannelSelector() override;
    void windowDidHide() override;
    void goBack() override;
    void showDropOverlay() override;

    // ---- AppWindowContentViewControllerCoordinatorDelegate
    AppWindowToolbarController* contentToolbarController() const override;
    void contentNeedsTouchBarUpdate() override;
    // The channel selector on its discovery page.
    void contentNeedsMediasFilter() override;

    // ---- SiteSelectorWindowCoordinatorDelegate
    void hideSiteSelector() override;
    // ---- GlobalPreferencesCoordinatorDelegate
    void globalPreferencesCoordinatorDidClose() override { removePreferencesCoordinators(); }

private:
    void chromeStateDidChange(const ChromeStateChange& change);
    ToolbarMode contentToolbarMode() const;

    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<AppWindowControllerFactory> m_factory;
    std::shared_ptr<ChromeService> m_chromeService;
    std::shared_ptr<MenuItemService> m_menuItemService;
    std::shared_ptr<WorkspaceService> m_workspaceService;
    QPointer<WindowOverlayView> m_overlayView;
    WindowMode m_windowMode;
    bool m_shouldShowChannelSelector = true;
    std::weak_ptr<AppCoordinator> m_appCoordinator;
    std::weak_ptr<AppWindowCoordinatorDelegate> m_delegate;
    // Callbacks hold it weakly: whatever arrives after the coordinator is gone does nothing.
    std::shared_ptr<AppWindowControllerCoordinator*> m_self = std::make_shared<AppWindowControllerCoordinator*>(this);
    ObservationToken m_chromeObservation;
    platform::NotificationToken m_pipServiceObserver;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
