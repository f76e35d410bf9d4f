/*
 * Tests how the app delegate sets up its dependency container, from creation through will-finish
 * to the first resolutions. The fixture supplies a container that logs into a vector, a temporary
 * settings file, a dispatcher and a local HTTP server, and the tests read results back from these
 * instead of from the delegate alone. A typical test seeds settings, makes the delegate, runs
 * will-finish, adds the two services that the program itself defines, and then resolves. That
 * order matters: settings seeded later could miss a service that has already read them, and
 * services that depend on the program's definitions resolve to null before those exist.
 */
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AnalyticsService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/GeolocationService.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceTestSupport.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/AppTransferService.h"
#include "LumivastStreamingAppKit/engagement/FlowHandlerService.h"
#include "LumivastStreamingAppKit/engagement/UserFeedbackService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppFactory.h"
#include "LumivastStreamingAppKit/lifecycle/SpotlightService.h"
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/UserAgentService.h"
#include "LumivastStreamingAppKit/web/WebCacheCleaner.h"
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerServiceFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesService.h"

#include "support/EventLoop.h"
#include "support/FaultyFiles.h"
#include "support/RecordingAppCoordinator.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTemporaryDir>

#include <algorithm>

using namespace lumivast;

namespace {

// Drops what it is told, so resolving services causes no analytics traffic. The fixture hands out
// one shared instance, which lets tests check by pointer that a service holds exactly this object.
class SilentAnalyticsService : public AnalyticsService {
public:
    void trackEvent(const QString&, const std::optional<AnalyticsProperties>&) override {}
    void trackScreen(const QString&, const std::optional<AnalyticsProperties>&) override {}
};

// The framework's delegate with an app coordinator of the test's: a recording one, defined on
// the coordinator's dependencies, whose factory runs are counted.
class CoordinatingAppDelegate : public BaseAppDelegate {
public:
    using BaseAppDelegate::BaseAppDelegate;

