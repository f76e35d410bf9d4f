/*
 * Checks a service that fetches its flag table over HTTP from a primary host and, when that fails,
 * once from a fallback host. Construction starts a fetch; later a query starts one if no fetch is
 * running and the table is missing or has reached maxAge. Results are applied while the main queue
 * runs, so a test must go through one of the wait helpers before it can see a new table. Two local
 * servers and a clock that moves on command make each of these steps repeatable, provided the
 * response is set before the step that triggers the fetch.
 */
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"

#include "FeatureFlagsTestSupport.h"
#include "support/TestHttpServer.h"

#include "LumivastAPIKit/UrlSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace lumivast;
using lumivast::test::CannedResponse;
using lumivast::test::CapturedOutput;
using lumivast::test::ChangeRecorder;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

namespace {

constexpr qint64 kReferenceDateMSecs = 978307200000; // 1 January 2001, UTC

// Times are given from 2001 because the cache buster in the URL counts seconds from there: 12345
// ms becomes t=12.345.
QDateTime sinceReferenceDate(qint64 milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(kReferenceDateMSecs + milliseconds).toUTC();
}

CannedResponse document(const QByteArray& json)
{
    return CannedResponse::json(200, json);
}

class RemoteFeatureFlagsServiceTest : public testing::Test {
protected:
    RemoteFeatureFlagsService::Settings settings(const QString& identifier = "b", const QString& version = "1.0") const
    {
        // Each service built from these settings shares the fixture's clock, so moving *clock ages
        // the tables of services that already exist.
        return {staticPages.baseUrl(), web.baseUrl(), identifier, version, [clock = clock] { return *clock; },
                api::UrlSession::shared()};
    }

    std::unique_ptr<RemoteFeatureFlagsService> makeService()
    {
        auto service = std::make_unique<RemoteFeatureFlagsService>(settings());
        // Nothing is missed by subscribing after construction, because the main queue does not run
        // in between.
        recorder = ChangeRecorder::observing(*service);
        return service;
    }

    // Rounds instead of truncating: a value such as 3599.999 s may come out slightly low in
    // floating point, and cutting it off would lose a millisecond that the age test depends on.
    void advanceClock(double seconds) { *clock = clock->addMSecs(std::llround(seconds * 1000)); }

    bool waitForAnnouncements(const RemoteFeatureFlagsService& service, std::size_t count)
    {
        // The count is the total since the recorder was attached, not the number of new events.
        return runMainQueueUntil([&] { return recorder->events.size() >= count && !service.isFetching(); });
    }

    // The service is idle again after its fallback load.
    bool waitForFallbacks(const RemoteFeatureFlagsService& service, int count)
    {
        // isFetching is also false in the short gap between the failed primary load and the
        // fallback. The request count is what shows that the fallback has been sent; it too is a
        // total over the life of the server.
        return runMainQueueUntil([&] { return web.requestCount() >= count && !service.isFetching(); });
    }

    // Makes the next query fetch `json` from the primary file and waits until it is applied.
    bool applyNext(RemoteFeatureFlagsService& service, const QByteArray& json)
    {
        staticPages.setDefaultResponse(document(json));
        // A step of a full maxAge makes the current table stale, whenever it was applied.
        advanceClock(RemoteFeatureFlagsService::maxAge);
        const std::size_t announced = recorder->events.size();
        // The identifier does not matter and the answer is ignored; the query is made for the
        // fetch it starts.
        service.isEnabled("anything");
        // Relies on the announcement that follows every applied table, even an unchanged one. A
        // rejected document announces nothing, so it cannot be used with this helper.
        return waitForAnnouncements(service, announced + 1);
    }

    test::TestHttpServer staticPages;
    test::TestHttpServer web;
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(sinceReferenceDate(726842231500));
    std::shared_ptr<ChangeRecorder> recorder;
};

} // namespace

