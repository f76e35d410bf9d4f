/*
 * Checks what the static tracking functions of Wireframe send to two recorders: the analytics
 * service resolved from the main container, and the shared AnalyticsHelper client. Recording
 * doubles keep each call, and the tests compare names, metadata and order. The container
 * definitions are made once and read global pointers, so a test swaps a service by changing a
 * pointer. App trace data is built from a temporary defaults file, and the client is process-wide
 * state that is installed before a test and removed after it.
 */
#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <gtest/gtest.h>

#include <QSysInfo>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using namespace lumivast;

namespace {

// One call to the service. The kind tells events from screens, and the optional keeps "no
// metadata" apart from an empty map.
struct TrackedCall {
    QString kind;
    QString name;
    std::optional<AnalyticsProperties> properties;
};

// Stores both sorts of call in one list, so the order between events and screens is kept as well.
struct RecordingAnalyticsService : AnalyticsService {
    std::vector<TrackedCall> calls;
    void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties) override
    {
        calls.push_back({"event", name, properties});
    }
    void trackScreen(const QString& name, const std::optional<AnalyticsProperties>& properties) override
    {
        calls.push_back({"screen", name, properties});
    }
};

struct RecordedEvent {
    QString category;
    QString action;
    QString label;
    qint64 value;
    // The defaulted comparison lets a test match a whole list of events in one expectation.
    bool operator==(const RecordedEvent&) const = default;
};

// Stands in for the client and keeps what it is given; reporting and closing do nothing, as no
// test here depends on them.
struct RecordingAnalyticsHelper : AnalyticsHelper {
    QStringList screens;
    std::vector<RecordedEvent> events;
    void recordScreenWithName(const QString& name) override { screens << name; }
    void recordCachedEventWithCategory(const QString& category, const QString& action, const QString& label,
                                       qint64 value) override
    {
        events.push_back({category, action, label, value});
    }
    void beginPeriodicReportingWithAccount(const QString&, const QString&, const QString&) override {}
    void handleApplicationWillClose() override {}
};

struct FixedVersions : AppVersionsProvider {
    // Must stay equal to the "prevVersion" that installTrace saves, or the trace would see an
    // update instead of the same build.
    QString version() const override { return "121"; }
    QString shortVersion() const override { return "4.6"; }
};

// The services Wireframe resolves, swapped per test behind definitions made once.
std::shared_ptr<AnalyticsService> currentAnalytics;
// Stays null unless a test calls installTrace or sets it, so by default the container has no app
// trace to hand out.
std::shared_ptr<AppTraceService> currentTrace;

class WireframeTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The lambda reads the global at each resolve, and the transient scope keeps no earlier
        // instance, so a pointer changed in SetUp or in a test takes effect at the next lookup.
        mainContainer().transientScope()->define<AnalyticsService>([](di::Resolver&) { return currentAnalytics; });
        mainContainer().transientScope()->define<AppTraceService>([](di::Resolver&) { return currentTrace; });
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
        currentAnalytics = analytics;
        // Installs a client up front, so tracking in a test doesn't go looking for a standard one.
        AnalyticsHelper::setSharedInstance(helper);
    }

    void TearDown() override
    {
        // These globals outlive the fixture. Clearing them here drops the services before the
        // defaults and the folder they were built on are destroyed.
        currentAnalytics.reset();
        currentTrace.reset();
        AnalyticsHelper::setSharedInstance(nullptr);
    }

    // An app trace of the running build, first installed and installed the given days ago.
    void installTrace(qint64 firstInstallDaysAgo, std::optional<qint64> installDaysAgo)
    {
        // One reading of the clock serves both dates, so they can't drift apart.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The extra 60 seconds put the date safely past a full day count: 10 days become 864,060
        // seconds, which still counts as 10 whole days.
        QVariantMap state{{"prevVersion", "121"},
                          {"firstInstallDate", EstimatedDate::on(now.addSecs(-firstInstallDaysAgo * 86'400 - 60)).dictionary()}};
        // Without a value the key is left out altogether, which differs from storing an empty
        // date.
        if (installDaysAgo)
            state.insert("installDate", now.addSecs(-*installDaysAgo * 86'400 - 60));
        // The state has to be saved before the service is built, since the service works from
        // these defaults.
        defaults->set("historyState", state);
        currentTrace = std::make_shared<BaseAppTraceService>(*defaults, std::make_shared<FixedVersions>());
    }

    // Declared before the defaults and so destroyed after them: the folder is still there while
    // the defaults object goes away.
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::shared_ptr<RecordingAnalyticsService> analytics = std::make_shared<RecordingAnalyticsService>();
    std::shared_ptr<RecordingAnalyticsHelper> helper = std::make_shared<RecordingAnalyticsHelper>();
};

TEST_F(WireframeTest, fixedEventsReachBothRecorders)
{
    const struct {
        const char* name;
        // A plain function pointer takes both the static functions and the lambdas without
        // captures that fix an argument.
        void (*track)();
        QString eventName;
        std::optional<AnalyticsProperties> metadata;
    } cases[] = {
        {"do you like", &Wireframe::trackRatingDoYouLikePrompt, "RATING_DoYouLikePrompt", std::nullopt},
        {"sorry", &Wireframe::trackRatingSorryYouDontLikePrompt, "RATING_SorryYouDontLikePrompt", std::nullopt},
        {"rate prompt", &Wireframe::trackRatingRateOnAppStorePrompt, "RATING_RateOnAppStorePrompt", std::nullopt},
        {"feedback yes", [] { Wireframe::trackRatingUserFeedback(true); }, "RATING_UserFeedback_true", std::nullopt},
        {"feedback no", [] { Wireframe::trackRatingUserFeedback(false); }, "RATING_UserFeedback_false", std::nullopt},
        {"review rate", [] { Wireframe::trackRatingUserReview(RatingPromptResponse::rate()); }, "RATING_UserReview_true",
         std::nullopt},
        {"review not now", [] { Wireframe::trackRatingUserReview(RatingPromptResponse::notNow()); },
         "RATING_UserReview_false", AnalyticsProperties{{"response", "notNow"}}},
        {"review never", [] { Wireframe::trackRatingUserReview(RatingPromptResponse::never()); },
         "RATING_UserReview_false", AnalyticsProperties{{"response", "never"}}},
        {"enter pip", &Wireframe::trackEnterPip, "PIP_enter", std::nullopt},
        {"support", &Wireframe::trackSupportPage, "SUPPORT_Page", std::nullopt},
        {"trailer", &Wireframe::trackPlayTrailer, "TRAILER_play", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both recorders are emptied for each case, so the exact checks below see one call and not
        // the sum of earlier ones.
        analytics->calls.clear();
        helper->events.clear();
        c.track();
        ASSERT_EQ(analytics->calls.size(), 1u) << c.name;
        EXPECT_EQ(analytics->calls[0].kind, "event") << c.name;
        EXPECT_EQ(analytics->calls[0].name, c.eventName) << c.name;
        EXPECT_EQ(analytics->calls[0].properties, c.metadata) << c.name;
        // The client gets no metadata. The event name serves as action and label, under category
        // "ux" with value 1.
        EXPECT_EQ(helper->events, (std::vector<RecordedEvent>{{"ux", c.eventName, c.eventName, 1}})) << c.name;
    }
}

TEST_F(WireframeTest, someOccurrencesTrackNothing)
{
    // The unary plus turns each lambda into a function pointer; without it the list would hold
    // five different types and have no common element type.
    for (auto track : {+[] { Wireframe::trackAppInBackground(); }, +[] { Wireframe::trackExitPip(); },
                       +[] { Wireframe::trackRatingUserReview(RatingPromptResponse::unknown()); },
                       +[] { Wireframe::trackRatingUserReview(RatingPromptResponse::dialogResponse(true)); },
                       +[] { Wireframe::trackRatingUserReview(RatingPromptResponse::feedback(false)); }})
        track();
    EXPECT_TRUE(analytics->calls.empty());
    EXPECT_TRUE(helper->events.empty());
}

TEST_F(WireframeTest, foregroundAndWhatsNewCarryTheBaseMetadata)
{
    installTrace(10, 3);
    Wireframe::trackAppInForeground();
    Wireframe::trackWhatsNewScreen();

    // The breadcrumb is present but empty when the caller gives none, and the day counts are whole
    // numbers written as text.
    const AnalyticsProperties expected{
        {"isFirstInstall", "1"},   {"daysSinceFirstInstall", "10"}, {"daysSinceCurrentVersionInstall", "3"},
        {"breadcrumb", ""},        {"osVersion", QSysInfo::prettyProductName()},
    };
    ASSERT_EQ(analytics->calls.size(), 2u);
    EXPECT_EQ(analytics->calls[0].name, "APP_foreground");
    EXPECT_EQ(analytics->calls[0].properties, expected);
    EXPECT_EQ(analytics->calls[1].name, "WHATSNEW_Screen");
    EXPECT_EQ(analytics->calls[1].properties, expected);
    EXPECT_EQ(helper->events, (std::vector<RecordedEvent>{{"ux", "APP_foreground", "APP_foreground", 1},
                                                          {"ux", "WHATSNEW_Screen", "WHATSNEW_Screen", 1}}));
}

TEST_F(WireframeTest, baseMetadataAfterAnUpdateWithoutInstallDate)
{
    // An update to a new build: the trace is no longer a first install.
    defaults->set("historyState", QVariantMap{{"prevVersion", "120"}});
    // The service is built while the saved version is 120 and the running one is 121, which is
    // what marks an update.
    currentTrace = std::make_shared<BaseAppTraceService>(*defaults, std::make_shared<FixedVersions>());
    // Replaces the state with one that holds neither date, so both day counts below are expected
    // to be "0" and not absent.
    defaults->set("historyState", QVariantMap{{"prevVersion", "121"}});

    const std::optional<AnalyticsProperties> metadata = Wireframe::baseMetadatas(QString("menu"));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->value("isFirstInstall"), "0");
    EXPECT_EQ(metadata->value("daysSinceFirstInstall"), "0");
    EXPECT_EQ(metadata->value("daysSinceCurrentVersionInstall"), "0");
    EXPECT_EQ(metadata->value("breadcrumb"), "menu");
}

TEST_F(WireframeTest, withoutAnalyticsServiceOnlyTheClientRecords)
{
    // Empties only the global. The fixture still holds the recorder, so the test can check that
    // nothing reached it.
    currentAnalytics.reset();
    installTrace(10, 3);
    QStringList lines;
    {
        // The sink lasts for this block alone and collects the container's messages for the count
        // below.
        platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::systemLog,
                                     [&lines](const QString& line) { lines << line; });
        Wireframe::trackAppInForeground();
        // No service means no metadata at all, although an app trace is installed and could supply
        // the dates.
        EXPECT_FALSE(Wireframe::baseMetadatas());
    }
    EXPECT_TRUE(analytics->calls.empty());
    EXPECT_EQ(helper->events, (std::vector<RecordedEvent>{{"ux", "APP_foreground", "APP_foreground", 1}}));
    // The container says once per lookup why nothing resolved: metadata, event, metadata.
    EXPECT_EQ(lines.filter("AnalyticsService").size(), 3);
}

TEST_F(WireframeTest, genericOperationsPassCategoryAndMetadataApart)
{
    Wireframe::trackEvent("UI", "POPUP_shown", AnalyticsProperties{{"id", "7"}});
    Wireframe::trackScreen("watch-list", AnalyticsProperties{{"from", "menu"}});

    ASSERT_EQ(analytics->calls.size(), 2u);
    EXPECT_EQ(analytics->calls[0].kind, "event");
    EXPECT_EQ(analytics->calls[0].name, "POPUP_shown");
    EXPECT_EQ(analytics->calls[0].properties, (AnalyticsProperties{{"id", "7"}}));
    EXPECT_EQ(analytics->calls[1].kind, "screen");
    EXPECT_EQ(analytics->calls[1].name, "watch-list");
    EXPECT_EQ(analytics->calls[1].properties, (AnalyticsProperties{{"from", "menu"}}));
    // The category reaches the client but not the service, and the metadata the service but not
    // the client.
    EXPECT_EQ(helper->events, (std::vector<RecordedEvent>{{"UI", "POPUP_shown", "POPUP_shown", 1}}));
    EXPECT_EQ(helper->screens, QStringList{"watch-list"});
}

// Events tracked before anything installs a client reach the standard one, made once even
// when the first uses race; with no standard maker there is no client, and tracking is harmless.
TEST_F(WireframeTest, withoutAnInstalledClientTheStandardOneIsMadeOnceAndRecords)
{
    // The maker goes first; clearing the instance while a maker is set would let the next use
    // build a client.
    AnalyticsHelper::setStandardMaker(nullptr);
    AnalyticsHelper::setSharedInstance(nullptr);
    EXPECT_FALSE(AnalyticsHelper::sharedInstance());
    // Reaches the service even without a client, which is why the service has two calls at the end
    // of the test.
    Wireframe::trackEnterPip();

    // Atomic because the maker could run on several threads at once if the guard under test
    // failed.
    std::atomic<int> made = 0;
    AnalyticsHelper::setStandardMaker([&made]() -> std::shared_ptr<AnalyticsHelper> {
        ++made;
        return std::make_shared<RecordingAnalyticsHelper>();
    });
    std::vector<std::shared_ptr<AnalyticsHelper>> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes its own element and the vector is never resized, so the slots need no
    // lock.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = AnalyticsHelper::sharedInstance(); });
    // Joining makes the threads' writes visible here before the slots are compared.
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(seen.front());
    for (const auto& instance : seen)
        EXPECT_EQ(instance, seen.front());
    EXPECT_EQ(AnalyticsHelper::sharedInstance(), seen.front());
    EXPECT_EQ(made, 1);

    Wireframe::trackEnterPip();
    ASSERT_EQ(analytics->calls.size(), 2u);
    EXPECT_EQ(analytics->calls[1].name, "PIP_enter");
    const auto standard = std::dynamic_pointer_cast<RecordingAnalyticsHelper>(seen.front());
    ASSERT_TRUE(standard);
    // One event and not two: the first trackEnterPip came before this client existed and isn't
    // replayed.
    EXPECT_EQ(standard->events, (std::vector<RecordedEvent>{{"ux", "PIP_enter", "PIP_enter", 1}}));
    // The maker refers to a local counter, so it is removed before that counter goes out of scope.
    AnalyticsHelper::setStandardMaker(nullptr);
}

} // namespace