    // Raised inside the factory, so it counts constructions, not requests: it stays 0 while a
    // dependency is undefined and stays 1 however many services then ask for the coordinator.
    int coordinatorsMade = 0;

protected:
    void defineAppCoordinator(di::Scoping& scope) override
    {
        // The list of dependencies is what makes the coordinator wait: AnalyticsService comes from
        // the program, so a request made before it is defined yields null and the factory below
        // does not run.
        scope.given<PreferencesService>()
            .given<AnalyticsService>()
            .given<AppTraceService>()
            .given<ChromeService>()
            .given<PersistenceService>()
            .define<AppCoordinator>([this](const auto&...) {
                // The factory is kept in the container and points back at this delegate, so the
                // delegate has to be alive whenever AppCoordinator is made.
                ++coordinatorsMade;
                return std::make_shared<test::RecordingAppCoordinator>();
            });
    }
};

// One definition: the name the container's lines give it, and its resolution, which keeps the
// instance only when it is of the class the registration makes.
struct Registration {
    // Must match the type name in the container's log lines letter for letter, because the tests
    // build the expected line beginnings from it.
    std::string name;
    // Yields null in two cases: the container could not resolve the interface, or it returned an
    // object of another class than the expected one.
    std::function<std::shared_ptr<void>(di::Resolver&)> require;
    // True when the container makes a new instance per request; it flips both the identity check
    // and the expected log counts for the row.
    bool transient = false;
};

// Builds a row for the interface a caller asks for and the concrete class will-finish should
// supply.
template <class Interface, class Made>
Registration registration(std::string name, bool transient = false)
{
    return {std::move(name),
            [](di::Resolver& resolver) -> std::shared_ptr<void> {
                // A checked cast, so a wrong implementation shows up as null. Two resolutions of a
                // row are both converted from Made, which makes their untyped pointers comparable
                // for identity.
                return std::dynamic_pointer_cast<Made>(resolver.require<Interface>());
            },
            transient};
}

// Every definition of will-finish, in its order.
std::vector<Registration> registrations()
{
    // A definition added to will-finish is covered by the tests that walk this list once it has a
    // row here, with true as the second argument if it is transient.
    return {
        registration<FeatureFlagsService, CachingFeatureFlagsService>("FeatureFlagsService"),
        registration<PreferencesService, StoreBasedPreferencesService>("PreferencesService"),
        registration<ChromeService, BaseChromeService>("ChromeService"),
        registration<WhatsNewService, BaseWhatsNewService>("WhatsNewService"),
        registration<WebCacheCleaner, BaseWebCacheCleaner>("WebCacheCleaner", true),
        registration<AppCoordinator, test::RecordingAppCoordinator>("AppCoordinator"),
        registration<ContentSettingService, BaseContentSettingService>("ContentSettingService"),
        registration<GeolocationService, BaseGeolocationService>("GeolocationService"),
        registration<AppTraceService, BaseAppTraceService>("AppTraceService"),
        registration<UserFeedbackService, BaseUserFeedbackService>("UserFeedbackService"),
        registration<LocalFilesService, BaseLocalFilesService>("LocalFilesService"),
        registration<AppTransferService, BaseAppTransferService>("AppTransferService"),
        registration<FlowHandlerService, BaseFlowHandlerService>("FlowHandlerService"),
        registration<NavigationService, BaseNavigationService>("NavigationService"),
        registration<SiteService, BaseSiteService>("SiteService"),
        registration<SpotlightService, BaseSpotlightService>("SpotlightService"),
        registration<FavoritesSiteService, BaseFavoritesSiteService>("FavoritesSiteService"),
        registration<GlobalPreferencesService, BaseGlobalPreferencesService>("GlobalPreferencesService"),
        registration<ApplicationDockService, BaseApplicationDockService>("ApplicationDockService"),
        registration<UserAgentService, BaseUserAgentService>("UserAgentService"),
        registration<PersistenceService, RealmPersistenceService>("PersistenceService"),
        registration<FavIconDownloadService, BaseFavIconDownloadService>("FavIconDownloadService"),
        registration<WebAutocompleteService, GoogleChromeWebAutocompleteService>("WebAutocompleteService"),
        registration<HistoryFavIconProvider, BaseHistoryFaviconProvider>("HistoryFavIconProvider"),
        registration<ContentViewerService, BaseContentViewService>("ContentViewerService"),
        registration<AddressBarService, BaseAddressBarService>("AddressBarService"),
        registration<PIPWindowManagerService, BasePIPWindowManagerService>("PIPWindowManagerService"),
        registration<StatusItemService, BaseStatusItemService>("StatusItemService"),
    };
}

template <class T>
std::shared_ptr<T> as(const std::shared_ptr<void>& value)
{
    return std::static_pointer_cast<T>(value);
}

// The delegate on a fresh container, a settings file and a database in a temporary folder, and
// the flag and suggestion hosts on a local server that publishes two enabled flags.
class BaseAppDelegateTest : public testing::Test {
protected:
    BaseAppDelegateTest()
    {
        // The same body answers whatever path is asked for, so a suggestion request also receives
        // this flags object. Tests on suggestions can therefore check the request and that an
        // answer came, but not its content.
        server.setDefaultResponse(test::CannedResponse::json(200, R"({"inProductionMode": true, "otherFlag": true})"));
    }

    void TearDown() override
    {
        // Preference writes still queued reach the dispatcher before it goes.
        test::runMainQueue();
    }

    // Kept out of the fixture's constructor because creation already writes to the settings; a
    // test can seed defaults first and then call this.
    void makeDelegate()
    {
        // The settings and the dispatcher are passed as plain pointers, so the delegate does not
        // keep them alive. The alert callback fails the running test, since no scenario here
        // should end with a URL that cannot be opened.
        delegate = std::make_unique<CoordinatingAppDelegate>(
            BaseAppDelegate::Dependencies{.container = container, .userDefaults = &defaults, .dispatcher = &dispatcher,
                                          .databasePath = databasePath,
                                          .urlSession = std::make_shared<api::UrlSession>(),
                                          .urlCacheDirectory = folder.filePath("url-cache"),
                                          .showUnableToOpenAlert = [] { ADD_FAILURE() << "no alert expected"; }});
    }