TEST_F(RemoteFeatureFlagsServiceTest, fetchesThePrimaryFileWithACacheBusterThenTheFallbackOnce)
{
    struct Case {
        QString identifier;
        QString version;
        qint64 millisecondsSince2001;
        QByteArray primaryPath;
        QByteArray query;
        QByteArray fallbackPath;
    };
    // Identifier and version are joined with a hyphen, and an empty one takes its hyphen along: ""
    // and "1.0" give environment-1.0.json, two empty ones environment-.json. Slash, question mark
    // and space are percent-encoded, so an identifier cannot start a new path segment or a query.
    // The time keeps at least one decimal (0 gives t=0.0) and goes down to milliseconds (1 gives
    // t=0.001).
    const Case cases[] = {
        {"b", "1.0", 726842231500, "/appmessages/environment-b-1.0.json", "t=726842231.5",
         "/streaming/config/environment-b-1.0.json"},
        {"com.lumivast.streaming", "1.0.0", 12345, "/appmessages/environment-com.lumivast.streaming-1.0.0.json",
         "t=12.345", "/streaming/config/environment-com.lumivast.streaming-1.0.0.json"},
        {"", "1.0", 0, "/appmessages/environment-1.0.json", "t=0.0", "/streaming/config/environment-1.0.json"},
        {"", "", 7000, "/appmessages/environment-.json", "t=7.0", "/streaming/config/environment-.json"},
        {"a/b?c", "1 0", 1, "/appmessages/environment-a%2Fb%3Fc-1%200.json", "t=0.001",
         "/streaming/config/environment-a%2Fb%3Fc-1%200.json"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.primaryPath.toStdString());
        test::TestHttpServer primary;
        test::TestHttpServer fallback;
        primary.setDefaultResponse({404, {{"Content-Type", "text/html"}}, "<html>Not found</html>"});
        *clock = sinceReferenceDate(testCase.millisecondsSince2001);
        CapturedOutput output;

        auto currentSettings = settings(testCase.identifier, testCase.version);
        currentSettings.staticPagesHost = primary.baseUrl();
        currentSettings.webHost = fallback.baseUrl();
        // No query is made in this test, so the requests come from construction alone.
        RemoteFeatureFlagsService service(currentSettings);
        ASSERT_TRUE(runMainQueueUntil([&] { return fallback.requestCount() == 1 && !service.isFetching(); }));
        // Keeps the queue running a little longer, so that an unwanted retry would show up as a
        // second request in the counts below.
        runMainQueueFor(100);

        ASSERT_EQ(primary.requestCount(), 1);
        ASSERT_EQ(fallback.requestCount(), 1);
        const test::RecordedRequest primaryRequest = primary.requests().first();
        EXPECT_EQ(primaryRequest.method, "GET");
        EXPECT_EQ(primaryRequest.path, testCase.primaryPath);
        EXPECT_EQ(primaryRequest.rawQuery, testCase.query);
        const test::RecordedRequest fallbackRequest = fallback.requests().first();
        EXPECT_EQ(fallbackRequest.method, "GET");
        EXPECT_EQ(fallbackRequest.path, testCase.fallbackPath);
        // The cache buster belongs to the primary request; the fallback goes out without a query.
        EXPECT_EQ(fallbackRequest.rawQuery, "");
        EXPECT_EQ(output.lines(),
                  (QStringList{"[FeatureFlagsService] fetching " + primary.url(testCase.primaryPath + '?' + testCase.query),
                               "[FeatureFlagsService] fetching " + fallback.url(testCase.fallbackPath),
                               "[FeatureFlagsService] error loading json from 127.0.0.1"}));
        // Neither load gave a table, and the date records applied tables, not attempts.
        EXPECT_FALSE(service.lastFetchDate());
    }
}

