#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerContentContext.h"
#include "LumivastStreamingAppKit/windows/WindowMode.h"

#include <functional>
#include <memory>

namespace lumivast {

class AppWindowContentViewControllerCoordinator;
class AppWindowControllerServiceFactory;
class ChannelSelectorWindowControllerCoordinator;
class ChromeService;
class MenuItemService;
class NavigationService;
class PIPService;
class SiteService;
class WorkspaceService;

// What a main window is built from, as its coordinator asks for it.
class AppWindowControllerFactory {
public:
    virtual ~AppWindowControllerFactory() = default;

    virtual std::shared_ptr<AppWindowController> windowController() const = 0;
    virtual std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory() const = 0;
    virtual std::shared_ptr<ChromeService> chromeService() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<MenuItemService> menuItemService() const = 0;
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<WorkspaceService> workspaceService() const = 0;
    virtual WindowMode windowMode() const = 0;
    virtual const AppWindowControllerContentContext& appWindowControllerContentContext() const = 0;

    // New content for `newWindow`; for `restore`, the given content coordinator, moved to this
    // window (its widgets, web views and pages are kept, never rebuilt).
    virtual std::shared_ptr<AppWindowContentViewControllerCoordinator> makeContentCoordinator() = 0;
    virtual std::shared_ptr<ChannelSelectorWindowControllerCoordinator>
    makeChannelSelectorWindowCoordinator(const ChannelSelectorContext& context) = 0;
};

// What the window factory takes from outside; tests supply their own.
struct AppWindowControllerFactoryEnvironment {
    // The application's services; the main container when none.
    std::shared_ptr<di::Resolver> resolver;
    // The window's workspace service, for its window controller; a BaseWorkSpaceService on the
    // desktop's URL opener when none.
    std::function<std::shared_ptr<WorkspaceService>(std::shared_ptr<platform::WindowController>)> makeWorkspaceService;
    // The file dialog of the window controller (see AppWindowControllerEnvironment).
    std::function<std::optional<platform::Url>(QWidget*)> openFilePanel;
};

// Builds one main window from a service set: at construction the view model, the window
// controller (its window is built on first access) and the workspace service; later, on the
// coordinator's request, the content coordinator and the channel-selector coordinator.
//
// The composition root makes one per main window:
//   auto services = std::make_shared<LVAppWindowControllerServiceFactory>(appCoordinator, preferences);
//   auto factory = std::make_shared<LVAppWindowControllerFactory>(services, AppWindowControllerContentContext::newWindow(), mode);
//   auto coordinator = std::make_shared<AppWindowControllerCoordinator>(factory);
// For `restore`, the service set is the restored content's:
// restored->appWindowContentControllerFactory()->appWindowControllerServiceFactory().
class LVAppWindowControllerFactory : public AppWindowControllerFactory {
public:
    using Environment = AppWindowControllerFactoryEnvironment;

    LVAppWindowControllerFactory(std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory,
                                 AppWindowControllerContentContext appWindowControllerContentContext, WindowMode windowMode,
                                 Environment environment = {});
    ~LVAppWindowControllerFactory() override;

    std::shared_ptr<AppWindowController> windowController() const override { return m_windowController; }
    std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory() const override
    {
        return m_appWindowControllerServiceFactory;
    }
    std::shared_ptr<ChromeService> chromeService() const override;
    std::shared_ptr<PIPService> pipService() const override;
    std::shared_ptr<MenuItemService> menuItemService() const override;
    std::shared_ptr<SiteService> siteService() const override;
    std::shared_ptr<NavigationService> navigationService() const override;
    std::shared_ptr<WorkspaceService> workspaceService() const override { return m_workspaceService; }
    WindowMode windowMode() const override { return m_windowMode; }
    const AppWindowControllerContentContext& appWindowControllerContentContext() const override { return m_contentContext; }

    std::shared_ptr<AppWindowContentViewControllerCoordinator> makeContentCoordinator() override;
    std::shared_ptr<ChannelSelectorWindowControllerCoordinator>
    makeChannelSelectorWindowCoordinator(const ChannelSelectorContext& context) override;

private:
    Environment m_environment;
    std::shared_ptr<AppWindowControllerServiceFactory> m_appWindowControllerServiceFactory;
    WindowMode m_windowMode;
    AppWindowControllerContentContext m_contentContext;
    std::shared_ptr<AppWindowController> m_windowController;
    std::shared_ptr<WorkspaceService> m_workspaceService;
};

} // namespace lumivast