    // Calls the handler directly with a hand-made notification, so the tests decide when launch
    // reaches this step. It dereferences the delegate, so makeDelegate has to come first.
    void willFinish() { delegate->applicationWillFinishLaunching({"ApplicationWillFinishLaunching", nullptr, {}}); }

    // What the program defines, and did-finish after it, before anything is resolved.
    void defineTheProgramsServices()
    {
        // Returns the fixture's own instance, not a new one, so a service's analytics pointer can
        // be compared with the member.
        container->containerScope()->define<AnalyticsService>([this](di::Resolver&) { return analytics; });
        container->containerScope()->define<AppProperties>(
            [](di::Resolver&) { return PListBasedAppProperties::make(QStringLiteral("AppProperties")); });
    }

    long linesStartingWith(const std::string& start) const
    {
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test. Callers end the text with a space or a closing bracket, so that a name
        // which merely begins another name is not counted for it.
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }

    // Members are built in this order and destroyed in reverse. The server comes first because the
    // three host variables below take its address.
    test::TestHttpServer server;
    // The host variables are in place before a test can make a delegate, so services that look up
    // their host find the local server.
    test::ScopedEnvironment staticPagesHost{"LUMIVAST_STATIC_PAGES_HOST", server.baseUrl().toUtf8()};
    test::ScopedEnvironment webHost{"LUMIVAST_WEB_HOST", server.baseUrl().toUtf8()};
    test::ScopedEnvironment suggestionHost{"LUMIVAST_SEARCH_SUGGESTION_HOST", server.baseUrl().toUtf8()};
    platform::ScopedLogSink quiet{platform::ScopedLogSink::Channel::standardOutput, [](const QString&) {}};
    // Declared before the settings and the database path, which are built from its path. It is
    // also destroyed after the settings object, and then removes the directory with what was
    // written there.
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    // Only a path at this point: the file must not appear until the persistence service is
    // resolved, which the will-finish test checks.
    QString databasePath = folder.filePath("data/default.realm");
    Dispatcher dispatcher;
    // Declared before the container, whose log callback appends to it.
    std::vector<std::string> lines;
    std::shared_ptr<di::Container> container =
        std::make_shared<di::Container>([this](const std::string& line) { lines.push_back(line); });
    std::shared_ptr<AnalyticsService> analytics = std::make_shared<SilentAnalyticsService>();
    // Last, so it is destroyed first, while the settings, dispatcher and container it was given
    // still exist. It stays null until makeDelegate runs.
    std::unique_ptr<CoordinatingAppDelegate> delegate;
};

TEST_F(BaseAppDelegateTest, creationStoresTheScrollBarChoiceAndResolvesNothing)
{
    // Seeds a different value and forces it to disk, so that finding "WhenScrolling" later, in
    // memory or in the file, can only come from creating the delegate.
    defaults.set("AppleShowScrollBars", "Always");
    ASSERT_TRUE(defaults.synchronize());
    makeDelegate();

    // At once in memory; the file follows from the store's background writer, without the
    // main thread waiting for it.
    EXPECT_EQ(defaults.string("AppleShowScrollBars"), "WhenScrolling");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // A new settings object per poll reads the file itself; asking the fixture's object would
        // only repeat the value held in memory.
        return platform::UserDefaults(defaults.filePath()).string("AppleShowScrollBars") == "WhenScrolling";
    }));
    // An empty log shows that creation asked the container for nothing, and the coordinator stays
    // null because its definition comes with will-finish.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(delegate->appCoordinator(), nullptr);
    EXPECT_FALSE(delegate->baseAppDelegateConfig());
    QAction item;
    EXPECT_TRUE(delegate->validateMenuItem(&item));
}