TEST_F(RemoteFeatureFlagsServiceTest, appliesAUsableTableAndAnnouncesTheChangedFlags)
{
    staticPages.setDefaultResponse(document(R"({"inProductionMode": true, "other": false})"));
    CapturedOutput output;
    auto service = makeService();
    // The first fetch is still running here, so the answer is the false of an unknown flag.
    EXPECT_FALSE(service->isEnabled("inProductionMode"));
    ASSERT_TRUE(waitForAnnouncements(*service, 1));

    EXPECT_TRUE(service->isEnabled("inProductionMode"));
    EXPECT_FALSE(service->isEnabled("other"));
    EXPECT_TRUE(service->specifiesFeatureFlagValue("other"));
    EXPECT_FALSE(service->specifiesFeatureFlagValue("unknown"));
    EXPECT_EQ(service->lastFetchDate(), *clock);
    EXPECT_EQ(recorder->events[0].sender, service.get());
    EXPECT_TRUE(recorder->events[0].onMainQueue);
    // other is in the list although its value is false: going from unspecified to false counts as
    // a change.
    EXPECT_EQ(recorder->events[0].change, (QStringList{"inProductionMode", "other"}));
    EXPECT_EQ(output.linesStartingWith("[FeatureFlagsService] json: "),
              QStringList{R"([FeatureFlagsService] json: ["inProductionMode": true, "other": false])"});
    EXPECT_EQ(output.linesStartingWith("Changes: "), QStringList{R"(Changes:  ["inProductionMode", "other"])"});

    // The queries above met a fresh table. The extra time would reveal a second fetch, or a
    // fallback sent in spite of the success.
    runMainQueueFor(100);
    EXPECT_EQ(staticPages.requestCount(), 1);
    EXPECT_EQ(web.requestCount(), 0);
}

TEST_F(RemoteFeatureFlagsServiceTest, rejectsAnUnusableDocumentWholeAndKeepsTheOldTable)
{
    staticPages.setDefaultResponse(document(R"({"a": false, "keep": true})"));
    auto service = makeService();
    ASSERT_TRUE(waitForAnnouncements(*service, 1));
    // Copied before the clock moves on, because the date has to stay at the last table that was
    // applied.
    const QDateTime appliedAt = *clock;

    // Several of these carry a as true beside a bad value, so applying just the good part would
    // flip the stored false. The others have no object at the top, break off early, are no JSON,
    // or are empty.
    const QByteArray unusable[] = {
        R"({"a": true, "b": "yes"})", R"({"a": true, "n": 1})", R"({"a": true, "n": null})", R"({"a": true, "o": {}})",
        "[true]", "true", R"("text")", "{\"a\": true", "<html>error</html>", "",
    };
    int fallbacks = 0;
    for (const QByteArray& body : unusable) {
        SCOPED_TRACE(body.toStdString());
        staticPages.setDefaultResponse(document(body));
        advanceClock(RemoteFeatureFlagsService::maxAge);
        EXPECT_FALSE(service->isEnabled("a"));
        // A document that arrives but is rejected counts as a failed load, so every round adds one
        // fallback request. That one brings no table either, and the old one stays.
        ASSERT_TRUE(waitForFallbacks(*service, ++fallbacks));

        // Read without a query: a query would start the next fetch of the stale table.
        const QMap<QString, FeatureFlag> kept{{"a", {"a", false}}, {"keep", {"keep", true}}};
        EXPECT_EQ(service->featureFlags(), kept);
        EXPECT_EQ(service->lastFetchDate(), appliedAt);
        EXPECT_EQ(recorder->events.size(), 1u);
    }
    // One primary request for the first table and one for each round: a rejected document is not
    // fetched again by itself.
    EXPECT_EQ(staticPages.requestCount(), 1 + fallbacks);
}

