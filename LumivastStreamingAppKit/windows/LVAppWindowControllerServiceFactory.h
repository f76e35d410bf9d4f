#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"

#include <memory>

namespace lumivast {

class AnalyticsService;
class AppCoordinator;
class ChromeService;
class ContentSettingService;
class ContentViewerService;
class MenuItemService;
class NavigationService;
class PIPService;
class PreferencesService;
class SharingService;
class SiteService;
namespace platform {
class UserDefaults;
}

// One main window's own services. Two windows each have their own set, so each shows its own
// site, plays its own video and goes into picture-in-picture on its own; only the preferences
// (and what the container serves) are shared. The content of a window that comes back from
// picture-in-picture keeps the set of the window it left.
class AppWindowControllerServiceFactory {
public:
    virtual ~AppWindowControllerServiceFactory() = default;

    // Resolved from the container at every read; none when none is registered.
    virtual std::shared_ptr<AnalyticsService> analyticsService() const = 0;
    virtual std::shared_ptr<ChromeService> chromeService() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual const ChannelSelectorContext& channelSelectorContext() const = 0;
    virtual std::shared_ptr<MenuItemService> menuItemService() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    virtual std::shared_ptr<ContentViewerService> contentViewerService() const = 0;
    virtual std::shared_ptr<PreferencesService> preferencesService() const = 0;
    virtual std::shared_ptr<SharingService> sharingService() const = 0;
    virtual std::shared_ptr<ContentSettingService> contentSettingService() const = 0;
};

// Makes the eight services of a new set, in this order: chrome, picture-in-picture, navigation,
// content viewer, content setting, site (on the new content viewer service), sharing (on the
// new site service), menu items (on the new navigation, site, picture-in-picture and sharing
// services and the application coordinator). The channel selector opens on its channel grid.
class LVAppWindowControllerServiceFactory : public AppWindowControllerServiceFactory {
public:
    // `preferencesService` is the container's. The services that look things up do it in
    // `resolver`; the site service keeps its history in `defaults` (the standard store when
    // none).
    LVAppWindowControllerServiceFactory(std::weak_ptr<AppCoordinator> appCoordinator,
                                        std::shared_ptr<PreferencesService> preferencesService,
                                        std::shared_ptr<di::Resolver> resolver = sharedMainContainer(),
                                        platform::UserDefaults* defaults = nullptr);
    ~LVAppWindowControllerServiceFactory() override;

    std::shared_ptr<AnalyticsService> analyticsService() const override;
    std::shared_ptr<ChromeService> chromeService() const override { return m_chromeService; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    const ChannelSelectorContext& channelSelectorContext() const override { return m_channelSelectorContext; }
    std::shared_ptr<MenuItemService> menuItemService() const override { return m_menuItemService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<ContentViewerService> contentViewerService() const override { return m_contentViewerService; }
    std::shared_ptr<PreferencesService> preferencesService() const override { return m_preferencesService; }
    std::shared_ptr<SharingService> sharingService() const override { return m_sharingService; }
    std::shared_ptr<ContentSettingService> contentSettingService() const override { return m_contentSettingService; }

    const std::shared_ptr<di::Resolver>& resolver() const { return m_resolver; }

private:
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<ChromeService> m_chromeService;
    std::shared_ptr<PIPService> m_pipService;
    ChannelSelectorContext m_channelSelectorContext;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<SharingService> m_sharingService;
    std::shared_ptr<MenuItemService> m_menuItemService;
};

} // namespace lumivast