TEST_F(BaseAppDelegateTest, willFinishDefinesTheServicesAndMakesNone)
{
    makeDelegate();
    // Taken after creation, so the scroll bar choice is already included and a difference later
    // can only come from will-finish.
    const QVariantMap stored = defaults.storedValues();
    willFinish();

    // The container neither made nor refused anything.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(delegate->coordinatorsMade, 0);
    EXPECT_FALSE(QFile::exists(databasePath));
    EXPECT_EQ(server.requestCount(), 0);
    // No usage trace, preferences or flag cache.
    EXPECT_EQ(defaults.storedValues(), stored);
    EXPECT_EQ(delegate->appCoordinator(), nullptr);
}

TEST_F(BaseAppDelegateTest, servicesOnTheProgramsServicesResolveOnceTheseAreDefined)
{
    makeDelegate();
    willFinish();
    // Asked for while the program's services are still undefined, to show that a service not built
    // on them is available straight after will-finish.
    EXPECT_NE(container->require<ChromeService>(), nullptr);

    // AppCoordinator and AppTransferService need AnalyticsService; UserFeedbackService needs
    // AppProperties too; the others need one of these.
    const std::vector<Registration> waiting = {
        registration<AppCoordinator, test::RecordingAppCoordinator>("AppCoordinator"),
        registration<AppTransferService, BaseAppTransferService>("AppTransferService"),
        registration<UserFeedbackService, BaseUserFeedbackService>("UserFeedbackService"),
        registration<WhatsNewService, BaseWhatsNewService>("WhatsNewService"),
        registration<FlowHandlerService, BaseFlowHandlerService>("FlowHandlerService"),
        registration<StatusItemService, BaseStatusItemService>("StatusItemService"),
    };
    for (const Registration& row : waiting) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.require(*container), nullptr);
        // A minimum, not an exact count: a later row can ask again for a service that already
        // failed, as WhatsNewService does for AppCoordinator.
        EXPECT_GE(linesStartingWith("Fail to resolve " + row.name + " "), 1);
    }
    // A missing dependency stops the resolution before the factory runs, so no half-equipped
    // coordinator is made.
    EXPECT_EQ(delegate->coordinatorsMade, 0);

    // The same requests are repeated after the definitions are added, which shows that a failed
    // resolution is not remembered.
    defineTheProgramsServices();
    for (const Registration& row : waiting) {
        SCOPED_TRACE(row.name);
        EXPECT_NE(row.require(*container), nullptr);
    }
    // The first row makes the coordinator and the later rows that depend on it receive the kept
    // one, so the count stops at 1.
    EXPECT_EQ(delegate->coordinatorsMade, 1);
}

TEST_F(BaseAppDelegateTest, everyServiceIsKeptButTheWebCacheCleaner)
{
    makeDelegate();
    willFinish();
    defineTheProgramsServices();

    for (const Registration& row : registrations()) {
        SCOPED_TRACE(row.name);
        // Holding the first instance during the second request matters for the transient row: if
        // it were released, a new object could land at the same address and look like the old one.
        const std::shared_ptr<void> first = row.require(*container);
        EXPECT_NE(first, nullptr);
        if (row.transient)
            EXPECT_NE(row.require(*container), first);
        else
            EXPECT_EQ(row.require(*container), first);
    }
    // Each was made once, whoever asked first; the cleaner at each of its two resolutions.
    for (const Registration& row : registrations()) {
        // Counted in a second loop, after all rows were resolved, because a service may be made
        // early as another's dependency: WhatsNewService pulls in AppCoordinator before that row's
        // turn. ChromeService, asked for twice, must show one cached line and no transient one;
        // WebCacheCleaner must show none and two.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(linesStartingWith("Cached Instance of type [" + row.name + "] "), row.transient ? 0 : 1);
        EXPECT_EQ(linesStartingWith("Transient instance of type [" + row.name + "] "), row.transient ? 2 : 0);
    }
    // No name follows, so a failure of any type counts, including a dependency that has no row in
    // the list.
    EXPECT_EQ(linesStartingWith("Fail to resolve "), 0);
    EXPECT_EQ(linesStartingWith("No factory "), 0);
}

