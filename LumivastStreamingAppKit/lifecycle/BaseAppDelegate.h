#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QWidget;

namespace lumivast {

class MainMenuActions;
class OpenedUrlDecisions;
class StorageFailureAlerts;
class UnstoredChangesAtQuit;
struct OpenedUrlAction;

namespace api {
class UrlSession;
}

class AppCoordinator;
class AppWindowControllerCoordinator;
class Dispatcher;
class FlowHandlerService;
class MouseMovedMonitors;
class NavigationService;
class PreferencesService;
namespace platform {
class ApplicationActivation;
class UserDefaults;
} // namespace platform

// What the program tells the framework at launch: the measurement-protocol account and the
// name and version the analytics client reports.
struct BaseAppDelegateConfig {
    QString analyticsAccount;
    QString appName;
    QString version;

    bool operator==(const BaseAppDelegateConfig&) const = default;
};

// The application delegate of the framework and the composition root of the application. The
// program subclasses it, gives it its launch configuration and adds its own services around the
// launch callbacks. ApplicationRunner calls them, all on the main thread: will-finish before the
// event loop starts, did-finish as it starts, will-terminate as it ends (after quit, SIGTERM or
// SIGINT); the active ones as the application gains or loses the focus; the requests of later
// starts (reopen, opened URLs, dropped text) once did-finish has run.
//
// Will-finish defines the application's services in the container, each with the services it
// depends on, and makes none of them: every factory runs at the first resolution of its
// interface. All are kept by the container but the web cache cleaner, made anew for each
// resolution. Defined, in this order:
//   FeatureFlagsService        the cached flags ("inProductionMode" latched) over the remote
//                              table, then the package's "featureFlags" table
//   PreferencesService, ChromeService
//   WhatsNewService            on AppCoordinator
//   WebCacheCleaner            made anew each time
//   AppCoordinator             defineAppCoordinator(): a LumivastStreamingAppCoordinator on a
//                              LumivastStreamingAppFactory
//   ContentSettingService, GeolocationService
//   AppTraceService            its launch bookkeeping runs as it is made
//   UserFeedbackService        on AppTraceService, AppProperties, AppCoordinator
//   LocalFilesService          with the stored folders loaded
//   AppTransferService         on AnalyticsService
//   FlowHandlerService         on AppTraceService, AppTransferService, WhatsNewService,
//                              UserFeedbackService; its history store on the dispatcher
//   NavigationService
//   SiteService                on ContentViewerService
//   SpotlightService           on SiteService
//   FavoritesSiteService       on SiteService, PersistenceService
//   GlobalPreferencesService, ApplicationDockService, UserAgentService, PersistenceService,
//   FavIconDownloadService, WebAutocompleteService
//   HistoryFavIconProvider     on PersistenceService, FavIconDownloadService
//   ContentViewerService
//   AddressBarService          on PersistenceService, SiteService
//   PIPWindowManagerService    on PreferencesService
//   StatusItemService          on AppCoordinator; while it is in the tray the program outlives
//                              its last window
//   WebPopupWindowOpener       the AppCoordinator, when it opens pop-up windows
// A service whose dependency resolves to nothing resolves to nothing, with the container's
// line, until the dependency can be made: AnalyticsService comes from the program at did-finish,
// AppProperties from did-finish. Calling will-finish again redefines all and drops what was made.
//
// Did-finish, in this order (a service that resolves to nothing makes its step nothing):
// the URL session's disk cache goes to its folder; the pointer moves over picture-in-picture
// windows are followed; with a launch configuration the analytics client starts its periodic
// reports; AppProperties ("AppProperties" of the package), RatingHandler (transient, on
// AppTraceService and AppProperties) and TopDomainsService ("TopDomains.csv" of the package)
// are defined, the first and the last resolving to nothing without their file, and the
// top-domain service is resolved at once, which starts loading its list; the flow handler
// is resolved (which makes the usage trace, its launch bookkeeping and the app coordinator);
// the app coordinator is resolved, kept for good and started (onboarding or the first main
// window); the flow handler hears every change of its history store; "hideDockIcon" goes to the
// dock service (applied 0.2 s later). Then, once the first screen is up (platform::
// afterFirstScreen(), at once when a main menu opens before; at once when the coordinator opened
// no main window, as for the onboarding): the status item is refreshed; the
// status-item menu entry is checked unless "statusItemHidden"; the Share menu is updated; the
// built-in sites are indexed for the desktop's search; the Share menu is updated again and the
// Channels menu rebuilt.
//
// A quit the user asks for first asks applicationShouldTerminate(), which may keep the program
// running. Will-terminate: the storage messages go, the current main window saves its selected
// navigation, the analytics client records the close and saves what it holds, the user defaults
// are written, and the changes to channels and saved titles not stored yet are stored, or kept in
// a side file for the next start.
class BaseAppDelegate {
public:
    struct Dependencies {
        // Where the services are defined; the process-wide container when empty.
        std::shared_ptr<di::Container> container;
        // The preferences, the usage trace, the visit history and every other user default;
        // the standard store when none.
        platform::UserDefaults* userDefaults = nullptr;
        // Where the preferences and history stores register; the shared dispatcher when none.
        Dispatcher* dispatcher = nullptr;
        // The object database; RealmPersistenceService::defaultDatabasePath() when none.
        std::optional<QString> databasePath;
        // The session whose disk cache did-finish installs, in urlCacheDirectory; the process-wide
        // one when none.
        std::shared_ptr<api::UrlSession> urlSession;
        // defaultUrlCacheDirectory() when none.
        std::optional<QString> urlCacheDirectory;
        // Shows the modal warning "Error" / "Unable to open the selected URL" without waiting for
        // it; DraggingOperationView::showUnableToOpenAlert() over the current main window when none.
        std::function<void()> showUnableToOpenAlert;
        // Whether the desktop shows status items (a tray); QSystemTrayIcon::isSystemTrayAvailable()
        // when none.
        std::function<bool()> trayAvailable;
    };

