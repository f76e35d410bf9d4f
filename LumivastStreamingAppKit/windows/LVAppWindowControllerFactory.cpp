/*
 * Wires up one main window in two stages. The constructor settles the resolver, then makes the
 * view model, the window controller and the workspace service, each step using what came before.
 * Later calls make the content coordinator and the channel-selector coordinator around that same
 * window controller. The window's services come from the service set passed in, so window, content
 * and selector share the same site and navigation services. Content is either built new or, for a
 * restore, taken over from the context and pointed at this window.
 */
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"

#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerViewModel.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

namespace lumivast {

LVAppWindowControllerFactory::LVAppWindowControllerFactory(std::shared_ptr<AppWindowControllerServiceFactory> services,
                                                           AppWindowControllerContentContext contentContext, WindowMode windowMode,
                                                           Environment environment)
    : m_environment(std::move(environment)),
      m_appWindowControllerServiceFactory(std::move(services)),
      m_windowMode(windowMode),
      m_contentContext(std::move(contentContext))
{
    // Must come before the view model and the window controller, which both receive the resolver.
    // The fallback is stored in the environment, so the later make methods pass on the same one.
    if (!m_environment.resolver)
        m_environment.resolver = sharedMainContainer();
    const AppWindowControllerServiceFactory& set = *m_appWindowControllerServiceFactory;
    auto viewModel = std::make_shared<AppWindowControllerViewModel>(set.pipService(), set.contentViewerService(),
                                                                    set.preferencesService(), set.siteService(),
                                                                    set.navigationService(), set.contentSettingService(),
                                                                    m_environment.resolver);
    m_windowController = std::make_shared<AppWindowController>(
        std::move(viewModel), m_windowMode, AppWindowControllerEnvironment{m_environment.openFilePanel, m_environment.resolver});
    // Runs after the window controller exists, because both the supplied function and the default
    // service are handed it. A supplied function replaces the default entirely, so the desktop's
    // applications are then not looked up here.
    if (m_environment.makeWorkspaceService) {
        m_workspaceService = m_environment.makeWorkspaceService(m_windowController);
    } else {
        // One look-up of the desktop's applications for the sheet and for the opening after it.
        const platform::DefaultApplications applications;
        m_workspaceService = std::make_shared<BaseWorkSpaceService>(
            m_windowController, std::make_shared<platform::DesktopUrlOpener>(applications), applications);
    }
}

LVAppWindowControllerFactory::~LVAppWindowControllerFactory() = default;

// This getter and the four below forward to the service set at each call and keep no copy here.
// They are defined in this file because the header only forward-declares the set's class.
std::shared_ptr<ChromeService> LVAppWindowControllerFactory::chromeService() const
{
    return m_appWindowControllerServiceFactory->chromeService();
}

std::shared_ptr<PIPService> LVAppWindowControllerFactory::pipService() const
{
    return m_appWindowControllerServiceFactory->pipService();
}

std::shared_ptr<MenuItemService> LVAppWindowControllerFactory::menuItemService() const
{
    return m_appWindowControllerServiceFactory->menuItemService();
}

std::shared_ptr<SiteService> LVAppWindowControllerFactory::siteService() const
{
    return m_appWindowControllerServiceFactory->siteService();
}

std::shared_ptr<NavigationService> LVAppWindowControllerFactory::navigationService() const
{
    return m_appWindowControllerServiceFactory->navigationService();
}

// A restore returns the very coordinator held in the context, so repeated calls give the same one.
// Otherwise each call builds a new content factory and a new coordinator, still on this window's
// controller and services.
std::shared_ptr<AppWindowContentViewControllerCoordinator> LVAppWindowControllerFactory::makeContentCoordinator()
{
    if (const AppWindowControllerContentContext::Restore* restore = m_contentContext.asRestore()) {
        const std::shared_ptr<AppWindowContentViewControllerCoordinator>& content = restore->coordinator;
        // The content's factory is given the new window controller as well as the coordinator.
        // Changing only the coordinator would leave the factory holding the controller of the
        // previous window.
        content->appWindowContentControllerFactory()->setWindowController(m_windowController);
        content->setWindowController(m_windowController);
        return content;
    }
    const AppWindowControllerServiceFactory& set = *m_appWindowControllerServiceFactory;
    // May be null, hence the check where the configuration is read: without a new-window context
    // the content factory gets no web configuration. Starting without navigation needs both
    // conditions below: tab mode with an unconfigured new window gives true, tab mode with a
    // configured one gives false.
    const AppWindowControllerContentContext::NewWindow* newWindow = m_contentContext.asNewWindow();
    auto contentFactory = std::make_shared<LVAppWindowContentFactory>(
        m_appWindowControllerServiceFactory, m_windowController,
        AppWindowContentServices{set.navigationService(), set.siteService(), set.pipService(), set.contentViewerService(),
                                 set.contentSettingService(), set.menuItemService(), m_workspaceService, set.chromeService()},
        newWindow ? newWindow->configuration : std::nullopt, m_environment.resolver);
    // The same windows open their channel selector over the home page shortly after.
    contentFactory->setStartsWithoutNavigation(m_windowMode == WindowMode::tab && m_contentContext.isUnconfiguredNewWindow());
    return std::make_shared<AppWindowContentViewControllerCoordinator>(std::move(contentFactory));
}

std::shared_ptr<ChannelSelectorWindowControllerCoordinator>
LVAppWindowControllerFactory::makeChannelSelectorWindowCoordinator(const ChannelSelectorContext& context)
{
    // The context belongs to this call, so one window can open selectors with different contexts,
    // each with its own factory and coordinator.
    auto selectorFactory = std::make_shared<LVChannelSelectorWindowControllerFactory>(
        m_windowController, siteService(), navigationService(), context, m_environment.resolver);
    return std::make_shared<ChannelSelectorWindowControllerCoordinator>(std::move(selectorFactory));
}

} // namespace lumivast