TEST_F(BaseAppDelegateTest, servicesHoldTheContainersInstancesOfTheirDependencies)
{
    makeDelegate();
    willFinish();
    defineTheProgramsServices();

    const auto coordinator = container->require<AppCoordinator>();
    const auto trace = container->require<AppTraceService>();
    const auto properties = container->require<AppProperties>();
    const auto site = container->require<SiteService>();
    const auto persistence = container->require<PersistenceService>();
    const auto preferences = container->require<PreferencesService>();
    const auto whatsNew = std::dynamic_pointer_cast<BaseWhatsNewService>(container->require<WhatsNewService>());
    const auto feedback = std::dynamic_pointer_cast<BaseUserFeedbackService>(container->require<UserFeedbackService>());
    const auto transfer = std::dynamic_pointer_cast<BaseAppTransferService>(container->require<AppTransferService>());
    const auto flow = std::dynamic_pointer_cast<BaseFlowHandlerService>(container->require<FlowHandlerService>());
    const auto spotlight = std::dynamic_pointer_cast<BaseSpotlightService>(container->require<SpotlightService>());
    const auto addressBar = std::dynamic_pointer_cast<BaseAddressBarService>(container->require<AddressBarService>());
    const auto pipWindows = std::dynamic_pointer_cast<BasePIPWindowManagerService>(container->require<PIPWindowManagerService>());
    // Stops the test here if a cast gave null, since the table below calls methods on these
    // pointers.
    ASSERT_TRUE(whatsNew && feedback && transfer && flow && spotlight && addressBar && pipWindows);

    // Untyped pointers let unrelated services share one table; a row compares what the service
    // holds with what the container or the fixture supplies.
    const struct {
        const char* dependency;
        std::shared_ptr<const void> held;
        std::shared_ptr<const void> defined;
    } dependencies[] = {
        {"What's New: app coordinator", whatsNew->appCoordinator(), coordinator},
        {"feedback: app trace", feedback->appTraceService(), trace},
        {"feedback: app properties", feedback->appProperties(), properties},
        {"feedback: app coordinator", feedback->appCoordinator(), coordinator},
        {"transfer: analytics", transfer->analyticsService(), analytics},
        {"flow: app trace", flow->appTraceService(), trace},
        {"flow: transfer", flow->appTransferService(), container->require<AppTransferService>()},
        {"flow: What's New", flow->whatsNewService(), container->require<WhatsNewService>()},
        {"flow: feedback", flow->userFeedbackService(), container->require<UserFeedbackService>()},
        {"flow's history store: app trace", flow->historyStore()->appTraceService(), trace},
        {"spotlight: site", spotlight->siteService(), site},
        {"address bar: persistence", addressBar->persistenceService(), persistence},
        {"address bar: site", addressBar->siteService(), site},
        {"picture-in-picture windows: preferences", pipWindows->preferencesService(), preferences},
    };
    for (const auto& row : dependencies) {
        SCOPED_TRACE(row.dependency);
        // Without this check, a missing dependency on both sides would compare equal, null to
        // null, and pass.
        EXPECT_NE(row.defined, nullptr);
        EXPECT_EQ(row.held, row.defined);
    }

    const QString bundleIdentifier = platform::Bundle::main().bundleIdentifier();
    // With an empty identifier the suffix would be a bare dash and the next check would prove
    // little. For an identifier such as "com.example.app" the expected suffix is
    // "-com.example.app".
    ASSERT_FALSE(bundleIdentifier.isEmpty());
    EXPECT_EQ(transfer->fileSuffix(), u'-' + bundleIdentifier);
    EXPECT_TRUE(transfer->isUsingCacheBuster());
    EXPECT_EQ(transfer->maxAge(), 3600.0);
    // A freshly made flow handler must be idle: no debug modes, nothing queued and nothing
    // running.
    EXPECT_TRUE(flow->debugModes().isEmpty());
    EXPECT_TRUE(flow->actionQueue().queuedActions().isEmpty());
    EXPECT_FALSE(flow->actionQueue().runningAction());
    EXPECT_EQ(whatsNew->windowController, nullptr);

    // The status item's show/hide entry reaches the container's coordinator.
    const auto statusItem = std::dynamic_pointer_cast<BaseStatusItemService>(container->require<StatusItemService>());
    ASSERT_TRUE(statusItem);
    EXPECT_NE(statusItem->statusItem(), nullptr);
    statusItem->handlePanicAction();
    // Comparing the whole list also proves that resolving the services above made no call on the
    // coordinator. The unchecked cast holds because this delegate's factory makes the recording
    // class.
    EXPECT_EQ(std::static_pointer_cast<test::RecordingAppCoordinator>(coordinator)->calls, QStringList{"showAllWindows"});
}

