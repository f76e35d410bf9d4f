/*
 * Builds the browser, player, settings, cache and media-control objects of one window's content
 * and hands them the services they work with. Window services are fixed at construction and shared
 * by what is built from them, while application-wide ones are looked up through m_resolver when
 * needed. Replacing the window controller leaves the services and the content widget as they are,
 * so the content can change windows without being rebuilt. The coordinators are layered on the
 * matching controller factories, and the mini browser controls are returned as plain widgets.
 */
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/LVBrowserControllerFactory.h"

namespace lumivast {

// The content widget is created right here, so a QApplication must already exist. Its ownership is
// released by the instantiating call and taken over by m_contentViewController.
LVAppWindowContentFactory::LVAppWindowContentFactory(std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory,
                                                     std::shared_ptr<platform::WindowController> windowController,
                                                     AppWindowContentServices services,
                                                     std::optional<WebViewConfiguration> wkWebConfiguration,
                                                     std::shared_ptr<di::Resolver> resolver)
    : m_resolver(std::move(resolver)),
      m_windowController(std::move(windowController)),
      m_services(std::move(services)),
      m_appWindowControllerServiceFactory(std::move(appWindowControllerServiceFactory)),
      m_wkWebConfiguration(std::move(wkWebConfiguration)),
      m_contentViewController(AppWindowContentViewController::instantiate().release())
{
}

// Defined here because the header merely forward-declares the content widget's type, which is
// complete in this file.
LVAppWindowContentFactory::~LVAppWindowContentFactory() = default;

AppWindowContentViewController* LVAppWindowContentFactory::contentViewController() const
{
    return m_contentViewController.get();
}

// Like the five getters after it, makes a new Requirement per call and stores nothing, so a caller
// that reads a service repeatedly pays for a lookup each time and may keep the returned pointer
// instead.
std::shared_ptr<PersistenceService> LVAppWindowContentFactory::persistenceService() const
{
    return Requirement<PersistenceService>(m_resolver).get();
}

std::shared_ptr<PreferencesService> LVAppWindowContentFactory::preferencesService() const
{
    return Requirement<PreferencesService>(m_resolver).get();
}

std::shared_ptr<AppProperties> LVAppWindowContentFactory::appProperties() const
{
    return Requirement<AppProperties>(m_resolver).get();
}

std::shared_ptr<FeatureFlagsService> LVAppWindowContentFactory::featureFlagsService() const
{
    return Requirement<FeatureFlagsService>(m_resolver).get();
}

std::shared_ptr<AppTraceService> LVAppWindowContentFactory::appTraceService() const
{
    return Requirement<AppTraceService>(m_resolver).get();
}

std::shared_ptr<PIPWindowManagerService> LVAppWindowContentFactory::pipWindowManagerService() const
{
    return Requirement<PIPWindowManagerService>(m_resolver).get();
}

std::shared_ptr<BrowserViewControllerFactory> LVAppWindowContentFactory::makeBrowserControllerFactory() const
{
    // The services are listed by position, so their order has to follow the fields of
    // MainViewController::Services. The persistence service and the properties are resolved during
    // this call, and m_startsWithoutNavigation is read now: setStartsWithoutNavigation() has to
    // come before this call to affect the factory being made.
    return std::make_shared<LVBrowserControllerFactory>(
        MainViewController::Services{appProperties(), m_services.navigationService, m_services.siteService,
                                     persistenceService(), m_services.contentViewerService, m_services.pipService,
                                     m_services.contentSettingService, m_services.workspaceService, m_services.chromeService,
                                     m_startsWithoutNavigation},
        m_wkWebConfiguration, m_resolver);
}

std::shared_ptr<VLCPlayerControllerFactory> LVAppWindowContentFactory::makeVLCPlayerControllerFactory(QWidget* rootViewController) const
{
    // The view model is filled by position as well, from the same window services the browser
    // uses, so the player and the browser act on shared state.
    return std::make_shared<LVVLCPlayerControllerFactory>(
        VLCPlayerViewControllerViewModel{m_services.contentViewerService, m_services.contentSettingService, m_services.navigationService,
                           m_services.siteService},
        OptionalRequirement<MediaService>().get(), rootViewController);
}

std::shared_ptr<ContentSettingsControllerFactory>
LVAppWindowContentFactory::makeContentSettingsControllerFactory(const ContentSettingDisplayContext& displayContext) const
{
    // The picture-in-picture window manager is resolved here, not when the settings are shown, so
    // a missing registration surfaces as soon as this factory is made.
    return std::make_shared<LumivastStreamingContentSettingsControllerFactory>(
        m_services.contentSettingService, displayContext, m_services.pipService, pipWindowManagerService());
}

std::shared_ptr<ContentSettingsViewControllerCoordinator>
LVAppWindowContentFactory::makeContentSettingsCoordinator(const ContentSettingDisplayContext& displayContext) const
{
    // Two calls give two independent coordinators, as the controller factory inside is new too;
    // what they share is the services behind it.
    return std::make_shared<ContentSettingsViewControllerCoordinator>(makeContentSettingsControllerFactory(displayContext));
}

std::shared_ptr<CacheCleanerControllerFactory> LVAppWindowContentFactory::makeCacheCleanerControllerFactory() const
{
    // The content widget is passed as a plain pointer read at this moment, and it is null if Qt
    // has already deleted the widget.
    return std::make_shared<LVCacheCleanerControllerFactory>(contentViewController(), m_services.siteService, m_resolver);
}

std::shared_ptr<CacheCleanerViewControllerCoordinator> LVAppWindowContentFactory::makeCacheCleanerCoordinator() const
{
    return std::make_shared<CacheCleanerViewControllerCoordinator>(makeCacheCleanerControllerFactory());
}

std::shared_ptr<ChromeMediaControllerFactory> LVAppWindowContentFactory::makeChromeMediaControllerFactory(QWidget* anchoringView) const
{
    // The resolver goes along so that the factory can look up further services itself; the
    // anchoring view is passed on unchecked.
    return std::make_shared<LVChromeMediaControllerFactory>(m_services.contentViewerService, m_services.pipService, anchoringView,
                                                            m_resolver);
}

MiniBrowserControlsViewController* LVAppWindowContentFactory::makeMiniBrowserControlsViewController() const
{
    // The widget has no parent, so the caller has to give it one or delete it. Its view model is
    // handed over with a unique pointer and belongs to the widget alone.
    return new MiniBrowserControlsViewController(std::make_unique<MiniBrowserControlsViewControllerViewModel>(
        m_services.contentViewerService, m_services.pipService, m_services.contentSettingService));
}

MiniBrowserVolumeController* LVAppWindowContentFactory::makeMiniBrowserVolumeController() const
{
    // Also parentless and the caller's to own, but this view model is passed as a shared pointer.
    return new MiniBrowserVolumeController(std::make_shared<MiniBrowserVolumeControllerViewModel>(m_services.contentSettingService));
}

} // namespace lumivast
