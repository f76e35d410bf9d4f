/*
 * Runs the analytics helper against a local HTTP server and checks which hits leave, in what order
 * and form, and what stays behind. Recorded screens and events go into user defaults first; a
 * report takes them out, posts one request per hit and counts failures under "analyticsSendErrors"
 * for a later report. A report starts through beginPeriodicReportingWithAccount,
 * createAndSendReport or the timer, and the tests then read the bodies the server recorded.
 * Answers and timers need the event loop, so the tests wait by running it. Opening the defaults
 * file again stands for the next run of the program.
 */
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/engagement/BaseAnalyticsHelper.h"
#include "LumivastStreamingAppKit/engagement/ProductionNetworkHandler.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "LumivastAPIKit/UrlSession.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <functional>

using namespace lumivast;
using namespace std::chrono_literals;

namespace {

const QString kAccount = "UA-1234567-01";

// Lets queued main-queue work and timer ticks run for a while.
void spin(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Tests the condition before running the loop, so one that already holds returns at once without
// giving queued work a turn. Between checks it runs the event loop for 5 ms at a time, as sleeping
// would hold up the very work it waits for. Gives false once the limit has passed.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > milliseconds)
            return false;
        spin(5);
    }
    return true;
}

// Keeps the order in which the server recorded the requests, which the tests compare as the order
// of sending.
QList<QByteArray> bodies(const test::TestHttpServer& server)
{
    QList<QByteArray> result;
    for (const test::RecordedRequest& request : server.requests())
        result << request.body;
    return result;
}

// The part that event hits have in common. The tail holds the ec, ea, el and ev fields and has to
// be percent-encoded by the caller. Page views carry no an field, so the tests write their
// expected bodies out.
QByteArray eventBody(const QString& client, const QString& tail)
{
    return ("v=1&tid=" + kAccount + "&cid=" + client + "&an=Lumivast%20Streaming&t=event&" + tail).toUtf8();
}

class BaseAnalyticsHelperTest : public testing::Test {
protected:
    // The default answer is an empty 200, so a hit counts as delivered unless a test sets another
    // answer.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        openDefaults();
        server.setDefaultResponse({200, {}, {}});
    }

    // The shared instance is global and would keep a helper alive past the defaults it was built
    // on.
    void TearDown() override { AnalyticsHelper::setSharedInstance(nullptr); }

    // The new store is built before the assignment drops the old one. Tests that play a restart
    // therefore reset the pointer first, so that the old store is gone before the file is read.
    void openDefaults() { defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist")); }

    // With an interval of an hour the timer does not fire during a test, which leaves the reports
    // the test itself starts. The account stays unset here, so the one passed in begin counts.
    BaseAnalyticsHelper::Settings settings(std::chrono::milliseconds interval = 1h)
    {
        BaseAnalyticsHelper::Settings result;
        result.endpoint = server.url("/collect");
        result.reportInterval = interval;
        result.session = session;
        return result;
    }

    std::shared_ptr<BaseAnalyticsHelper> makeHelper(std::chrono::milliseconds interval = 1h)
    {
        return std::make_shared<BaseAnalyticsHelper>(*defaults, settings(interval));
    }

    // The first report starts right away and does not wait for the interval, which is why a helper
    // with an hour's interval still sends.
    void begin(BaseAnalyticsHelper& helper) { helper.beginPeriodicReportingWithAccount(kAccount, "Lumivast Streaming", "4.6"); }

    // This also holds before a report has started, so it says something only after begin or
    // createAndSendReport.
    static bool finished(const BaseAnalyticsHelper& helper)
    {
        return waitUntil([&] { return !helper.reportInProgress(); });
    }

    // Empty until the helper has stored an identifier, so the tests build their expected bodies
    // after a report has run.
    QString client() const { return defaults->string("analyticsMachineIdentifier").value_or(QString()); }

    // The defaults file lies in this folder, so the store is declared after it and closed before
    // the folder is deleted.
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults;
    test::TestHttpServer server;
    std::shared_ptr<api::UrlSession> session = api::UrlSession::ephemeral();
    // Every built hit is logged; keep the test output readable.
    platform::ScopedLogSink quiet{platform::ScopedLogSink::Channel::systemLog, [](const QString&) {}};
};

