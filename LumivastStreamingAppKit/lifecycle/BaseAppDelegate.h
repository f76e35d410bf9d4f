#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QAction>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lumivast {

class OpenedUrlDecisions;
class StorageFailureAlerts;
class UnstoredChangesAtQuit;
struct OpenedUrlAction;

namespace api {
class UrlSession;
}

class AppCoordinator;
class AppProperties;
class AppStoreSharing;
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

    // The main menu's entries that the delegate changes; empty until a main menu sets them.
    // Once the first screen is up, the status-item entry is made checkable and checked unless
    // the item is hidden.
    QPointer<QAction> toggleFullScreenMenuItem;
    QPointer<QAction> toggleStatusItemMenuItem;
    QPointer<QAction> shareMenuItem;
    QPointer<QAction> showHideMenuItem;
    QPointer<QAction> backNavigationMenuItem;
    QPointer<QAction> forwardNavigationMenuitem;
    QPointer<QAction> openLocationMenuItem;

    // Set once, during did-finish, and kept; none before.
    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

    // ==== main menu (BaseAppDelegateMenuActions.cpp) ====
    // The actions of the main menu's entries; each gets the chosen entry, which only
    // mainWindowMenuAction() reads. "The coordinator" is appCoordinator(); "the current main
    // window" its currentAppWindowCoordinator(). An action that needs either, or a service the
    // container does not give, does nothing without it. The video, Back, Forward and Reload
    // actions go straight to the page commands the coordinator's currentPage() holds bound.
    void openNewWindow(const QAction* sender = nullptr);   // a new window (a first one when none)
    void openNewTab(const QAction* sender = nullptr);      // a new tab (a window when none)
    void newWindowForTab(const QAction* sender = nullptr); // the same, asked by a tab bar
    void videoJumpForward(const QAction* sender = nullptr);  // +30 s in the current window
    void videoJumpBackward(const QAction* sender = nullptr); // -10 s
    void increasePlaybackSpeed(const QAction* sender = nullptr);
    void decreasePlaybackSpeed(const QAction* sender = nullptr);
    void setDefaultPlaybackSpeed(const QAction* sender = nullptr); // rate 1.0
    void openLocation(const QAction* sender = nullptr);      // the current main window's site selector
    void navigateBack(const QAction* sender = nullptr);
    void navigateForward(const QAction* sender = nullptr);
    void reloadCurrentSite(const QAction* sender = nullptr);
    void openLocalFile(const QAction* sender = nullptr);     // the current main window's file dialog
    void showLocalFiles(const QAction* sender = nullptr);    // the current main window's "My Videos"
    void toggleFullScreen(const QAction* sender = nullptr);  // the current main window's full screen
    // Closes the program's active window as its close button does (a main window honours the
    // last-window rule: with the status item the program stays); without one, the current main
    // window. Picture-in-picture windows, panels, pop-ups and sheets are left alone.
    void performClose(const QAction* sender = nullptr);
    // The panic toggle.
    void showHideAction(const QAction* sender = nullptr);
    // With the entry checked: hides all windows; otherwise shows all and refreshes the status item.
    void mainWindowMenuAction(const QAction* sender);
    // Flips "statusItemHidden"; toggleStatusItemMenuItem is checked when the item is now shown.
    void toggleStatusItem(const QAction* sender = nullptr);
    // Mails and pages, opened through the current main window's workspace service; without one
    // only what comes before the opening happens (opinion stored, event tracked, action sent).
    void contactDeveloper(const QAction* sender = nullptr);
    void reportAnIssue(const QAction* sender = nullptr);    // opinion "hasSomeProblem"
    void requestAFeature(const QAction* sender = nullptr);  // opinion "hasSomeFeatureRequest"
    void askAQuestion(const QAction* sender = nullptr);     // opinion "hasSomeProblem"
    void supportPage(const QAction* sender = nullptr);      // "SUPPORT_Page", then the page
    // "RATING_UserReview_true", then "didInviteUserToRateApp" on the delegate's dispatcher, then
    // the review page.
    void rateApplication(const QAction* sender = nullptr);
    void showPreferences(const QAction* sender = nullptr);  // the general tab
    void copyAppStoreLink();
    void handleShareWithItem(const QAction* item);
    void clearData(const QAction* sender = nullptr);        // the current main window's clear-data sheet
    void showWhatsNew(const QAction* sender = nullptr);
    void showOnBoarding(const QAction* sender = nullptr);

    // Whether the entry is enabled, by its tag (MainMenuTag):
    //   openLocation        enabled; openLocationMenuItem is hidden while the current window's
    //                       picture-in-picture state is on
    //   video commands      enabled while the current window's content viewer has a video
    //   forward, back       enabled while the current window can go that way
    //   showHide            enabled; showHideMenuItem reads "Hide Lumivast Streaming" while a
    //                       main, onboarding or preferences window is visible, else "Show ...",
    //                       with "h" as its mnemonic either way
    //   any other           enabled
    // "The current window" is the coordinator's current main window, else its key
    // picture-in-picture window.
    bool validateUserInterfaceItem(const QAction& item);
    // Gives shareMenuItem a new Share submenu for the application's App Store page; nothing
    // without the entry, app properties or a page.
    void rebuildShareMenu();
    // The main menu's entries hold the delegate through this, weakly.
    std::weak_ptr<BaseAppDelegate*> menuTarget() const { return m_self; }
    // ==== end of main menu ====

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
    // Builds the main menu's Share submenu anew (rebuildShareMenu()).
    virtual void updateShareMenu();

    di::Container& container() const { return *m_container; }
    // The dependency's store, or the standard one.
    platform::UserDefaults& userDefaults() const;
    // The program's one, shared by the dock service and the status item.
    const std::shared_ptr<platform::ApplicationActivation>& applicationActivation() const { return m_applicationActivation; }

    // ==== main menu ====
    // For a delegate whose coordinator comes otherwise than by did-finish.
    void setMenuAppCoordinator(std::shared_ptr<AppCoordinator> appCoordinator) { m_appCoordinator = std::move(appCoordinator); }
    // ==== end of main menu ====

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
    std::function<bool()> m_trayAvailable;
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
    // Ticks toggleStatusItemMenuItem as the stored choice and the desktop's tray have it, and
    // says in its tooltip why it is off without a tray; returns whether there is a tray.
    bool refreshStatusItemMenuItem();

    // The services made later hold it weakly, to tell whether the delegate still exists.
    std::shared_ptr<BaseAppDelegate*> m_self = std::make_shared<BaseAppDelegate*>(this);

    // ==== main menu ====
    void openHelpURL(const std::optional<platform::Url>& url);
    void sendFeedback(const QString& opinion, const std::function<std::optional<platform::Url>(const AppProperties&)>& mailURL);
    AppStoreSharing& appStoreSharing();
    std::shared_ptr<AppStoreSharing> m_appStoreSharing;
    // ==== end of main menu ====
};

} // namespace lumivast