TEST_F(RemoteFeatureFlagsServiceTest, aFailedPrimaryIsFollowedByExactlyOneFallback)
{
    struct Case {
        const char* name;
        std::optional<CannedResponse> primary; // none: nobody listens
        QStringList errorLines;
    };
    // A usable table, but of more than the service takes.
    QByteArray oversize = "{";
    // Adds entries until the size has passed the limit, so the document would be acceptable but
    // for its length.
    for (int flag = 0; oversize.size() <= RemoteFeatureFlagsService::maximumDocumentSize; ++flag)
        oversize += "\"flag" + QByteArray::number(flag) + "\": true, ";
    // The last entry has no comma, which keeps the JSON valid. Its false is the opposite of the
    // fallback's true, so the final value tells which document was applied.
    oversize += "\"inProductionMode\": false}";
    const Case cases[] = {
        {"error page", CannedResponse{500, {{"Content-Type", "text/html"}}, "<html>Internal error</html>"}, {}},
        {"transport error", std::nullopt, {"[FeatureFlagsService] Error: *"}},
        {"oversize document", document(oversize), {"[FeatureFlagsService] Error: The answer is larger than 262144 bytes."}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Held by pointer so that the transport case can drop it; the request count is checked
        // further down only if it still exists.
        auto primary = std::make_unique<test::TestHttpServer>();
        test::TestHttpServer fallback;
        fallback.setDefaultResponse(document(R"({"inProductionMode": true})"));
        auto currentSettings = settings();
        currentSettings.webHost = fallback.baseUrl();
        if (testCase.primary) {
            currentSettings.staticPagesHost = primary->baseUrl();
            primary->setDefaultResponse(*testCase.primary);
        } else {
            // Port 1 is outside the range free ports come from, so no other test's server can
            // answer there while tests run in parallel.
            currentSettings.staticPagesHost = QStringLiteral("http://127.0.0.1:1");
            primary.reset();
        }
        CapturedOutput output;

        RemoteFeatureFlagsService service(currentSettings);
        // The fixture's recorder is attached in makeService, which is not used here, so each case
        // needs its own.
        const auto fallbackRecorder = ChangeRecorder::observing(service);
        ASSERT_TRUE(runMainQueueUntil([&] { return !fallbackRecorder->events.empty() && !service.isFetching(); }));
        runMainQueueFor(100);

        if (primary) {
            EXPECT_EQ(primary->requestCount(), 1);
        }
        EXPECT_EQ(fallback.requestCount(), 1);
        EXPECT_TRUE(service.featureFlags().value("inProductionMode").enabled);
        EXPECT_EQ(service.lastFetchDate(), *clock);
        EXPECT_EQ(fallbackRecorder->events[0].change, QStringList{"inProductionMode"});
        const QStringList errors = output.linesStartingWith("[FeatureFlagsService] Error: ");
        // The sizes must agree before the loop uses one index for both lists. The error page
        // expects no such line at all, so its loop does not run.
        ASSERT_EQ(errors.size(), testCase.errorLines.size());
        for (qsizetype i = 0; i < errors.size(); ++i) {
            // A trailing * compares just the text before it, which leaves the wording of a
            // transport error open.
            if (testCase.errorLines[i].endsWith('*'))
                EXPECT_TRUE(errors[i].startsWith(testCase.errorLines[i].chopped(1)));
            else
                EXPECT_EQ(errors[i], testCase.errorLines[i]);
        }
        // This line belongs to a fetch in which the fallback failed too. Here the fallback
        // delivered, so it must not appear.
        EXPECT_TRUE(output.linesStartingWith("[FeatureFlagsService] error loading json from").isEmpty());
    }
}

TEST_F(RemoteFeatureFlagsServiceTest, aFetchStartedBeforeTheFallbackIsDueCancelsTheFallback)
{
    // The query must fall between the reset after the failed primary load and the fallback 0.01 s
    // later. Timers fire only while the main queue runs, so finding the service idle with the
    // fallback not yet started means the query comes first; a rare slow turn of the loop that
    // misses the window is tried again.
    bool queriedInTime = false;
    for (int attempt = 0; attempt < 5 && !queriedInTime; ++attempt) {
        test::TestHttpServer primary;
        test::TestHttpServer fallback;
        // The handler keeps its own reference to the counter, which therefore lives as long as the
        // handler does.
        const auto answered = std::make_shared<std::atomic<int>>(0);
        primary.setHandler([answered](const test::RecordedRequest&) {
            // The first request fails and sets up the fallback; later ones get the table.
            if ((*answered)++ == 0)
                return CannedResponse{404, {{"Content-Type", "text/html"}}, "<html>Not found</html>"};
            CannedResponse table = CannedResponse::json(200, R"({"a": true})");
            table.delayMs = 150; // still running when the fallback falls due
            return table;
        });
        auto currentSettings = settings();
        currentSettings.staticPagesHost = primary.baseUrl();
        currentSettings.webHost = fallback.baseUrl();
        RemoteFeatureFlagsService service(currentSettings);
        const auto announcements = ChangeRecorder::observing(service);
        ASSERT_TRUE(runMainQueueUntil([&] { return primary.requestCount() == 1 && !service.isFetching(); }));
        // The fallback has already been sent, so the window was missed. The next attempt starts
        // with new servers and a new service.
        if (fallback.requestCount() != 0)
            continue;

        queriedInTime = true;
        // Without a table every query on an idle service starts a fetch, so this one goes to the
        // primary again without any move of the clock.
        EXPECT_FALSE(service.isEnabled("a"));
        EXPECT_TRUE(service.isFetching());
        ASSERT_TRUE(runMainQueueUntil([&] { return !announcements->events.empty() && !service.isFetching(); }));
        // Leaves the fallback time to fire if it had merely been postponed by the second fetch and
        // not dropped.
        runMainQueueFor(100);

        EXPECT_EQ(primary.requestCount(), 2);
        EXPECT_EQ(fallback.requestCount(), 0);
        EXPECT_TRUE(service.isEnabled("a"));
    }
    // Without this check, five missed windows would let the test pass with nothing verified.
    EXPECT_TRUE(queriedInTime);
}

TEST_F(RemoteFeatureFlagsServiceTest, refreshesOnTheFirstQueryAfterTheMaximumAge)
{
    staticPages.setDefaultResponse(document(R"({"inProductionMode": false})"));
    auto service = makeService();
    ASSERT_TRUE(waitForAnnouncements(*service, 1));
    staticPages.setDefaultResponse(document(R"({"inProductionMode": true})"));

    // One millisecond short of the limit: both kinds of question are answered from the table and
    // neither starts a fetch.
    advanceClock(RemoteFeatureFlagsService::maxAge - 0.001);
    EXPECT_FALSE(service->isEnabled("inProductionMode"));
    EXPECT_TRUE(service->specifiesFeatureFlagValue("inProductionMode"));
    EXPECT_FALSE(service->isFetching());

    // The age is now exactly maxAge, which already counts as stale.
    advanceClock(0.001);
    const QDateTime refreshedAt = *clock;
    EXPECT_FALSE(service->isEnabled("inProductionMode")); // answered from the old table
    EXPECT_TRUE(service->isFetching());
    // Moves the clock while the fetch is running, so that its start and its end have different
    // times. The request below carries the start, 726842231.5 + 3600 = 726845831.5, while
    // lastFetchDate holds the moment of applying, 10 s later.
    advanceClock(10);
    EXPECT_TRUE(service->specifiesFeatureFlagValue("inProductionMode"));
    ASSERT_TRUE(waitForAnnouncements(*service, 2));

    EXPECT_TRUE(service->isEnabled("inProductionMode"));
    ASSERT_EQ(staticPages.requestCount(), 2);
    EXPECT_EQ(staticPages.requests()[1].rawQuery, "t=" + QByteArray::number(726842231.5 + 3600, 'f', 1));
    EXPECT_EQ(service->lastFetchDate(), refreshedAt.addSecs(10));
    EXPECT_EQ(recorder->events[1].change, QStringList{"inProductionMode"});
}

TEST_F(RemoteFeatureFlagsServiceTest, queriesWhileFetchingStartNoSecondFetch)
{
    CannedResponse slow = document(R"({"a": true})");
    // Five rounds of 20 ms take about 100 ms, so all ten queries fall well inside the 300 ms for
    // which the answer is held back.
    slow.delayMs = 300;
    staticPages.setDefaultResponse(slow);
    auto service = makeService();

    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(service->isEnabled("a"));
        EXPECT_FALSE(service->specifiesFeatureFlagValue("a"));
        runMainQueueFor(20);
    }
    ASSERT_TRUE(waitForAnnouncements(*service, 1));
    EXPECT_TRUE(service->isEnabled("a"));
    EXPECT_EQ(staticPages.requestCount(), 1);
}