// Nothing is lost by recording before reporting begins: both hits wait in the defaults. The page
// view goes first, and once they are sent the entries are removed altogether rather than left as
// empty lists.
TEST_F(BaseAnalyticsHelperTest, firstReportSendsWhatWasRecordedBeforeWithExactBodiesAndHeaders)
{
    const auto helper = makeHelper();
    helper->recordScreenWithName("Home Screen");
    helper->recordCachedEventWithCategory("ux", "WHATSNEW_Screen", "WHATSNEW_Screen", 1);

    begin(*helper);
    // The server sees a request before the helper has handled its answer, so arrival alone is not
    // enough: the checks on the defaults need the finished report.
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(finished(*helper));

    const QList<test::RecordedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].body, "v=1&tid=UA-1234567-01&cid=" + client().toUtf8() + "&t=pageview&dp=Home%20Screen");
    EXPECT_EQ(requests[1].body, eventBody(client(), "ec=ux&ea=WHATSNEW_Screen&el=WHATSNEW_Screen&ev=1"));
    // Asked of the handler rather than written out, so the test checks that this header is sent
    // and not its wording.
    const QByteArray userAgent = ProductionNetworkHandler(server.url("/collect")).platformHeaderString().toUtf8();
    for (const test::RecordedRequest& request : requests) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/collect");
        EXPECT_EQ(request.header("content-type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("user-agent"), userAgent);
    }
    EXPECT_FALSE(defaults->contains("analyticsScreens"));
    EXPECT_FALSE(defaults->contains("analyticsEvents"));
    EXPECT_FALSE(defaults->contains("analyticsSendErrors"));
}

TEST_F(BaseAnalyticsHelperTest, reportWithNothingStoredSendsNothing)
{
    const auto helper = makeHelper();
    begin(*helper);
    ASSERT_TRUE(finished(*helper));
    // The wait above returns at once if no report is running, so a hit sent by mistake gets 50 ms
    // to arrive before the count is read.
    spin(50);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_FALSE(defaults->contains("analyticsSendErrors"));
    EXPECT_TRUE(helper->allowReporting());
}

TEST_F(BaseAnalyticsHelperTest, timerSendsWhatIsRecordedLaterAndStopsAfterClose)
{
    // Short enough for the timer to tick within the test. The first report finds nothing, so the
    // event recorded below has to leave on a later tick.
    const auto helper = makeHelper(50ms);
    begin(*helper);
    ASSERT_TRUE(finished(*helper));

    helper->recordCachedEventWithCategory("ux", "PIP_enter", "PIP_enter", 1);
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_EQ(bodies(server), QList<QByteArray>{eventBody(client(), "ec=ux&ea=PIP_enter&el=PIP_enter&ev=1")});

    helper->handleApplicationWillClose();
    helper->recordCachedEventWithCategory("ux", "after close", "after close", 1);
    // Five intervals of 50 ms, in which a timer still running would have sent the event.
    spin(250);
    EXPECT_EQ(server.requestCount(), 1);
    // Kept for the next run rather than lost.
    EXPECT_EQ(helper->recordedEvents().size(), 2u);
}

