#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/windows/AppCoordinatorFactory.h"

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lumivast {

class AnalyticsService;
namespace platform {
class UrlOpener;
class UserDefaults;
} // namespace platform

// What the app factory hands the windows it builds besides the four services; tests supply
// their own.
struct LumivastStreamingAppFactoryEnvironment {
    // Where the windows find the application's services; the main container when none.
    std::shared_ptr<di::Resolver> resolver;
    // Where a new window's site service keeps its history; the standard store when none.
    platform::UserDefaults* userDefaults = nullptr;
    // What a main window's workspace service opens URLs with; the desktop when none.
    std::shared_ptr<platform::UrlOpener> urlOpener;
    // The file dialog of the main windows; the desktop's when none.
    std::function<std::optional<platform::Url>(QWidget*)> openFilePanel;
};

// The application's one app factory. A main window of new content gets a new
// LVAppWindowControllerServiceFactory (its own chrome, picture-in-picture, navigation, site,
// content-viewer, content-setting, sharing and menu-item services around the shared
// preferences) and an LVAppWindowControllerFactory on it, with a new window controller and a
// workspace service on that controller. A picture-in-picture window gets an
// LVPIPWindowCoordinatorFactory on the content; the preferences window an
// LVGlobalPreferencesWindowControllerFactory, whose tab property the coordinator shares.
class LumivastStreamingAppFactory : public AppCoordinatorFactory {
public:
    using Environment = LumivastStreamingAppFactoryEnvironment;

    // `analyticsService` is kept and not used here.
    LumivastStreamingAppFactory(std::shared_ptr<AnalyticsService> analyticsService,
                                std::shared_ptr<PreferencesService> preferencesService,
                                std::shared_ptr<AppTraceService> appTraceService,
                                std::shared_ptr<PersistenceService> persistenceService, Environment environment = {});
    ~LumivastStreamingAppFactory() override;

    const std::shared_ptr<AnalyticsService>& analyticsService() const { return m_analyticsService; }
    std::shared_ptr<PreferencesService> preferencesService() const override { return m_preferencesService; }
    std::shared_ptr<AppTraceService> appTraceService() const override { return m_appTraceService; }
    std::shared_ptr<PersistenceService> persistenceService() const override { return m_persistenceService; }
    const Environment& environment() const { return m_environment; }

    std::shared_ptr<AppWindowControllerFactory>
    makeAppWindowControllerFactory(const std::weak_ptr<AppCoordinator>& appCoordinator,
                                   const AppWindowControllerContentContext& contentContext, WindowMode windowMode) override;
    std::shared_ptr<PIPWindowControllerCoordinator>
    makePIPWindowCoordinator(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentControllerCoordinator) override;
    std::shared_ptr<GlobalPreferencesWindowControllerCoordinator>
    makeGlobalPreferencesWindowCoordinator(GlobalPreferenceTab selectedTab) override;

private:
    std::shared_ptr<AnalyticsService> m_analyticsService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    Environment m_environment;
};

} // namespace lumivast