    // "$XDG_CACHE_HOME/Lumivast/URLCache".
    static QString defaultUrlCacheDirectory();

    BaseAppDelegate();
    // Stores "WhenScrolling" under "AppleShowScrollBars" (whatever was there); the store writes
    // it off the main thread once the main queue runs. Resolves nothing.
    explicit BaseAppDelegate(Dependencies dependencies);
    virtual ~BaseAppDelegate();
    BaseAppDelegate(const BaseAppDelegate&) = delete;
    BaseAppDelegate& operator=(const BaseAppDelegate&) = delete;

    // None here; a subclass that gives one has the framework report usage with it.
    virtual std::optional<BaseAppDelegateConfig> baseAppDelegateConfig() const;
    // A subclass that overrides these calls them; its own will-finish calls this one first.
    virtual void applicationWillFinishLaunching(const platform::Notification& notification);
    virtual void applicationDidFinishLaunching(const platform::Notification& notification);
    virtual void applicationWillTerminate(const platform::Notification& notification);
    // A quit the user asked for (a menu, Ctrl+Q, the tray, the last window closing); a signal
    // does not ask. `reply` with true ends the program. While changes to channels and saved
    // titles are not stored, the user is told and chooses (UnstoredChangesAtQuit); keeping the
    // program running with no main window shown brings one back. True at once before
    // will-finish.
    virtual void applicationShouldTerminate(std::function<void(bool terminate)> reply);

    // Reports the program in the foreground.
    virtual void applicationDidBecomeActive(const platform::Notification& notification);
    // Closes every main window's channel selector.
    virtual void applicationWillResignActive(const platform::Notification& notification);
    // Nothing.
    virtual void applicationDidResignActive(const platform::Notification& notification);

    // A start of the program while it runs, with nothing to open: shows all windows (a first
    // main window when there is none), opens a main window when none is visible then (only
    // picture-in-picture windows were there), and refreshes the status item. Answers true.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // URLs and files (as file URLs) opened with the program, as OpenedUrlHandling decides (a
    // file is looked at off the main thread: see OpenedUrlDecisions). The navigation goes to a
    // main window (AppCoordinator::requestNavigationInMainWindow()); then all windows are shown.
    // A URL it may not open brings the warning "Error" / "Unable to open the selected URL".
    virtual void applicationOpenUrls(const QList<platform::Url>& urls);
    // Text handed to the "droppedText" service: a web address or an existing file goes to a main
    // window as an opened URL does; other text brings the same warning.
    virtual void droppedText(const QString& text);
    // Once the event loop has ended: the app coordinator lets go of every window, so that the web
    // pages go before the web profile. Nothing without an app coordinator.
    void releaseWindows();