TEST_F(BaseAnalyticsHelperTest, failedHitsAreCountedThenReportedAsAnEventAndCleared)
{
    // A closed connection is what makes a hit fail here; the two events with the action "broken"
    // get one.
    server.setHandler([](const test::RecordedRequest& request) {
        test::CannedResponse response{200, {}, {}};
        response.closeConnection = request.body.contains("ea=broken");
        return response;
    });
    const auto helper = makeHelper();
    helper->recordCachedEventWithCategory("ux", "broken", "one", 1);
    helper->recordCachedEventWithCategory("ux", "fine", "fine", 1);
    helper->recordCachedEventWithCategory("ux", "broken", "two", 1);

    begin(*helper);
    ASSERT_TRUE(finished(*helper));
    // The second broken event comes last, so a count of 2 also shows that a failed hit does not
    // end the report.
    EXPECT_EQ(defaults->integer("analyticsSendErrors"), 2);
    EXPECT_EQ(helper->getErrorCount(), 2u);
    // Failed hits are not kept for another try.
    EXPECT_TRUE(helper->recordedEvents().empty());

    const int before = server.requestCount();
    // The timer is an hour away, so the test asks for the second report itself. Its single hit
    // carries the count as the value 2, and its label goes out as (null) because the event has
    // none.
    helper->createAndSendReport();
    ASSERT_TRUE(finished(*helper));
    const QList<QByteArray> sent = bodies(server).mid(before);
    EXPECT_EQ(sent, QList<QByteArray>{eventBody(client(), "ec=Error&ea=Analytics%20Send%20Failure&el=(null)&ev=2")});
    EXPECT_FALSE(defaults->contains("analyticsSendErrors"));
}

