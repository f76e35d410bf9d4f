/*
 * Turns the services and environment given at construction into the factories and coordinators
 * that build the application's windows. The constructor fills in a missing resolver and URL
 * opener, so the make methods use both without checking. A main window starts with a choice of
 * service set, reused from restored content or newly made, and the chosen set goes into a new
 * window controller factory. Picture-in-picture and preferences windows get a new factory wrapped
 * in a new coordinator. No product is stored here, so repeated calls give separate objects around
 * the shared services.
 */
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppFactory.h"

#include "LumivastStreamingAppKit/core/AnalyticsService.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"
#include "LumivastStreamingAppKit/playback/PIPWindowCoordinatorFactory.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerFactory.h"

namespace lumivast {

LumivastStreamingAppFactory::LumivastStreamingAppFactory(std::shared_ptr<AnalyticsService> analyticsService,
                                                         std::shared_ptr<PreferencesService> preferencesService,
                                                         std::shared_ptr<AppTraceService> appTraceService,
                                                         std::shared_ptr<PersistenceService> persistenceService,
                                                         Environment environment)
    : m_analyticsService(std::move(analyticsService)),
      m_preferencesService(std::move(preferencesService)),
      m_appTraceService(std::move(appTraceService)),
      m_persistenceService(std::move(persistenceService)),
      m_environment(std::move(environment))
{
    // The checks read the member because the parameter has already been moved from. Only the
    // resolver and the opener get a default here; userDefaults and openFilePanel are passed on as
    // they came, null or empty included.
    if (!m_environment.resolver)
        m_environment.resolver = sharedMainContainer();
    if (!m_environment.urlOpener)
        m_environment.urlOpener = std::make_shared<platform::DesktopUrlOpener>();
}

LumivastStreamingAppFactory::~LumivastStreamingAppFactory() = default;

// Restored content brings the service set of its own content factory, so the new window works with
// the same service factory that the content already uses.
std::shared_ptr<AppWindowControllerFactory>
LumivastStreamingAppFactory::makeAppWindowControllerFactory(const std::weak_ptr<AppCoordinator>& appCoordinator,
                                                            const AppWindowControllerContentContext& contentContext,
                                                            WindowMode windowMode)
{
    std::shared_ptr<AppWindowControllerServiceFactory> services;
    // Stays null for content that is not a restore, so such content always reaches the creation
    // below.
    if (const AppWindowControllerContentContext::Restore* restore = contentContext.asRestore())
        services = restore->coordinator ? restore->coordinator->appWindowContentControllerFactory()->appWindowControllerServiceFactory()
                                        : nullptr;
    // A restore without content has no set to reuse; the window then starts as a new one would.
    if (!services) {
        // The preferences service is copied, not moved, because later windows share it.
        // userDefaults is a raw pointer that this class does not own.
        services = std::make_shared<LVAppWindowControllerServiceFactory>(appCoordinator, m_preferencesService,
                                                                         m_environment.resolver, m_environment.userDefaults);
    }

    // Filled by copying from m_environment, which must stay intact for the next window.
    AppWindowControllerFactoryEnvironment environment;
    environment.resolver = m_environment.resolver;
    environment.openFilePanel = m_environment.openFilePanel;
    // The lambda captures the opener itself and not this factory, so it keeps working after the
    // factory is gone. Each call makes a new workspace service on the controller it is given.
    environment.makeWorkspaceService = [opener = m_environment.urlOpener](std::shared_ptr<platform::WindowController> controller) {
        return std::make_shared<BaseWorkSpaceService>(std::move(controller), opener);
    };
    return std::make_shared<LVAppWindowControllerFactory>(std::move(services), contentContext, windowMode, std::move(environment));
}

std::shared_ptr<PIPWindowControllerCoordinator> LumivastStreamingAppFactory::makePIPWindowCoordinator(
    const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentControllerCoordinator)
{
    // The content coordinator goes to the inner factory, while the resolver goes to the
    // coordinator around it.
    auto factory = std::make_shared<LVPIPWindowCoordinatorFactory>(contentControllerCoordinator);
    return std::make_shared<PIPWindowControllerCoordinator>(std::move(factory), m_environment.resolver);
}

std::shared_ptr<GlobalPreferencesWindowControllerCoordinator>
LumivastStreamingAppFactory::makeGlobalPreferencesWindowCoordinator(GlobalPreferenceTab selectedTab)
{
    // A new factory for each call lets the requested tab take effect each time; no resolver is
    // needed here.
    auto factory = std::make_shared<LVGlobalPreferencesWindowControllerFactory>(selectedTab);
    return std::make_shared<GlobalPreferencesWindowControllerCoordinator>(std::move(factory));
}

} // namespace lumivast
