/*
 * Turns the application's lifecycle callbacks into work on a dependency container and on the main
 * coordinator taken from it. Will-finish registers the service factories, did-finish requires the
 * services and starts the coordinator, and what the first page can do without waits until the
 * first screen is up. Reopens, opened URLs, dropped text and the panic action then go through
 * m_appCoordinator, which is null until did-finish has required it, so the methods test it first.
 * Callbacks that may outlive the delegate hold a weak pointer to m_self and do nothing to the
 * delegate once it is gone. At quit, will-terminate stores what is pending while the windows are
 * still there, and releaseWindows() follows after the event loop.
 */
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"
#include "LumivastStreamingAppKit/core/AnalyticsService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/GeolocationService.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/ComposedFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/engagement/BaseAnalyticsHelper.h"
#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"
#include "LumivastStreamingAppKit/engagement/RatingHandler.h"
#include "LumivastStreamingAppKit/engagement/RatingPromptDialog.h"
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppFactory.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"
#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"
#include "LumivastStreamingAppKit/lifecycle/SpotlightService.h"
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"
#include "LumivastStreamingAppKit/lifecycle/StorageFailureAlerts.h"
#include "LumivastStreamingAppKit/lifecycle/UnstoredChangesAtQuit.h"
#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPWindow.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/UserAgentService.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"
#include "LumivastStreamingAppKit/web/WebPopupWindowOpener.h"
#include "LumivastStreamingAppKit/widgets/DraggingOperationView.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesService.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <chrono>

namespace lumivast {

namespace {

// The constructor sets this key on each run, so a value stored earlier is replaced.
const QString kShowScrollBarsKey = QStringLiteral("AppleShowScrollBars");

// The picture-in-picture windows of the program, in the order of its top-level widgets.
QList<QWidget*> pipWindows()
{
    // Collected afresh on each call, so the result reflects the widgets that exist at that moment
    // and must not be kept: the pointers are not owned and a window may be deleted later.
    QList<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<PIPWindow*>(widget))
            windows.append(widget);
    }
    return windows;
}