// A delivered failure event has reported the stored count: only failures since then remain.
// An undelivered one leaves the stored count to be reported again.
TEST_F(BaseAnalyticsHelperTest, storedFailureCountAfterAReportWithFailures)
{
    // Each case starts from a stored count of 2 and adds one failing hit. If the failure event is
    // delivered, the 2 are settled and the new failure leaves 1. If it is lost, the result is 2 +
    // 1 = 3, so the lost failure event itself adds nothing to the count.
    const struct {
        const char* name;
        bool failureEventDelivered;
        qint64 expected;
    } cases[] = {
        {"failure event delivered", true, 1},
        {"failure event lost", false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, since the case before leaves its own result in the same store.
        defaults->set("analyticsSendErrors", 2);
        server.setHandler([&c](const test::RecordedRequest& request) {
            test::CannedResponse response{200, {}, {}};
            response.closeConnection =
                request.body.contains("ea=broken") || (!c.failureEventDelivered && request.body.contains("ec=Error"));
            return response;
        });
        const auto helper = makeHelper();
        helper->recordCachedEventWithCategory("ux", "broken", "broken", 1);
        begin(*helper);
        ASSERT_TRUE(finished(*helper));
        EXPECT_EQ(defaults->integer("analyticsSendErrors"), c.expected);
    }
}

// Recording writes to the defaults, so hits outlive a helper that is destroyed without being
// closed. The next helper lists them, and its first report sends them.
TEST_F(BaseAnalyticsHelperTest, unsentHitsSurviveARestartOnTheSameFile)
{
    {
        const auto helper = makeHelper();
        begin(*helper);
        ASSERT_TRUE(finished(*helper));
        // Between two reports, and the program ends without any closing step.
        helper->recordScreenWithName("Settings");
        helper->recordCachedEventWithCategory("UI", "showPopupMessage", "showPopupMessage", 1);
    }
    // Dropping the old store before opening the file again makes the next helper start from what
    // is on disk.
    defaults.reset();
    openDefaults();

    const auto helper = makeHelper();
    EXPECT_EQ(helper->recordedScreens(), QStringList{"Settings"});
    ASSERT_EQ(helper->recordedEvents().size(), 1u);
    EXPECT_EQ(helper->recordedEvents().front(), (AnalyticsEvent{"UI", "showPopupMessage", "showPopupMessage", 1}));

    begin(*helper);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_TRUE(finished(*helper));
    EXPECT_EQ(bodies(server),
              (QList<QByteArray>{"v=1&tid=UA-1234567-01&cid=" + client().toUtf8() + "&t=pageview&dp=Settings",
                                 eventBody(client(), "ec=UI&ea=showPopupMessage&el=showPopupMessage&ev=1")}));
}

// Closing records an event with the launch time as its label and the length of the run in seconds
// as its value, writes it out and turns reporting off. The event is not sent in this run but by
// the first report of the next.
TEST_F(BaseAnalyticsHelperTest, closeRecordsTheRunAndWritesItToDiskForTheNextRun)
{
    QDateTime launch;
    {
        const auto helper = makeHelper();
        launch = helper->launchDate();
        begin(*helper);
        ASSERT_TRUE(finished(*helper));
        helper->handleApplicationWillClose();
        EXPECT_FALSE(helper->allowReporting());

        // On disk already, while this store is still open.
        platform::UserDefaults onDisk(folder.filePath("defaults.plist"));
        const QVariantList events = onDisk.list("analyticsEvents").value_or(QVariantList());
        ASSERT_EQ(events.size(), 1);
        const AnalyticsEvent close = AnalyticsEvent::analyticsEventWithDictionary(events.first().toMap());
        EXPECT_EQ(close.category, "Application");
        EXPECT_EQ(close.action, "Close");
        EXPECT_EQ(close.label, QLocale().toString(launch, QLocale::ShortFormat));
        ASSERT_TRUE(close.value.has_value());
        // The exact length depends on how fast the test runs, so it is only bounded: not negative,
        // and no longer than from launch to now.
        EXPECT_GE(*close.value, 0);
        EXPECT_LE(*close.value, launch.secsTo(QDateTime::currentDateTime()));
        EXPECT_EQ(events.first().toMap().size(), 4);
    }
    EXPECT_EQ(server.requestCount(), 0);

    defaults.reset();
    openDefaults();
    const auto next = makeHelper();
    begin(*next);
    ASSERT_TRUE(server.waitForRequests(1));
    // A short date can hold blanks or slashes, which the body carries percent-encoded. The seconds
    // vary from run to run, so the comparison stops after "ev=".
    const QString label =
        platform::percentEncoded(QLocale().toString(launch, QLocale::ShortFormat),
                                 platform::AllowedCharacters::urlQueryValueAllowed);
    EXPECT_TRUE(server.requests().first().body.startsWith(eventBody(client(), "ec=Application&ea=Close&el=" + label + "&ev=")))
        << server.requests().first().body.toStdString();
}

// A report asked for while another is running does not start beside it. The event recorded
// meanwhile stays stored and goes out with a later report, so neither hit is lost or sent twice.
TEST_F(BaseAnalyticsHelperTest, reportStartedDuringAnotherWaitsAndLosesNothing)
{
    server.setDefaultResponse({200, {}, {}, 300});
    const auto helper = makeHelper();
    helper->recordCachedEventWithCategory("ux", "first", "first", 1);
    begin(*helper);
    ASSERT_TRUE(helper->reportInProgress());

    helper->recordCachedEventWithCategory("ux", "second", "second", 1);
    helper->createAndSendReport();
    // One and not two: the running report has already taken the first event out of the store, and
    // the second call has left the new one alone.
    EXPECT_EQ(helper->recordedEvents().size(), 1u);

    ASSERT_TRUE(finished(*helper));
    helper->createAndSendReport();
    ASSERT_TRUE(finished(*helper));
    EXPECT_EQ(bodies(server), (QList<QByteArray>{eventBody(client(), "ec=ux&ea=first&el=first&ev=1"),
                                                 eventBody(client(), "ec=ux&ea=second&el=second&ev=1")}));
}

// A report under way must not depend on the helper staying alive: its hit still arrives, and no
// failure is stored for it afterwards.
TEST_F(BaseAnalyticsHelperTest, helperGoneDuringAReportIsHarmless)
{
    server.setDefaultResponse({200, {}, {}, 200});
    auto helper = makeHelper();
    helper->recordCachedEventWithCategory("ux", "first", "first", 1);
    begin(*helper);
    helper.reset();
    ASSERT_TRUE(server.waitForRequests(1));
    // Leaves time for the answer to come back after the helper is gone.
    spin(300);
    EXPECT_FALSE(defaults->contains("analyticsSendErrors"));
}

// The lists are seeded directly, as an earlier run would have left them. New recordings go to the
// end, so the stored order stays the order of recording.
TEST_F(BaseAnalyticsHelperTest, recordingsAreAppendedToWhatIsStored)
{
    defaults->set("analyticsScreens", QVariantList{"Old"});
    defaults->set("analyticsEvents", QVariantList{AnalyticsEvent{"a", "b", "c", 2}.dictionaryRepresenation()});
    const auto helper = makeHelper();
    helper->recordScreenWithName("New");
    helper->recordCachedEventWithCategory("d", "e", "f", 3);

    EXPECT_EQ(helper->recordedScreens(), (QStringList{"Old", "New"}));
    EXPECT_EQ(helper->recordedEvents(), (std::vector<AnalyticsEvent>{{"a", "b", "c", 2}, {"d", "e", "f", 3}}));
}

// Recording off the main thread must only queue the work. The main thread blocks in thread->wait
// and runs nothing meanwhile, so a recording call that waited for it would make the test time out
// there.
TEST_F(BaseAnalyticsHelperTest, recordingFromAnotherThreadLandsOnTheMainQueue)
{
    const auto helper = makeHelper();
    std::unique_ptr<QThread> thread(QThread::create([&] {
        helper->recordScreenWithName("Background");
        helper->recordCachedEventWithCategory("ux", "bg", "bg", 1);
    }));
    thread->start();
    ASSERT_TRUE(thread->wait(5000));
    // The queued work runs inside this wait. The screen was recorded before the event, so once the
    // event is stored the screen is too.
    ASSERT_TRUE(waitUntil([&] { return helper->recordedEvents().size() == 1; }));
    EXPECT_EQ(helper->recordedScreens(), QStringList{"Background"});
}

// Damaged data does not stop the report. Screens that are no list count as none, and an event
// entry that is no map is skipped. A map is sent with what can be read from it: the category 5 is
// no text and becomes (null), like the missing label and value.
TEST_F(BaseAnalyticsHelperTest, damagedStoredEntriesAreSkippedOrSentWithAbsentFields)
{
    defaults->set("analyticsScreens", "not a list");
    defaults->set("analyticsEvents",
                  QVariantList{"not an event", QVariantMap{{"eventCategory", 5}, {"eventAction", "only action"}}});
    const auto helper = makeHelper();
    begin(*helper);
    ASSERT_TRUE(finished(*helper));
    EXPECT_EQ(bodies(server),
              QList<QByteArray>{eventBody(client(), "ec=(null)&ea=only%20action&el=(null)&ev=(null)")});
}

// The identifier is made once and then read back, by the same helper and by one started on the
// reopened file. Its 32 hex digits in groups of 8-4-4-4-12 and the four dashes make 36 characters.
TEST_F(BaseAnalyticsHelperTest, machineIdentifierIsAnUpperCaseUuidKeptAcrossRuns)
{
    QString first;
    {
        const auto helper = makeHelper();
        first = helper->getUniqueMachineIdentifier();
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(first).hasMatch())
            << first.toStdString();
        EXPECT_EQ(helper->getUniqueMachineIdentifier(), first);
    }
    defaults.reset();
    openDefaults();
    const auto helper = makeHelper();
    EXPECT_EQ(helper->getUniqueMachineIdentifier(), first);

    // With the stored entry gone the same helper makes a new identifier, so the store decides and
    // not a copy held by the helper.
    defaults->remove("analyticsMachineIdentifier");
    const QString second = helper->getUniqueMachineIdentifier();
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 36);
}