    // Hides every window when one is visible; else brings the program forward and shows all
    // windows (a first main window when there is none). Nothing without an app coordinator.
    void panicAction();

    // True for every entry; the main menu validates its entries by their tags instead.
    virtual bool validateMenuItem(const QAction* item) const;

    // Set once, during did-finish, and kept; none before.
    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

    // What the main menu's entries run and how they are validated, with the entries the menu
    // sets there; made with the delegate, it reads appCoordinator() at each action and the
    // delegate's tray answer, and its show/hide entry runs panicAction().
    MainMenuActions& mainMenuActions() const { return *m_mainMenuActions; }

protected:
    // Defines AppCoordinator in `scope` (the container scope), on PreferencesService,
    // AnalyticsService, AppTraceService, ChromeService (not used) and PersistenceService: a
    // LumivastStreamingAppFactory with the analytics, preferences, app-trace and persistence
    // services, whose windows keep their history in the delegate's store, and the
    // LumivastStreamingAppCoordinator on it, which sends "incrementPip" to the delegate's
    // dispatcher. Both reach the other services through the container.
    virtual void defineAppCoordinator(di::Scoping& scope);
    // Opens a feedback mail of the status item through that main window's workspace service.
    virtual void openStatusItemURL(AppWindowControllerCoordinator& window, const platform::Url& url);
    // Builds the main menu's Share submenu anew (MainMenuActions::rebuildShareMenu()).
    virtual void updateShareMenu();

    di::Container& container() const { return *m_container; }
    // The dependency's store, or the standard one.
    platform::UserDefaults& userDefaults() const;
    // The program's one, shared by the dock service and the status item.
    const std::shared_ptr<platform::ApplicationActivation>& applicationActivation() const { return m_applicationActivation; }

    // For a delegate whose coordinator comes otherwise than by did-finish.
    void setMenuAppCoordinator(std::shared_ptr<AppCoordinator> appCoordinator) { m_appCoordinator = std::move(appCoordinator); }

private:
    std::shared_ptr<di::Container> m_container;
    // As given: none keeps the standard store's shared visit history for the site service.
    platform::UserDefaults* m_userDefaults;
    Dispatcher* m_dispatcher;
    std::optional<QString> m_databasePath;
    std::shared_ptr<platform::ApplicationActivation> m_applicationActivation;
    // Resolved anew at every read.
    Requirement<PreferencesService> m_preferencesService;
    std::shared_ptr<AppCoordinator> m_appCoordinator;
    std::shared_ptr<FlowHandlerService> m_flowHandler;
    platform::NotificationToken m_historyStoreObservation;
    std::shared_ptr<api::UrlSession> m_urlSession;
    QString m_urlCacheDirectory;
    std::function<void()> m_showUnableToOpenAlert;
    std::unique_ptr<StorageFailureAlerts> m_storageFailureAlerts;
    std::unique_ptr<UnstoredChangesAtQuit> m_unstoredChangesAtQuit;
    std::unique_ptr<OpenedUrlDecisions> m_openedUrlDecisions;
    void perform(const OpenedUrlAction& action);
    // The window of the current main window, if there is one.
    QWidget* currentMainWindow() const;
    // Pointer moves over picture-in-picture windows; installed during did-finish.
    std::unique_ptr<MouseMovedMonitors> m_mouseOverMonitors;
    // What waits for the first screen goes with the delegate.
    std::unique_ptr<QObject> m_firstScreenContext = std::make_unique<QObject>();
    void finishLaunchingAfterFirstScreen();

    // The services made later hold it weakly, to tell whether the delegate still exists.
    std::shared_ptr<BaseAppDelegate*> m_self = std::make_shared<BaseAppDelegate*>(this);

    std::unique_ptr<MainMenuActions> m_mainMenuActions;
};

} // namespace lumivast