TEST_F(RemoteFeatureFlagsServiceTest, untilATableArrivesEveryIdleQueryStartsANewFetch)
{
    // No response is set on either server, so the first fetch ends without a table.
    auto service = makeService();
    ASSERT_TRUE(waitForFallbacks(*service, 1));
    EXPECT_EQ(staticPages.requestCount(), 1);

    // The clock has not moved since the first attempt: without a table there is no age to wait
    // for.
    EXPECT_FALSE(service->isEnabled("a"));
    EXPECT_TRUE(service->isFetching());
    ASSERT_TRUE(waitForFallbacks(*service, 2));
    EXPECT_EQ(staticPages.requestCount(), 2);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(RemoteFeatureFlagsServiceTest, announcesEveryIdentifierWhoseValueCameOrWent)
{
    CapturedOutput output;
    staticPages.setDefaultResponse(document(R"({"a": true, "b": false})"));
    auto service = makeService();
    ASSERT_TRUE(waitForAnnouncements(*service, 1));

    struct Step {
        QByteArray document;
        QStringList changes;
        QString line;
    };
    // Starts from a true and b false. In the first step a changes and c appears, while b stays;
    // the second has the same values in another order and changes nothing. The empty document then
    // removes all three, so a and b are announced although their value was already false.
    const Step steps[] = {
        {R"({"a": false, "b": false, "c": true})", {"a", "c"}, R"(Changes:  ["a", "c"])"},
        {R"({"c": true, "b": false, "a": false})", {}, "Changes:  []"},
        {"{}", {"a", "b", "c"}, R"(Changes:  ["a", "b", "c"])"},
        {"{}", {}, "Changes:  []"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.document.toStdString());
        // Drops the lines of the step before, so that exactly one line of changes is expected each
        // time.
        output.clear();
        ASSERT_TRUE(applyNext(*service, step.document));
        // An unchanged table is still announced, with an empty list.
        EXPECT_EQ(recorder->events.back().change, step.changes);
        EXPECT_EQ(output.linesStartingWith("Changes: "), QStringList{step.line});
    }
    EXPECT_TRUE(service->featureFlags().isEmpty());
    EXPECT_FALSE(service->specifiesFeatureFlagValue("a"));
}

TEST_F(RemoteFeatureFlagsServiceTest, aServiceDroppedDuringItsFetchIsLeftAlone)
{
    // The failure comes 150 ms after the request, long after the service has been destroyed.
    CannedResponse slow{404, {}, "missing", 150};
    staticPages.setDefaultResponse(slow);
    // Construction has already started the fetch, so the request still reaches the server, as the
    // next wait confirms.
    makeService().reset();
    ASSERT_TRUE(runMainQueueUntil([&] { return staticPages.requestCount() == 1; }));
    // Covers the 150 ms delay and the short pause before a fallback, which would by then have
    // reached the second server.
    runMainQueueFor(400);
    EXPECT_EQ(web.requestCount(), 0);
}
