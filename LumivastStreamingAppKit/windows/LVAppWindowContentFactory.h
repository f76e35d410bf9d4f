#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"

#include <memory>
#include <optional>

class QWidget;

namespace lumivast {

class AppProperties;
class AppTraceService;
class AppWindowContentViewController;
class AppWindowControllerServiceFactory;
class BrowserViewControllerFactory;
class CacheCleanerControllerFactory;
class CacheCleanerViewControllerCoordinator;
class ChromeMediaControllerFactory;
class ChromeService;
class ContentSettingDisplayContext;
class ContentSettingService;
class ContentSettingsControllerFactory;
class ContentSettingsViewControllerCoordinator;
class ContentViewerService;
class FeatureFlagsService;
class MenuItemService;
class MiniBrowserControlsViewController;
class MiniBrowserVolumeController;
class NavigationService;
class PIPService;
class PIPWindowManagerService;
class PersistenceService;
class PreferencesService;
class SiteService;
class VLCPlayerControllerFactory;
class WorkspaceService;

// What a main window's content coordinator takes its services, its content widget and every
// child factory, coordinator and screen from. Main thread only.
class AppWindowContentControllerFactory {
public:
    virtual ~AppWindowContentControllerFactory() = default;

    // The window the content belongs to; replaced when the content moves to another window
    // after picture-in-picture.
    virtual std::shared_ptr<platform::WindowController> windowController() const = 0;
    virtual void setWindowController(std::shared_ptr<platform::WindowController> windowController) = 0;

    // The window's own services, and the set that made them.
    virtual std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<ContentViewerService> contentViewerService() const = 0;
    virtual std::shared_ptr<ContentSettingService> contentSettingService() const = 0;
    virtual std::shared_ptr<MenuItemService> menuItemService() const = 0;
    virtual std::shared_ptr<WorkspaceService> workspaceService() const = 0;
    virtual std::shared_ptr<ChromeService> chromeService() const = 0;
    // Present in a window opened for a page's new-window request: the browser's first page
    // is made in it.
    virtual const std::optional<WebViewConfiguration>& wkWebConfiguration() const = 0;
    // The content widget, made with the factory; none once Qt has deleted it.
    virtual AppWindowContentViewController* contentViewController() const = 0;
    // True for the content of a new empty tab: it opens on the home page, not on a site, until
    // something requests a navigation.
    virtual bool startsWithoutNavigation() const { return false; }

    // The application-wide services, resolved at every read; a read that finds none stops the
    // process (they are registered at launch).
    virtual std::shared_ptr<PersistenceService> persistenceService() const = 0;
    virtual std::shared_ptr<PreferencesService> preferencesService() const = 0;
    virtual std::shared_ptr<AppProperties> appProperties() const = 0;
    virtual std::shared_ptr<FeatureFlagsService> featureFlagsService() const = 0;
    virtual std::shared_ptr<AppTraceService> appTraceService() const = 0;
    virtual std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const = 0;
    // Where the made objects look up what they resolve themselves.
    virtual std::shared_ptr<di::Resolver> resolver() const = 0;

    // Each builds a new object on every call; the caller keeps it.
    virtual std::shared_ptr<BrowserViewControllerFactory> makeBrowserControllerFactory() const = 0;
    virtual std::shared_ptr<VLCPlayerControllerFactory> makeVLCPlayerControllerFactory(QWidget* rootViewController) const = 0;
    virtual std::shared_ptr<ContentSettingsControllerFactory>
    makeContentSettingsControllerFactory(const ContentSettingDisplayContext& displayContext) const = 0;
    virtual std::shared_ptr<ContentSettingsViewControllerCoordinator>
    makeContentSettingsCoordinator(const ContentSettingDisplayContext& displayContext) const = 0;
    virtual std::shared_ptr<CacheCleanerControllerFactory> makeCacheCleanerControllerFactory() const = 0;
    virtual std::shared_ptr<CacheCleanerViewControllerCoordinator> makeCacheCleanerCoordinator() const = 0;
    virtual std::shared_ptr<ChromeMediaControllerFactory> makeChromeMediaControllerFactory(QWidget* anchoringView) const = 0;
    // Parentless widgets.
    virtual MiniBrowserControlsViewController* makeMiniBrowserControlsViewController() const = 0;
    virtual MiniBrowserVolumeController* makeMiniBrowserVolumeController() const = 0;
};

// The window services a content factory is made with.
struct AppWindowContentServices {
    std::shared_ptr<NavigationService> navigationService;
    std::shared_ptr<SiteService> siteService;
    std::shared_ptr<PIPService> pipService;
    std::shared_ptr<ContentViewerService> contentViewerService;
    std::shared_ptr<ContentSettingService> contentSettingService;
    std::shared_ptr<MenuItemService> menuItemService;
    std::shared_ptr<WorkspaceService> workspaceService;
    std::shared_ptr<ChromeService> chromeService;
};

// The one content factory: made once per new window content (from the window's service set),
// and moved with the content when it comes back from picture-in-picture into another window.
// The content widget comes from the "AppWindowContentViewController" storyboard when the
// factory is made; the factory owns it while no window holds it.
class LVAppWindowContentFactory : public AppWindowContentControllerFactory {
public:
    // The application-wide services come from `resolver`, the main container when none.
    LVAppWindowContentFactory(std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory,
                              std::shared_ptr<platform::WindowController> windowController, AppWindowContentServices services,
                              std::optional<WebViewConfiguration> wkWebConfiguration,
                              std::shared_ptr<di::Resolver> resolver = sharedMainContainer());
    ~LVAppWindowContentFactory() override;

