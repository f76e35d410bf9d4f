#pragma once

#include "LumivastStreamingAppKit/windows/AppWindowControllerContentContext.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"
#include "LumivastStreamingAppKit/windows/WindowMode.h"

#include <memory>

namespace lumivast {

class AppCoordinator;
class AppTraceService;
class AppWindowContentViewControllerCoordinator;
class AppWindowControllerFactory;
class GlobalPreferencesWindowControllerCoordinator;
class PIPWindowControllerCoordinator;
class PersistenceService;
class PreferencesService;

// Where every window of the application is put together: a main window's own service set and
// window factory, a picture-in-picture window around a main window's content, the preferences
// window. The application coordinator owns the one factory and takes its three services when
// it is made. Main thread only.
class AppCoordinatorFactory {
public:
    virtual ~AppCoordinatorFactory() = default;

    virtual std::shared_ptr<PreferencesService> preferencesService() const = 0;
    virtual std::shared_ptr<AppTraceService> appTraceService() const = 0;
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;

    // New content gets a new service set (whose menus reach `appCoordinator`); restored content
    // keeps the set of the window it came from.
    virtual std::shared_ptr<AppWindowControllerFactory>
    makeAppWindowControllerFactory(const std::weak_ptr<AppCoordinator>& appCoordinator,
                                   const AppWindowControllerContentContext& contentContext, WindowMode windowMode) = 0;
    // Not started; the content and its services go with it.
    virtual std::shared_ptr<PIPWindowControllerCoordinator>
    makePIPWindowCoordinator(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentControllerCoordinator) = 0;
    // Not started and without delegate; it opens on `selectedTab`.
    virtual std::shared_ptr<GlobalPreferencesWindowControllerCoordinator>
    makeGlobalPreferencesWindowCoordinator(GlobalPreferenceTab selectedTab) = 0;
};

} // namespace lumivast