// The window never waits for the channel database, however slow the disk: its service is made
// at once, and the channels come when read.
TEST_F(BaseAppDelegateTest, theChannelDatabaseNeverHoldsTheMainThread)
{
    {
        // The inner scope ends this service before the faults are switched on, so only the service
        // resolved from the container meets the slow disk.
        RealmPersistenceService stored(databasePath);
        stored.add({"kept", *platform::Url::fromString("https://kept.example/"), std::nullopt});
        // Waits for the write to complete; otherwise the later wait for one channel could be
        // looking at a database that lacks it.
        ASSERT_TRUE(stored.waitUntilStored(std::chrono::seconds(10)));
    }
    // The path prefix is the database's own directory. The settings file lies one level up and
    // does not share it.
    test::FaultyFiles faults(QFileInfo(databasePath).absolutePath() + "/");
    faults.set(test::FaultyFiles::Fault::slowReads);
    makeDelegate();
    willFinish();
    defineTheProgramsServices();

    QElapsedTimer clock;
    // Only the resolution is timed, in milliseconds; the delegate's setup above is left out of the
    // limit.
    clock.start();
    const std::shared_ptr<PersistenceService> persistence = container->require<PersistenceService>();
    EXPECT_LT(clock.elapsed(), 100) << "the main thread waited for the disk";
    ASSERT_TRUE(persistence);
    // Attached before the main queue is run, so a change delivered through the queue during the
    // wait below is recorded.
    persistence_test::Recorder<QList<Channel>> sent(persistence->persistenceServiceChannelChange());
    // The list may be read at any time and simply lacks the channels until the read has finished,
    // hence the polling. The explicit limit leaves room for the slowed reads.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return persistence->getChannels().size() == 1; }, 20000));
    EXPECT_FALSE(sent.values.isEmpty()) << "the window hears of the channels when they come";
}