    std::shared_ptr<platform::WindowController> windowController() const override { return m_windowController; }
    void setWindowController(std::shared_ptr<platform::WindowController> windowController) override
    {
        m_windowController = std::move(windowController);
    }

    std::shared_ptr<AppWindowControllerServiceFactory> appWindowControllerServiceFactory() const override
    {
        return m_appWindowControllerServiceFactory;
    }
    std::shared_ptr<NavigationService> navigationService() const override { return m_services.navigationService; }
    std::shared_ptr<SiteService> siteService() const override { return m_services.siteService; }
    std::shared_ptr<PIPService> pipService() const override { return m_services.pipService; }
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_services.contentViewerService; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override { return m_services.contentSettingService; }
    std::shared_ptr<MenuItemService> menuItemService() const override { return m_services.menuItemService; }
    std::shared_ptr<WorkspaceService> workspaceService() const override { return m_services.workspaceService; }
    std::shared_ptr<ChromeService> chromeService() const override { return m_services.chromeService; }
    const std::optional<WebViewConfiguration>& wkWebConfiguration() const override { return m_wkWebConfiguration; }
    AppWindowContentViewController* contentViewController() const override;
    bool startsWithoutNavigation() const override { return m_startsWithoutNavigation; }
    void setStartsWithoutNavigation(bool startsWithoutNavigation) { m_startsWithoutNavigation = startsWithoutNavigation; }

    std::shared_ptr<PersistenceService> persistenceService() const override;
    std::shared_ptr<PreferencesService> preferencesService() const override;
    std::shared_ptr<AppProperties> appProperties() const override;
    std::shared_ptr<FeatureFlagsService> featureFlagsService() const override;
    std::shared_ptr<AppTraceService> appTraceService() const override;
    std::shared_ptr<PIPWindowManagerService> pipWindowManagerService() const override;
    std::shared_ptr<di::Resolver> resolver() const override { return m_resolver; }

    std::shared_ptr<BrowserViewControllerFactory> makeBrowserControllerFactory() const override;
    std::shared_ptr<VLCPlayerControllerFactory> makeVLCPlayerControllerFactory(QWidget* rootViewController) const override;
    std::shared_ptr<ContentSettingsControllerFactory>
    makeContentSettingsControllerFactory(const ContentSettingDisplayContext& displayContext) const override;
    std::shared_ptr<ContentSettingsViewControllerCoordinator>
    makeContentSettingsCoordinator(const ContentSettingDisplayContext& displayContext) const override;
    std::shared_ptr<CacheCleanerControllerFactory> makeCacheCleanerControllerFactory() const override;
    std::shared_ptr<CacheCleanerViewControllerCoordinator> makeCacheCleanerCoordinator() const override;
    std::shared_ptr<ChromeMediaControllerFactory> makeChromeMediaControllerFactory(QWidget* anchoringView) const override;
    MiniBrowserControlsViewController* makeMiniBrowserControlsViewController() const override;
    MiniBrowserVolumeController* makeMiniBrowserVolumeController() const override;

private:
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<platform::WindowController> m_windowController;
    AppWindowContentServices m_services;
    std::shared_ptr<AppWindowControllerServiceFactory> m_appWindowControllerServiceFactory;
    std::optional<WebViewConfiguration> m_wkWebConfiguration;
    bool m_startsWithoutNavigation = false;
    platform::OwnedWidget<AppWindowContentViewController> m_contentViewController;
};

} // namespace lumivast