// Wireframe finds the client through the shared instance, so the helper has to be installed before
// anything is tracked. Screens are sent before events whatever the order of recording: Onboarding
// was tracked second and leaves first. The context property does not appear in the hit, whose
// label repeats the action.
TEST_F(BaseAnalyticsHelperTest, wireframeEventsAndScreensReachTheClient)
{
    const auto helper = makeHelper();
    AnalyticsHelper::setSharedInstance(helper);

    Wireframe::trackEvent("UI", "showPopupMessage", AnalyticsProperties{{"context", "launch"}});
    Wireframe::trackScreen("Onboarding");
    Wireframe::trackEnterPip();

    begin(*helper);
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(finished(*helper));
    EXPECT_EQ(bodies(server),
              (QList<QByteArray>{"v=1&tid=UA-1234567-01&cid=" + client().toUtf8() + "&t=pageview&dp=Onboarding",
                                 eventBody(client(), "ec=UI&ea=showPopupMessage&el=showPopupMessage&ev=1"),
                                 eventBody(client(), "ec=ux&ea=PIP_enter&el=PIP_enter&ev=1")}));
}

// The program installs the standard client before it tracks anything: what is tracked before
// launch has finished is stored on the standard user defaults, to be reported later.
TEST_F(BaseAnalyticsHelperTest, theInstalledStandardClientKeepsWhatIsTrackedBeforeLaunch)
{
    // The standard store is not the fixture's own and outlasts the test, so the events are cleared
    // before, for an exact count, and again after, for the tests that follow.
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    standard.remove("analyticsEvents");
    AnalyticsHelper::setSharedInstance(nullptr);
    BaseAnalyticsHelper::installAsStandard();

    EXPECT_TRUE(std::dynamic_pointer_cast<BaseAnalyticsHelper>(AnalyticsHelper::sharedInstance()));
    // No account has been given and no report begun, yet the event has to be in the store as soon
    // as the call returns.
    Wireframe::trackEnterPip();
    const QVariantList stored = standard.list("analyticsEvents").value_or(QVariantList());
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().toMap().value("eventAction"), "PIP_enter");
    standard.remove("analyticsEvents");
}

