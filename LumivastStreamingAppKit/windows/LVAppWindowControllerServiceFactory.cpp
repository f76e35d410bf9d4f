/*
 * Creates one set of window services and hands out the same instances for as long as the set
 * lives. The services are built in the constructor and passed into one another, ending with the
 * menu item service, which depends on four of the others. Analytics is the exception: it is looked
 * up in the resolver at each request.
 */
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"

#include "LumivastStreamingAppKit/core/AnalyticsService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SharingService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

namespace lumivast {

namespace {

// Sets the resolver alone and leaves the environment's other fields at their defaults. As a
// function it can be called inside the constructor's initializer list.
MenuItemServiceEnvironment menuEnvironment(std::shared_ptr<di::Resolver> resolver)
{
    MenuItemServiceEnvironment environment;
    environment.resolver = std::move(resolver);
    return environment;
}

} // namespace

// Members are initialised in the order the header declares them, whatever the order written here.
// The resolver comes first because later initialisers read the member, its parameter having been
// moved from. Likewise the content viewer must precede site, site must precede sharing, and menu
// items come last; moving a declaration in the header could pass on an empty pointer.
LVAppWindowControllerServiceFactory::LVAppWindowControllerServiceFactory(std::weak_ptr<AppCoordinator> appCoordinator,
                                                                         std::shared_ptr<PreferencesService> preferencesService,
                                                                         std::shared_ptr<di::Resolver> resolver,
                                                                         platform::UserDefaults* defaults)
    : m_resolver(std::move(resolver)),
      m_preferencesService(std::move(preferencesService)),
      m_chromeService(std::make_shared<BaseChromeService>()),
      m_pipService(std::make_shared<BasePIPService>(m_resolver)),
      m_channelSelectorContext(ChannelSelectorContext::channelSelector()),
      m_navigationService(std::make_shared<BaseNavigationService>(m_resolver)),
      m_contentViewerService(std::make_shared<BaseContentViewService>()),
      m_contentSettingService(std::make_shared<BaseContentSettingService>()),
      m_siteService(std::make_shared<BaseSiteService>(m_contentViewerService, defaults, m_resolver)),
      m_sharingService(std::make_shared<BaseSharingService>(m_siteService)),
      m_menuItemService(std::make_shared<BaseMenuItemService>(m_navigationService, m_siteService, m_pipService, m_sharingService,
                                                               std::move(appCoordinator), menuEnvironment(m_resolver)))
{
}

LVAppWindowControllerServiceFactory::~LVAppWindowControllerServiceFactory() = default;

// Without a resolver the result is null, so callers must be ready for that.
std::shared_ptr<AnalyticsService> LVAppWindowControllerServiceFactory::analyticsService() const
{
    return m_resolver ? m_resolver->require<AnalyticsService>() : nullptr;
}

} // namespace lumivast