TEST_F(BaseAppDelegateTest, servicesKeepTheirStateInTheDelegatesStoresAndHosts)
{
    // All three settings are seeded before the delegate exists, so they stand for what an earlier
    // run left behind.
    defaults.set("favoriteSites", QStringList{"https://favourite.example/"});
    defaults.set("folderBookmarks", QVariantList{QVariantMap{{"data", QByteArray("grant")}, {"attributes", QVariantMap{}}}});
    // Built through Navigation's own dictionary form, so the selection read back later can be
    // compared in that same form.
    const QVariantMap selected = Navigation::site(*platform::Url::fromString("https://selected.example/")).dictionary();
    defaults.set("selectedNavigation", selected);
    makeDelegate();
    willFinish();
    defineTheProgramsServices();

    // The launch bookkeeping, the history store's counters and the preferences go to these
    // settings and through this dispatcher.
    const auto trace = container->require<AppTraceService>();
    // Resolving the trace is enough to write this entry; will-finish alone leaves the settings
    // untouched.
    EXPECT_TRUE(defaults.dictionary("historyState"));
    // The flow handler brings the history store that takes the action dispatched next, so it has
    // to be made first. The count is then read without running the main queue.
    ASSERT_NE(container->require<FlowHandlerService>(), nullptr);
    dispatcher.dispatch({"incrementPip", {}});
    EXPECT_EQ(trace->pipCount(), 1);
    container->require<PreferencesService>()->update({{"hideDockIcon", true}});
    // The preference reaches the settings only as the main queue runs, so this polls; the empty
    // map covers the time before the entry exists.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return defaults.dictionary("preferences").value_or(QVariantMap()).contains("hideDockIcon"); }));

    // The selection of an earlier run, the granted folders and the favourites, read from them.
    const std::optional<Navigation> selection = container->require<SiteService>()->selectedNavigation();
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->dictionary(), selected);
    const auto localFiles = std::dynamic_pointer_cast<BaseLocalFilesService>(container->require<LocalFilesService>());
    ASSERT_TRUE(localFiles);
    // An assertion, because the next line indexes the first folder.
    ASSERT_EQ(localFiles->bookmarkedFolders().size(), 1);
    EXPECT_EQ(localFiles->bookmarkedFolders()[0]->data, "grant");
    ASSERT_NE(container->require<FavoritesSiteService>(), nullptr);
    // The program's database never holds the window: its lists come once read.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return container->require<PersistenceService>()->getChannels().size() == 1; }));
    EXPECT_TRUE(QFile::exists(databasePath));

    // Suggestions ask the host of the setting, in a session of their own.
    const auto suggestions =
        std::dynamic_pointer_cast<GoogleChromeWebAutocompleteService>(container->require<WebAutocompleteService>());
    ASSERT_TRUE(suggestions);
    // The "%@" stands where the typed text goes: "star" must reach the server as
    // "client=chrome&q=star", which is checked below.
    EXPECT_EQ(suggestions->urlFormat(), server.baseUrl() + "/complete/search?client=chrome&q=%@");
    EXPECT_NE(suggestions->urlSession(), nullptr);
    EXPECT_NE(suggestions->urlSession(), api::UrlSession::shared());
    bool answered = false;
    suggestions->autocomplete("star", [&](const WebAutocompleteResult&) { answered = true; });
    // The callback writes to a local variable, so the test waits here for it to run while that
    // variable is still in scope.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return answered; }));
    bool askedForSuggestions = false;
    // Looks through all requests instead of the last one, because the flags are fetched from the
    // same server.
    for (const test::RecordedRequest& request : server.requests())
        askedForSuggestions = askedForSuggestions || (request.path == "/complete/search" && request.rawQuery == "client=chrome&q=star");
    EXPECT_TRUE(askedForSuggestions);

    // Of the published flags only "inProductionMode" is latched.
    const auto flags = container->require<FeatureFlagsService>();
    // The flags arrive after the service is made, so the first one is polled for; the second came
    // in the same response and can be checked at once.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return flags->isEnabled("inProductionMode"); }));
    EXPECT_TRUE(flags->isEnabled("otherFlag"));
    // Compares the complete key list: "otherFlag" is enabled for this run yet must not be written
    // to the cache.
    EXPECT_EQ(defaults.dictionary("FeatureFlagsCache").value_or(QVariantMap()).keys(), QStringList{"inProductionMode"});
}

// The framework's own delegate, with the step the status item's mails go through reachable.
class FrameworkAppDelegate : public BaseAppDelegate {
public:
    using BaseAppDelegate::BaseAppDelegate;
    using BaseAppDelegate::openStatusItemURL;
};