// The factory, with each of its runs a span of the start trace.
template <class Factory>
auto traced(const char* service, Factory factory)
{
    // The lambda is not mutable, so the factory it holds is const and has to be callable as such.
    // It stores the name as a bare pointer, which is why callers pass string literals.
    return [service, factory = std::move(factory)](auto&&... arguments) {
        // The span is a local that ends when the factory returns. The services named with given()
        // arrive as arguments, already made, so the time spent making them lies outside this span.
        const platform::startTrace::Span span(service);
        return factory(std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace

QString BaseAppDelegate::defaultUrlCacheDirectory()
{
    // Qt returns an empty string when it cannot determine a location; the home directory then
    // stands in. With a cache location of /home/u/.cache the result is
    // /home/u/.cache/Lumivast/URLCache, and the fallback gives the same path for the home /home/u.
    QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cacheFolder.isEmpty())
        cacheFolder = QDir::homePath() + QStringLiteral("/.cache");
    return cacheFolder + QStringLiteral("/Lumivast/URLCache");
}

// With nothing supplied, the other constructor falls back on the shared container, dispatcher and
// URL session, the default cache directory and the real system tray check.
BaseAppDelegate::BaseAppDelegate() : BaseAppDelegate(Dependencies{}) {}

// Members are initialised in the order the class declares them, not in the order written here.
// m_container and m_dispatcher are read by the initialisers of m_preferencesService and
// m_mainMenuActions, so they must be declared before those two. The lambdas capture this and look
// up the coordinator or the current window when called, which is why they can be made while
// m_appCoordinator is still null.
BaseAppDelegate::BaseAppDelegate(Dependencies dependencies)
    : m_container(dependencies.container ? std::move(dependencies.container) : sharedMainContainer()),
      m_userDefaults(dependencies.userDefaults),
      m_dispatcher(dependencies.dispatcher ? dependencies.dispatcher : &Dispatcher::shared()),
      m_databasePath(std::move(dependencies.databasePath)),
      m_applicationActivation(
          std::make_shared<platform::ApplicationActivation>(std::make_shared<platform::X11WindowSystem>())),
      m_preferencesService(m_container),
      m_urlSession(dependencies.urlSession ? std::move(dependencies.urlSession) : api::UrlSession::shared()),
      m_urlCacheDirectory(dependencies.urlCacheDirectory.value_or(defaultUrlCacheDirectory())),
      m_showUnableToOpenAlert(dependencies.showUnableToOpenAlert ? std::move(dependencies.showUnableToOpenAlert)
                                                                 : [this] { DraggingOperationView::showUnableToOpenAlert(currentMainWindow()); }),
      m_openedUrlDecisions(std::make_unique<OpenedUrlDecisions>()),
      m_mainMenuActions(std::make_unique<MainMenuActions>(MainMenuActions::Dependencies{
          .container = m_container,
          .dispatcher = m_dispatcher,
          .appCoordinator = [this] { return m_appCoordinator; },
          .trayAvailable = dependencies.trayAvailable ? std::move(dependencies.trayAvailable)
                                                      : std::function<bool()>(&QSystemTrayIcon::isSystemTrayAvailable),
          .panicAction = [this] { panicAction(); }}))
{
    // Before anything is tracked: what the user does before launch has finished is reported too.
    BaseAnalyticsHelper::installAsStandard();
    // The store writes the change from its background pool as soon as the main queue runs:
    // writing it here would hold up the start by a synced file write.
    userDefaults().set(kShowScrollBarsKey, QStringLiteral("WhenScrolling"));
}

// Defined here because a unique_ptr needs the complete type to delete its object, and the includes
// above supply those of the members made in this file.
BaseAppDelegate::~BaseAppDelegate() = default;

platform::UserDefaults& BaseAppDelegate::userDefaults() const
{
    // The pointer is not owned. Service factories capture the address of this store, so a store
    // passed in has to outlive the delegate and the services made from them.
    return m_userDefaults ? *m_userDefaults : platform::UserDefaults::standard();
}

std::optional<BaseAppDelegateConfig> BaseAppDelegate::baseAppDelegateConfig() const
{
    // Without a value, applicationDidFinishLaunching starts no periodic analytics reporting.
    return std::nullopt;
}

void BaseAppDelegate::applicationWillFinishLaunching(const platform::Notification&)
{
    // Before any store is made: a problem found while opening one is shown too.
    const auto currentWindow = [weakSelf = std::weak_ptr<BaseAppDelegate*>(m_self)]() -> QWidget* {
        // m_self shares a holder of the delegate's address, and the weak pointer to it serves as a
        // test of whether the delegate still lives. The window is looked up at each call, so the
        // result is null before the coordinator exists, while no main window is current, and after
        // the delegate is gone.
        const std::shared_ptr<BaseAppDelegate*> self = weakSelf.lock();
        const std::shared_ptr<AppWindowControllerCoordinator> main =
            self && (*self)->m_appCoordinator ? (*self)->m_appCoordinator->currentAppWindowCoordinator() : nullptr;
        return main && main->windowController ? main->windowController->window() : nullptr;
    };
    // Both helpers get their own copy of the lookup, not a window, so they can be made before
    // there is one.
    m_storageFailureAlerts = std::make_unique<StorageFailureAlerts>(currentWindow);
    m_unstoredChangesAtQuit = std::make_unique<UnstoredChangesAtQuit>(currentWindow);
    // The container keeps the factories: holding it strongly from them would keep it for good.
    const std::weak_ptr<di::Container> weakContainer = m_container;
    const std::weak_ptr<BaseAppDelegate*> weakSelf = m_self;
    // Two pointers with different meanings: storedDefaults is null when no store was passed in and
    // lets a service keep its own default, while defaults points to a real store in either case.
    // Swapping them would hand a null pointer to factories that dereference it, such as those of
    // PreferencesService and LocalFilesService.
    platform::UserDefaults* const storedDefaults = m_userDefaults;
    platform::UserDefaults* const defaults = &userDefaults();
    Dispatcher* const dispatcher = m_dispatcher;
    // The definitions are not in order of need: FavoritesSiteService takes PersistenceService,
    // which is defined further down, and UserFeedbackService takes AppProperties, which is defined
    // in applicationDidFinishLaunching. That works as long as nothing requires these services
    // before their dependencies are defined.
    const std::shared_ptr<di::Scoping> scope = m_container->containerScope();

    scope->define<FeatureFlagsService>(traced("FeatureFlagsService", [defaults](di::Resolver&) {
        // The remote table is made first: it starts fetching at once.
        auto remote = std::make_shared<RemoteFeatureFlagsService>();
        auto packaged = std::make_shared<BaseFeatureFlagsService>(QStringLiteral("featureFlags"), platform::Bundle::main());
        // The services are layered: the composed one joins the remote and the packaged flags, and
        // the caching one wraps it. Whoever requires FeatureFlagsService talks to the caching
        // layer.
        auto composed = std::make_shared<ComposedFeatureFlagsService>(
            std::vector<std::shared_ptr<FeatureFlagsService>>{std::move(remote), std::move(packaged)});
        return std::make_shared<CachingFeatureFlagsService>(std::move(composed), QStringList{QStringLiteral("inProductionMode")},
                                                            *defaults);
    }));
    scope->define<PreferencesService>(traced("PreferencesService",
        [defaults, dispatcher](di::Resolver&) { return std::make_shared<StoreBasedPreferencesService>(*defaults, *dispatcher); }));
    scope->define<ChromeService>(traced("ChromeService", [](di::Resolver&) { return std::make_shared<BaseChromeService>(); }));
    scope->given<AppCoordinator>().define<WhatsNewService>(traced("WhatsNewService",
        [](const std::shared_ptr<AppCoordinator>& appCoordinator, di::Resolver&) {
            return std::make_shared<BaseWhatsNewService>(appCoordinator);
        }));
    m_container->transientScope()->define<WebCacheCleaner>(traced("WebCacheCleaner", [](di::Resolver&) { return std::make_shared<BaseWebCacheCleaner>(); }));
    defineAppCoordinator(*scope);
    scope->define<ContentSettingService>(traced("ContentSettingService", [](di::Resolver&) { return std::make_shared<BaseContentSettingService>(); }));
    scope->define<GeolocationService>(traced("GeolocationService", [](di::Resolver&) { return std::make_shared<BaseGeolocationService>(); }));
    scope->define<AppTraceService>(traced("AppTraceService", [defaults](di::Resolver&) {
        return std::make_shared<BaseAppTraceService>(*defaults, std::make_shared<BundleAppVersionProvider>());
    }));
    scope->given<AppTraceService>().given<AppProperties>().given<AppCoordinator>().define<UserFeedbackService>(traced("UserFeedbackService",
        [](const std::shared_ptr<AppTraceService>& appTraceService, const std::shared_ptr<AppProperties>& appProperties,
           const std::shared_ptr<AppCoordinator>& appCoordinator, di::Resolver&) {
            return std::make_shared<BaseUserFeedbackService>(appTraceService, appProperties, appCoordinator);
        }));
    scope->define<LocalFilesService>(traced("LocalFilesService", [defaults](di::Resolver&) {
        auto service = std::make_shared<BaseLocalFilesService>(*defaults);
        // Called before the service is handed out, so no user of it can get hold of it before the
        // loading has been asked for.
        service->loadBookmarkedFolders();
        return service;
    }));
    scope->given<AnalyticsService>().define<AppTransferService>(traced("AppTransferService",
        [defaults](const std::shared_ptr<AnalyticsService>& analyticsService, di::Resolver&) {
            // Starts from the standard environment and replaces just the settings store, so that a
            // store passed to the delegate is used here too.
            AppTransferServiceEnvironment environment = AppTransferServiceEnvironment::standard();
            environment.userDefaults = defaults;
            return std::make_shared<BaseAppTransferService>(
                analyticsService, BaseAppTransferService::bundleFileSuffix(platform::Bundle::main().bundleIdentifier()), true,
                3600.0, std::move(environment));
        }));
    scope->given<AppTraceService>()
        .given<AppTransferService>()
        .given<WhatsNewService>()
        .given<UserFeedbackService>()
        .define<FlowHandlerService>(traced("FlowHandlerService", [dispatcher, defaults, weakContainer](const std::shared_ptr<AppTraceService>& appTraceService,
                                                                          const std::shared_ptr<AppTransferService>& appTransferService,
                                                                          const std::shared_ptr<WhatsNewService>& whatsNewService,
                                                                          const std::shared_ptr<UserFeedbackService>& userFeedbackService,
                                                                          di::Resolver&) {
            FlowHandlerEnvironment environment;
            // Reads the settings at each call instead of capturing a value, so an instruction
            // cached after this service was made is seen as well.
            environment.cachedInstruction = [defaults] { return BaseAppTransferService::cachedInstruction(*defaults); };
            // The dialog ends up inside a service that the container keeps. A strong pointer to
            // the container here would close a cycle and neither would be freed.
            environment.ratingPrompt = std::make_shared<RatingPromptDialog>(weakContainer);
            return std::make_shared<BaseFlowHandlerService>(appTraceService, appTransferService, whatsNewService,
                                                            userFeedbackService, FlowDebugFlags{}, *dispatcher, std::move(environment));
        }));
    scope->define<NavigationService>(traced("NavigationService",
        [weakContainer](di::Resolver&) { return std::make_shared<BaseNavigationService>(weakContainer.lock()); }));
    scope->given<ContentViewerService>().define<SiteService>(traced("SiteService",
        [weakContainer, storedDefaults](const std::shared_ptr<ContentViewerService>& contentViewerService, di::Resolver&) {
            return std::make_shared<BaseSiteService>(contentViewerService, storedDefaults, weakContainer.lock());
        }));
    scope->given<SiteService>().define<SpotlightService>(traced("SpotlightService", [](const std::shared_ptr<SiteService>& siteService, di::Resolver&) {
        return std::make_shared<BaseSpotlightService>(siteService);
    }));
    scope->given<SiteService>().given<PersistenceService>().define<FavoritesSiteService>(traced("FavoritesSiteService",
        [storedDefaults](const std::shared_ptr<SiteService>& siteService,
                         const std::shared_ptr<PersistenceService>& persistenceService, di::Resolver&) {
            return std::make_shared<BaseFavoritesSiteService>(siteService, persistenceService, storedDefaults);
        }));
    scope->define<GlobalPreferencesService>(traced("GlobalPreferencesService", [](di::Resolver&) { return std::make_shared<BaseGlobalPreferencesService>(); }));
    scope->define<ApplicationDockService>(traced("ApplicationDockService", [activation = m_applicationActivation](di::Resolver&) {
        return std::make_shared<BaseApplicationDockService>(activation);
    }));
    scope->define<UserAgentService>(traced("UserAgentService", [](di::Resolver&) { return std::make_shared<BaseUserAgentService>(); }));
    scope->define<PersistenceService>(traced("PersistenceService", [databasePath = m_databasePath](di::Resolver&) {
        // The window never waits for the file: the lists come when read (at a start, the store
        // opened ahead has read them long before).
        PersistenceStoreTiming timing;
        timing.firstReadWait = std::chrono::milliseconds(0);
        return std::make_shared<RealmPersistenceService>(databasePath.value_or(RealmPersistenceService::defaultDatabasePath()),
                                                         bundledSiteImage, &QDateTime::currentDateTimeUtc, timing);
    }));
    scope->define<FavIconDownloadService>(traced("FavIconDownloadService", [](di::Resolver&) { return std::make_shared<BaseFavIconDownloadService>(); }));
    scope->define<WebAutocompleteService>(traced("WebAutocompleteService", [](di::Resolver&) {
        return std::make_shared<GoogleChromeWebAutocompleteService>(GoogleChromeWebAutocompleteService::standardUrlFormat(),
                                                                    api::UrlSession::ephemeral());
    }));
    scope->given<PersistenceService>().given<FavIconDownloadService>().define<HistoryFavIconProvider>(traced("HistoryFavIconProvider",
        [](const std::shared_ptr<PersistenceService>& persistenceService,
           const std::shared_ptr<FavIconDownloadService>& favIconDownloadService, di::Resolver&) {
            return std::make_shared<BaseHistoryFaviconProvider>(persistenceService, favIconDownloadService);
        }));
    scope->define<ContentViewerService>(traced("ContentViewerService", [](di::Resolver&) { return std::make_shared<BaseContentViewService>(); }));
    scope->given<PersistenceService>().given<SiteService>().define<AddressBarService>(traced("AddressBarService",
        [](const std::shared_ptr<PersistenceService>& persistenceService, const std::shared_ptr<SiteService>& siteService,
           di::Resolver&) { return std::make_shared<BaseAddressBarService>(persistenceService, siteService); }));
    scope->given<PreferencesService>().define<PIPWindowManagerService>(traced("PIPWindowManagerService",
        [](const std::shared_ptr<PreferencesService>& preferencesService, di::Resolver&) {
            return std::make_shared<BasePIPWindowManagerService>(preferencesService);
        }));
    scope->given<AppCoordinator>().define<StatusItemService>(traced("StatusItemService",
        [weakContainer, weakSelf, storedDefaults, activation = m_applicationActivation](
            const std::shared_ptr<AppCoordinator>& appCoordinator, di::Resolver&) {
            StatusItemServiceEnvironment environment;
            environment.resolver = weakContainer.lock();
            // With no store passed in, the environment keeps the history loader it came with. With
            // one, the recent entries are read from that store instead, and the list is empty once
            // the container is gone.
            if (storedDefaults) {
                environment.loadHistoryEntries = [weakContainer, storedDefaults]() -> QList<HistoryEntry> {
                    const std::shared_ptr<di::Container> container = weakContainer.lock();
                    return container ? BaseSiteService::loadRecentHistoryEntries(kRecentsMenuEntryCount, *storedDefaults, *container)
                                     : QList<HistoryEntry>();
                };
            }
            // These lambdas share ownership of the activation object and do not go through the
            // delegate, so they remain usable for as long as the service holds them.
            environment.activateApplication = [activation] { activation->activateIgnoringOtherApps(); };
            environment.statusItemShownDidChange = [activation](bool shown) { activation->setStatusItemShown(shown); };
            // Goes back through the delegate's openStatusItemURL() instead of calling the window
            // directly. If the delegate is already gone, the URL is dropped.
            environment.openURL = [weakSelf](AppWindowControllerCoordinator& window, const platform::Url& url) {
                if (const std::shared_ptr<BaseAppDelegate*> self = weakSelf.lock())
                    (*self)->openStatusItemURL(window, url);
            };
            return std::make_shared<BaseStatusItemService>(appCoordinator, std::move(environment));
        }));
    scope->given<AppCoordinator>().define<WebPopupWindowOpener>(traced("WebPopupWindowOpener",
        [](const std::shared_ptr<AppCoordinator>& appCoordinator, di::Resolver&) {
            // No second object is made: the result shares ownership with the coordinator. The cast
            // gives null when the coordinator does not implement WebPopupWindowOpener, and whoever
            // requires the service then gets null.
            return std::dynamic_pointer_cast<WebPopupWindowOpener>(appCoordinator);
        }));
}

void BaseAppDelegate::defineAppCoordinator(di::Scoping& scope)
{
    // Captured by value in place of this, so the factory does not depend on the delegate's
    // lifetime.
    const std::weak_ptr<di::Container> weakContainer = m_container;
    platform::UserDefaults* const storedDefaults = m_userDefaults;
    // The same dispatcher goes to the preferences service, the flow handler and the menu actions.
    // Giving the coordinator another one would cut it off from what they send.
    Dispatcher* const dispatcher = m_dispatcher;
    // The services listed here are made first and arrive as the factory's parameters in this same
    // order, ahead of the resolver. A service added to one list has to be added to the other at
    // the same place.
    scope.given<PreferencesService>()
        .given<AnalyticsService>()
        .given<AppTraceService>()
        .given<ChromeService>()
        .given<PersistenceService>()
        .define<AppCoordinator>(traced("AppCoordinator", [weakContainer, storedDefaults, dispatcher](
                                    const std::shared_ptr<PreferencesService>& preferencesService,
                                    const std::shared_ptr<AnalyticsService>& analyticsService,
                                    const std::shared_ptr<AppTraceService>& appTraceService, const std::shared_ptr<ChromeService>&,
                                    const std::shared_ptr<PersistenceService>& persistenceService, di::Resolver&) {
            // One strong pointer, taken once, supplies both environments below, so the app factory
            // and the coordinator resolve their services from the same container.
            const std::shared_ptr<di::Container> container = weakContainer.lock();
            LumivastStreamingAppFactoryEnvironment factoryEnvironment;
            factoryEnvironment.resolver = container;
            factoryEnvironment.userDefaults = storedDefaults;
            auto factory = std::make_shared<LumivastStreamingAppFactory>(analyticsService, preferencesService, appTraceService,
                                                                         persistenceService, std::move(factoryEnvironment));
            LumivastStreamingAppCoordinatorEnvironment environment;
            environment.resolver = container;
            environment.dispatcher = dispatcher;
            return std::make_shared<LumivastStreamingAppCoordinator>(std::move(factory), std::move(environment));
        }));
}

void BaseAppDelegate::openStatusItemURL(AppWindowControllerCoordinator& window, const platform::Url& url)
{
    // Reached through the openURL callback set for the status item in
    // applicationWillFinishLaunching. Whatever the URL, it is opened with the window's openMail().
    window.openMail(url);
}

void BaseAppDelegate::updateShareMenu()
{
    m_mainMenuActions->rebuildShareMenu();
}

// The runner calls this in the event loop's first turn and delivers the URLs, text and reopens it
// has gathered right after it returns. m_appCoordinator therefore has to be set by the end:
// applicationOpenUrls drops its URLs without it.
void BaseAppDelegate::applicationDidFinishLaunching(const platform::Notification&)
{
    using platform::startTrace::mark;
    mark("did-finish: URL cache");
    // Comes before the services required below, so the directory is in place when they are made.
    m_urlSession->setCacheDirectory(m_urlCacheDirectory);

    mark("did-finish: mouse monitors");
    // The monitors get a function, not a list, so picture-in-picture windows opened later are
    // covered without being registered. The returned value is kept in a member so that it lives on
    // after this method.
    m_mouseOverMonitors = addMouseMovedMonitors([](const platform::Point&) { return pipWindows(); });
    platform::forwardShortcutsToOwnerWindows();

    mark("did-finish: periodic analytics");
    // Reporting needs both a configuration and a shared helper; if either is absent, the launch
    // goes on without it.
    if (const std::optional<BaseAppDelegateConfig> config = baseAppDelegateConfig()) {
        if (const std::shared_ptr<AnalyticsHelper> analytics = AnalyticsHelper::sharedInstance())
            analytics->beginPeriodicReportingWithAccount(config->analyticsAccount, config->appName, config->version);
    }

    mark("did-finish: definitions");
    const std::shared_ptr<di::Scoping> scope = m_container->containerScope();
    // Has to come before FlowHandlerService is required below: that service takes
    // UserFeedbackService, which takes AppProperties.
    scope->define<AppProperties>(traced("AppProperties",
        [](di::Resolver&) -> std::shared_ptr<AppProperties> { return PListBasedAppProperties::make(QStringLiteral("AppProperties")); }));
    m_container->transientScope()->given<AppTraceService>().given<AppProperties>().define<RatingHandler>(traced("RatingHandler",
        [](const std::shared_ptr<AppTraceService>& appTraceService, const std::shared_ptr<AppProperties>& appProperties,
           di::Resolver&) { return std::make_shared<BaseRatingHandler>(appTraceService, appProperties); }));
    scope->define<TopDomainsService>(traced("TopDomainsService", [](di::Resolver&) -> std::shared_ptr<TopDomainsService> {
        // A package without its list has no suggestions of that kind; nothing to tell the user.
        BaseTopDomainsService::Made made = BaseTopDomainsService::make(QStringLiteral("TopDomains.csv"));
        // make() returns a variant, so the service is moved out when that alternative is held.
        // Otherwise the definition yields null, and users of TopDomainsService have to allow for
        // it.
        if (auto* service = std::get_if<std::shared_ptr<BaseTopDomainsService>>(&made))
            return std::move(*service);
        return nullptr;
    }));
    // Made now, so the list loads while the first window opens rather than on the first keystroke.
    mark("did-finish: top domains");
    m_container->require<TopDomainsService>();

    mark("did-finish: flow handler");
    // Does more than its name says: FlowHandlerService takes WhatsNewService and
    // UserFeedbackService, and both take AppCoordinator, so the coordinator is made in the course
    // of this call. In the start trace its span therefore falls under the flow handler's mark,
    // ahead of the coordinator's own.
    m_flowHandler = m_container->require<FlowHandlerService>();
    mark("did-finish: app coordinator");
    // Set before start(), so that callbacks arriving while the coordinator starts, such as the
    // lookups of the current window, already find it.
    m_appCoordinator = m_container->require<AppCoordinator>();
    mark("did-finish: app coordinator starts");
    if (m_appCoordinator)
        m_appCoordinator->start();
    mark("did-finish: history store observation");
    if (m_flowHandler && m_flowHandler->historyStore()) {
        // The observer is held by the history store, which is reached through the flow handler.
        // Capturing the handler strongly would let it keep itself alive through its own store.
        const std::weak_ptr<FlowHandlerService> weakFlowHandler = m_flowHandler;
        m_historyStoreObservation = m_flowHandler->historyStore()->addObserver([weakFlowHandler] {
            if (const std::shared_ptr<FlowHandlerService> flowHandler = weakFlowHandler.lock())
                flowHandler->historyStoreDidChange();
        });
    }
    mark("did-finish: dock icon");
    // Read and applied here rather than after the first screen, so the dock icon's state does not
    // wait for the page. Both values are passed on, not just true.
    const bool hideDockIcon = BoolPreference(m_preferencesService.get(), preference::hideDockIcon).value();
    if (const std::shared_ptr<ApplicationDockService> dock = m_container->require<ApplicationDockService>())
        dock->setDockIconHidden(hideDockIcon);

    // The tray item, the menus' entries and the search index are nothing a user sees before
    // the first page: made now, they would hold that page back. The onboarding has no page to
    // wait for, and closed at once it must leave the program in the tray.
    if (m_appCoordinator && !m_appCoordinator->currentAppWindowCoordinator()) {
        // Runs within did-finish, so the status item exists before the runner delivers the first
        // requests.
        finishLaunchingAfterFirstScreen();
    } else {
        // A missing coordinator leads here too, and the method called later tests for it. The weak
        // pointer covers a delegate that is gone by the time the first screen is reported.
        platform::afterFirstScreen(m_firstScreenContext.get(), [weakSelf = std::weak_ptr<BaseAppDelegate*>(m_self)] {
            if (const std::shared_ptr<BaseAppDelegate*> self = weakSelf.lock())
                (*self)->finishLaunchingAfterFirstScreen();
        });
    }
    mark("did-finish: done");
}

void BaseAppDelegate::finishLaunchingAfterFirstScreen()
{
    using platform::startTrace::mark;
    mark("after first screen: status item");
    // Comes before the menu entry below, whose state is then worked out with the status item
    // already refreshed.
    if (m_appCoordinator)
        m_appCoordinator->refreshStatusItem();

    mark("after first screen: status item menu entry");
    if (QAction* statusItemEntry = m_mainMenuActions->toggleStatusItemMenuItem) {
        statusItemEntry->setCheckable(true);
        // refreshStatusItemMenuItem() does two jobs: it refreshes the entry, and its result
        // decides whether the entry can be used.
        statusItemEntry->setEnabled(m_mainMenuActions->refreshStatusItemMenuItem());
    }

    mark("after first screen: share menu");
    updateShareMenu();
    mark("after first screen: spotlight");
    // SpotlightService takes SiteService, so requiring it here also makes that service if nothing
    // has needed it yet.
    if (const std::shared_ptr<SpotlightService> spotlight = m_container->require<SpotlightService>())
        spotlight->indexSites();

    mark("after first screen: share menu again");
    updateShareMenu();
    mark("after first screen: channels menu");
    if (m_appCoordinator)
        m_appCoordinator->updateChannelsMenu();
    mark("after first screen: done");
}

// The runner has already swallowed Qt's quit event when it calls this, so the program ends only if
// reply is called with true. The reply may come at once or long after this method has returned,
// for instance when the user has to be asked.
void BaseAppDelegate::applicationShouldTerminate(std::function<void(bool terminate)> reply)
{
    // Null until applicationWillFinishLaunching has run. There is nobody to ask then, so the quit
    // goes on at once.
    if (!m_unstoredChangesAtQuit) {
        reply(true);
        return;
    }
    m_unstoredChangesAtQuit->confirmQuit([weakSelf = std::weak_ptr<BaseAppDelegate*>(m_self), reply](bool quit) {
        const std::shared_ptr<BaseAppDelegate*> self = weakSelf.lock();
        // Kept running from the last window's closing: the user gets a window to go on in.
        if (!quit && self && (*self)->m_appCoordinator && !(*self)->m_appCoordinator->isAnyMainWindowVisible())
            (*self)->m_appCoordinator->showAllWindows();
        // Given even when the delegate is gone, since the runner checks for itself whether its
        // session still exists. A refusal is passed on after the windows are back.
        reply(quit);
    });
}

void BaseAppDelegate::applicationWillTerminate(const platform::Notification&)
{
    // A message shown now would only flash as the program ends: what the user needed to know
    // before quitting was asked before.
    m_storageFailureAlerts.reset();
    // Asked before dismiss(), so the answer cannot depend on what dismissing leaves behind. It
    // decides how long the last step waits: no time at all when the user chose to quit without
    // storing, lastWriteWait otherwise, which includes the case where the helper was not made.
    const bool quitWithoutStoring = m_unstoredChangesAtQuit && m_unstoredChangesAtQuit->quitWithoutStoring();
    if (m_unstoredChangesAtQuit)
        m_unstoredChangesAtQuit->dismiss();
    if (m_appCoordinator) {
        // A window moved or resized within the last second still waits to store its frame;
        // from here on the windows are only deleted, never closed.
        for (const std::shared_ptr<WindowCoordinator>& child : m_appCoordinator->childCoordinators()) {
            // The coordinator's children need not be main windows. The cast gives null for the
            // others, and they are skipped, as is a main window without a controller.
            const auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
            if (AppWindowController* controller = main ? main->appWindowController() : nullptr)
                controller->frameKeeper().savePendingWindowFrame();
        }
        // Preference changes reach the settings through the main queue, which the ending event
        // loop no longer runs: what is queued, the frames above among it, is done now.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        if (const std::shared_ptr<AppWindowControllerCoordinator> window = m_appCoordinator->currentAppWindowCoordinator())
            window->saveSelectedNavigation();
    }
    if (const std::shared_ptr<AnalyticsHelper> analytics = AnalyticsHelper::sharedInstance())
        analytics->handleApplicationWillClose();
    // Comes after the frames, the queued preference changes, the selected navigation and the
    // analytics, so that settings changed by those steps are included.
    userDefaults().synchronize();
    // Channel changes still on their way to the file are stored now, or kept in a side file;
    // the user who chose to quit without them was told where, and waits no longer.
    RealmPersistenceService::storeEveryChangeBeforeQuitting(quitWithoutStoring ? std::chrono::milliseconds(0)
                                                                               : RealmPersistenceService::lastWriteWait);
}

void BaseAppDelegate::applicationDidBecomeActive(const platform::Notification&)
{
    // The runner reports a change from inactive to active, not each report from Qt. A program
    // already active when run() begins gets no call until it has resigned once.
    Wireframe::trackAppInForeground();
}

void BaseAppDelegate::applicationWillResignActive(const platform::Notification&)
{
    // The selector taking the keyboard must not close it, and the runner sees to that by holding
    // the resign back while one of the program's own windows has the keyboard. When nobody holds
    // it, the runner asks again every 100 ms and calls this once 1000 ms have passed.
    if (m_appCoordinator)
        m_appCoordinator->closeChannelSelectorWindows();
}

// Nothing is left to do: the runner calls applicationWillResignActive just before this.
void BaseAppDelegate::applicationDidResignActive(const platform::Notification&) {}

// The argument goes unread because the runner counts any visible top-level window, so a lone
// picture-in-picture window would make it true. The test below asks about main windows instead,
// after showAllWindows() has had its chance to bring one back.
bool BaseAppDelegate::applicationShouldHandleReopen(bool)
{
    if (m_appCoordinator) {
        m_appCoordinator->showAllWindows();
        // A start of the program shows the user a main window, also when only picture-in-picture
        // windows were open.
        if (!m_appCoordinator->isAnyMainWindowVisible())
            m_appCoordinator->openNewWindow(WindowMode::newWindow);
        m_appCoordinator->refreshStatusItem();
    }
    return true;
}

void BaseAppDelegate::applicationOpenUrls(const QList<platform::Url>& urls)
{
    // Tested before the URLs are handed over, so without a coordinator they are dropped with no
    // alert.
    if (!m_appCoordinator)
        return;
    m_openedUrlDecisions->openedUrls(urls, [self = std::weak_ptr<BaseAppDelegate*>(m_self)](const OpenedUrlAction& action) {
        if (const std::shared_ptr<BaseAppDelegate*> delegate = self.lock())
            (*delegate)->perform(action);
    });
}

void BaseAppDelegate::droppedText(const QString& text)
{
    // No test for the coordinator here: perform() makes its own, so text that cannot be opened
    // still brings up the alert without one.
    m_openedUrlDecisions->droppedText(text, [self = std::weak_ptr<BaseAppDelegate*>(m_self)](const OpenedUrlAction& action) {
        if (const std::shared_ptr<BaseAppDelegate*> delegate = self.lock())
            (*delegate)->perform(action);
    });
}

void BaseAppDelegate::perform(const OpenedUrlAction& action)
{
    // The three parts are independent, and one action may ask for several. The alert comes last
    // because its default version looks up the current main window when called, and the steps
    // before may have changed which one that is.
    if (action.navigationUrl && m_appCoordinator)
        m_appCoordinator->requestNavigationInMainWindow(*action.navigationUrl);
    if (action.showsAllWindows && m_appCoordinator)
        m_appCoordinator->showAllWindows();
    if (action.showsUnableToOpenAlert)
        m_showUnableToOpenAlert();
}

QWidget* BaseAppDelegate::currentMainWindow() const
{
    const std::shared_ptr<AppWindowControllerCoordinator> main =
        m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
    // Null without a coordinator, without a current main window, or when that window has no
    // controller; callers have to accept null.
    return main && main->windowController ? main->windowController->window() : nullptr;
}

void BaseAppDelegate::releaseWindows()
{
    // The runner calls this after the event loop has ended and then deletes the widgets that are
    // due. The order matters: windows released later than that would have no event loop left to
    // delete them.
    if (m_appCoordinator)
        m_appCoordinator->releaseAllWindows();
}

void BaseAppDelegate::panicAction()
{
    if (!m_appCoordinator)
        return;
    // Works as a toggle: with a window visible the call hides them all, and the next one brings
    // them back. Before the coordinator exists it does nothing.
    if (m_appCoordinator->isAnyWindowVisible()) {
        m_appCoordinator->hideAllWindows();
        return;
    }
    // Activation is asked for before the windows are shown, since the program may be in the
    // background when the action is used.
    m_applicationActivation->activateIgnoringOtherApps();
    m_appCoordinator->showAllWindows();
}

bool BaseAppDelegate::validateMenuItem(const QAction*) const
{
    // Accepts each entry without looking at it.
    return true;
}

} // namespace lumivast