TEST_F(BaseAnalyticsHelperTest, endpointAndAccountComeFromTheEnvironment)
{
    // Read before the variables are set, to see the built-in values. This expects an environment
    // that does not set them already.
    const auto defaultsOnly = BaseAnalyticsHelper::Settings::standard();
    EXPECT_EQ(defaultsOnly.endpoint, ProductionNetworkHandler::defaultEndpoint);
    EXPECT_EQ(ProductionNetworkHandler::defaultEndpoint, "http://www.google-analytics.com/collect");
    EXPECT_FALSE(defaultsOnly.account.has_value());
    EXPECT_EQ(defaultsOnly.reportInterval, 5s);

    qputenv("LUMIVAST_ANALYTICS_ENDPOINT", server.url("/collect").toUtf8());
    qputenv("LUMIVAST_ANALYTICS_ACCOUNT", "UA-7654321-02");
    BaseAnalyticsHelper::Settings configured = BaseAnalyticsHelper::Settings::standard();
    // Unset at once, so that no later test picks them up. The settings were read when standard()
    // was called and keep their values.
    qunsetenv("LUMIVAST_ANALYTICS_ENDPOINT");
    qunsetenv("LUMIVAST_ANALYTICS_ACCOUNT");
    EXPECT_EQ(configured.endpoint, server.url("/collect"));
    EXPECT_EQ(configured.account, "UA-7654321-02");

    configured.session = session;
    // Replaces the five seconds of the standard settings, so that the timer adds no reports during
    // the test.
    configured.reportInterval = 1h;
    const auto helper = std::make_shared<BaseAnalyticsHelper>(*defaults, configured);
    helper->recordScreenWithName("Home");
    begin(*helper);
    ASSERT_TRUE(server.waitForRequests(1));
    // The call to begin passes kAccount, but the account from the settings wins, both in the
    // getter and in the hit that was sent.
    EXPECT_EQ(helper->googleAccountIdentifier(), "UA-7654321-02");
    EXPECT_TRUE(server.requests().first().body.startsWith("v=1&tid=UA-7654321-02&"));
}

} // namespace