// Records the URLs it is told to open, without handing them to the system, and reports success for
// them.
class RecordingWorkspace : public WorkspaceService {
public:
    bool open(const platform::Url& url) override
    {
        opened << url.absoluteString();
        return true;
    }
    // Still calls its completion, so a caller waiting for the result gets one; nothing is recorded
    // for this path.
    void openAppURL(const std::optional<platform::Url>&, bool, Completion completion) override { completion(OpenAppResult::fail); }
    QStringList opened;
};

TEST_F(BaseAppDelegateTest, withoutOverrideTheAppCoordinatorIsTheFrameworksOnTheContainersServices)
{
    // Built here instead of through makeDelegate, which creates the subclass that replaces the
    // coordinator. It gets the same container, settings and dispatcher, so the fixture's helpers
    // still apply, while the fixture's own delegate stays null.
    FrameworkAppDelegate framework(BaseAppDelegate::Dependencies{
        .container = container,
        .userDefaults = &defaults,
        .dispatcher = &dispatcher,
        .databasePath = databasePath,
        .urlSession = std::make_shared<api::UrlSession>(),
        .urlCacheDirectory = folder.filePath("url-cache"),
        .showUnableToOpenAlert = [] { ADD_FAILURE() << "no alert expected"; }});
    framework.applicationWillFinishLaunching({"ApplicationWillFinishLaunching", nullptr, {}});
    defineTheProgramsServices();

    // The checked cast gives null if the container supplied another coordinator class.
    const auto coordinator = std::dynamic_pointer_cast<LumivastStreamingAppCoordinator>(container->require<AppCoordinator>());
    ASSERT_TRUE(coordinator);
    EXPECT_EQ(container->require<AppCoordinator>(), coordinator);
    const auto factory = std::dynamic_pointer_cast<LumivastStreamingAppFactory>(coordinator->appCoordinatorFactory());
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->analyticsService(), analytics);
    // The environment must carry the very container and settings given to the delegate, because
    // what the factory builds later takes its services from them.
    EXPECT_EQ(factory->environment().resolver, container);
    EXPECT_EQ(factory->environment().userDefaults, &defaults);
    EXPECT_EQ(factory->preferencesService(), container->require<PreferencesService>());
    EXPECT_EQ(factory->appTraceService(), container->require<AppTraceService>());
    EXPECT_EQ(factory->persistenceService(), container->require<PersistenceService>());
    EXPECT_TRUE(coordinator->childCoordinators().isEmpty());

    // Its "incrementPip" goes through the delegate's dispatcher to the usage trace.
    ASSERT_NE(container->require<FlowHandlerService>(), nullptr);
    // The window coordinator is a temporary that lives until the end of this statement, long
    // enough for the call. Reporting a picture-in-picture state is what should send the action.
    coordinator->appWindowCoordinatorDidChangePIPState(
        *coordinator->makeAppWindowControllerCoordinator(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow),
        PIPState::off());
    EXPECT_TRUE(test::runMainQueueUntil([&] { return container->require<AppTraceService>()->pipCount() == 1; }));

    // A status item's mail opens through the workspace service of the window it names.
    auto services = std::make_shared<LVAppWindowControllerServiceFactory>(coordinator, factory->preferencesService(), container,
                                                                          &defaults);
    // Given to the window below through its environment, so an opened address shows up here only
    // if the delegate goes through that window.
    auto workspace = std::make_shared<RecordingWorkspace>();
    auto window = std::make_shared<AppWindowControllerCoordinator>(std::make_shared<LVAppWindowControllerFactory>(
        services, AppWindowControllerContentContext::newWindow(), WindowMode::newWindow,
        AppWindowControllerFactoryEnvironment{container, [workspace](auto) { return workspace; }, {}}));
    // Called directly through the subclass that exposes it, so no status item has to be clicked.
    framework.openStatusItemURL(*window, *platform::Url::fromString("mailto:feedback@lumivast.test"));
    EXPECT_EQ(workspace->opened, QStringList{"mailto:feedback@lumivast.test"});
}

} // namespace
