/*
 * Runs the geolocation service against a local HTTP server with prepared answers, and checks the
 * parsing of the coordinates, the stored form of a position and the reply to the caller. A reply
 * comes through the main queue, so currentPosition() has to process events until the callback has
 * run. A failed request still gets a reply: the last good position, or (-1, -1) if there has been
 * none. The log is caught as well, to check its text and to keep expected failures quiet.
 */
#include "LumivastStreamingAppKit/core/GeolocationService.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/TestHttpServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using lumivast::BaseGeolocationService;
using lumivast::Coords;
using lumivast::Position;
using lumivast::platform::ScopedLogSink;
using lumivast::test::CannedResponse;
using lumivast::test::TestHttpServer;

namespace {

// Expected in the header of each request, and searched for in the log, where it must not appear.
const QString appKey = QStringLiteral("6B29FC40-CA47-1067-B31D-00DD010662DA");

// The default timeout is far longer than the five seconds currentPosition() waits, so it decides
// no result unless a test passes a shorter one.
BaseGeolocationService::Settings settingsFor(const TestHttpServer& server, std::chrono::milliseconds timeout = 60s)
{
    return {server.url("/geolocation-detailed"), appKey, timeout, nullptr};
}

struct Answer {
    Position position;
    bool onMainThread = false;
};

// Asks once and runs the main queue until the callback came.
std::optional<Answer> currentPosition(BaseGeolocationService& service)
{
    // Stays empty if no callback comes within five seconds, so callers assert that it has a value
    // before they read it.
    std::optional<Answer> answer;
    service.getCurrentPosition([&](const Position& position) {
        answer = Answer{position, QThread::currentThread() == QCoreApplication::instance()->thread()};
    });
    // The callback must not run inside getCurrentPosition() itself, even when the answer is known
    // to be a failure.
    EXPECT_FALSE(answer) << "answered before the main queue ran";
    QElapsedTimer timer;
    timer.start();
    while (!answer && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return answer;
}

CannedResponse clientData(const QByteArray& json)
{
    return CannedResponse::json(200, json);
}

} // namespace

TEST(GeolocationService, readsLatitudeThenLongitudeFromTheWholeFirstAndLastPieces)
{
    struct Case {
        QString text;
        std::optional<Coords> expected; // (longitude, latitude)
    };
    // The text has the latitude first, Coords the longitude, so "48.85,2.35" becomes {2.35,
    // 48.85}. Pieces in the middle are ignored, "1,2,3" giving {3, 1}, and a single piece is both
    // first and last. Nothing is trimmed: one blank voids the text, as do an empty piece, "nan",
    // "inf" and a number too large for a double.
    const Case cases[] = {
        {"48.85,2.35", Coords{2.35, 48.85}},
        {"-33.5,-70.25", Coords{-70.25, -33.5}},
        {"1,2,3", Coords{3, 1}},
        {"5.5", Coords{5.5, 5.5}},
        {"1e1,+2", Coords{2, 10}},
        {"48.85, 2.35", std::nullopt},
        {" 48.85,2.35", std::nullopt},
        {"48.85,2.35 ", std::nullopt},
        {"48.85,2.35x", std::nullopt},
        {"48,85;2", std::nullopt},
        {",2", std::nullopt},
        {"1,", std::nullopt},
        {"", std::nullopt},
        {"++1,2", std::nullopt},
        {"nan,2", std::nullopt},
        {"1,inf", std::nullopt},
        {"1,1e999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaseGeolocationService::coordsFromCityLatLong(c.text), c.expected) << c.text.toStdString();
}

TEST(GeolocationService, positionEncodesItsKeysInOrderAndDecodesOnlyWholeRecords)
{
    const Position position{{2.35, 48.85}, 1700000000123};
    EXPECT_EQ(position.encoded(), R"({"coords":{"longitude":2.35,"latitude":48.85},"timestamp":1700000000123})");
    EXPECT_EQ(Position::decode(position.encoded()), position);

    struct Case {
        const char* json;
        std::optional<Position> expected;
    };
    // The order of the keys is free when reading. A timestamp of 5.0 counts as whole and 5.5 does
    // not, a number in quotes is not converted, and one missing key voids the record. The pair
    // (-1, -1) decodes like any other position.
    const Case cases[] = {
        {R"({"timestamp":5,"coords":{"latitude":-1,"longitude":-1}})", Position{{-1, -1}, 5}},
        {R"({"coords":{"longitude":1,"latitude":2},"timestamp":5.0})", Position{{1, 2}, 5}},
        {R"({"coords":{"longitude":1},"timestamp":5})", std::nullopt},
        {R"({"coords":{"longitude":1,"latitude":2}})", std::nullopt},
        {R"({"coords":{"longitude":"1","latitude":2},"timestamp":5})", std::nullopt},
        {R"({"coords":{"longitude":1,"latitude":2},"timestamp":5.5})", std::nullopt},
        {R"({"coords":[1,2],"timestamp":5})", std::nullopt},
        {"null", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Position::decode(c.json), c.expected) << c.json;
}

TEST(GeolocationService, answersOnTheMainQueueWithTheLastGoodPosition)
{
    TestHttpServer server;
    // The answer of the current step; a retry of the same request gets the same one.
    QMutex answerMutex;
    CannedResponse answer;
    // Reads the answer when the request arrives, under the lock, because the main thread replaces
    // it between the steps.
    server.setHandler([&](const auto&) {
        QMutexLocker lock(&answerMutex);
        return answer;
    });
    QStringList lines;
    QMutex linesMutex;
    ScopedLogSink sink(ScopedLogSink::Channel::standardOutput, [&](const QString& line) {
        QMutexLocker lock(&linesMutex);
        lines.append(line);
    });

    // Made after the server and the log sink, so it is destroyed before them and they are there
    // for as long as it runs.
    BaseGeolocationService service(settingsFor(server));
    EXPECT_EQ(service.memoizedPosition(), std::nullopt);

    struct Step {
        const char* name;
        CannedResponse response;
        Coords expected;
        bool updatesMemo;
    };
    const Coords paris{2.35, 48.85};
    // The order counts, as one service goes through all the steps and keeps its memo. The first
    // failure finds no memo and gives (-1, -1); after the good answer, the failures give Paris. A
    // status of 200 is not enough: "10, 20" is refused for its blank. The last step replaces the
    // memo, with {9, 52.5} from the first and last of three pieces.
    const Step steps[] = {
        {"failed first request", {404, {}, {}}, {-1, -1}, false},
        {"good answer", clientData(R"({"country":"FR","cityLatLong":"48.85,2.35"})"), paris, true},
        {"blank after the comma", clientData(R"({"country":"FR","cityLatLong":"10, 20"})"), paris, false},
        {"closed connection", {200, {}, {}, 0, true}, paris, false},
        {"no cityLatLong", clientData(R"({"country":"FR"})"), paris, false},
        {"three pieces", clientData(R"({"country":"DE","cityLatLong":"52.5,13.4,9"})"), {9, 52.5}, true},
    };
    std::optional<Position> previousMemo;
    for (const auto& step : steps) {
        {
            QMutexLocker lock(&answerMutex);
            answer = step.response;
        }
        // Taken on both sides of the request, so that the timestamp can be checked against a range
        // instead of an exact time.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto received = currentPosition(service);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(received) << step.name;
        EXPECT_TRUE(received->onMainThread) << step.name;
        EXPECT_EQ(received->position.coords, step.expected) << step.name;
        // Always the time of the answer, not the memo's.
        EXPECT_GE(received->position.timestamp, before) << step.name;
        EXPECT_LE(received->position.timestamp, after) << step.name;

        const auto memo = service.memoizedPosition();
        if (step.updatesMemo) {
            ASSERT_TRUE(memo) << step.name;
            EXPECT_EQ(memo->coords, step.expected) << step.name;
            EXPECT_GE(memo->timestamp, before) << step.name;
            EXPECT_LE(memo->timestamp, after) << step.name;
        } else {
            // The comparison includes the timestamp, so a memo written again with the same
            // coordinates would be noticed.
            EXPECT_EQ(memo, previousMemo) << step.name;
        }
        previousMemo = memo;
    }

    const auto requests = server.requests();
    ASSERT_GE(requests.size(), std::size(steps)); // a closed connection may be tried again
    for (const auto& request : requests) {
        EXPECT_EQ(request.path, "/geolocation-detailed");
        EXPECT_EQ(request.header("x-lumivast-appkey"), appKey.toUtf8());
    }
    QMutexLocker lock(&linesMutex);
    // The 404 of the first step has to be the first line logged. value(0) gives an empty text if
    // nothing was logged, so the check then fails without an index out of range.
    EXPECT_EQ(lines.value(0), "wrong status code 404");
    EXPECT_FALSE(lines.join('\n').contains(appKey));
}

TEST(GeolocationService, aTimedOutRequestAnswersWithoutAPosition)
{
    TestHttpServer server;
    // The server answers after three seconds and the service gives up after 200 ms. The limit of
    // 2500 ms below lies between the two, so a reply in time cannot be the server's.
    server.setDefaultResponse({200, {}, R"({"country":"FR","cityLatLong":"1,2"})", 3000, false});
    ScopedLogSink quiet(ScopedLogSink::Channel::standardOutput, [](const QString&) {});
    BaseGeolocationService service(settingsFor(server, 200ms));

    QElapsedTimer elapsed;
    elapsed.start();
    const auto answer = currentPosition(service);
    ASSERT_TRUE(answer);
    EXPECT_LT(elapsed.elapsed(), 2500);
    EXPECT_EQ(answer->position.coords, (Coords{-1, -1}));
}

TEST(GeolocationService, anAnswerAfterTheServiceIsGoneCarriesNoPosition)
{
    TestHttpServer server;
    // The delay lets the block below end, and the service with it, before the server has answered.
    server.setDefaultResponse({200, {}, R"({"country":"FR","cityLatLong":"1,2"})", 200, false});
    ScopedLogSink quiet(ScopedLogSink::Channel::standardOutput, [](const QString&) {});

    // Declared outside the block because the callback writes to it after the service is gone.
    std::optional<Position> received;
    {
        BaseGeolocationService service(settingsFor(server));
        service.getCurrentPosition([&](const Position& position) { received = position; });
    }
    QElapsedTimer timer;
    timer.start();
    while (!received && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(received);
    // The server's "1,2" would read as {2, 1}, so this shows that its answer was not used.
    EXPECT_EQ(received->coords, (Coords{-1, -1}));
}

TEST(GeolocationService, takesItsServiceAndKeyFromTheEnvironment)
{
    // The environment belongs to the whole process, so the values are kept to be put back for the
    // tests that follow.
    const QByteArray previousEndpoint = qgetenv("LUMIVAST_GEOLOCATION_ENDPOINT");
    const QByteArray previousKey = qgetenv("LUMIVAST_APP_KEY");

    qunsetenv("LUMIVAST_GEOLOCATION_ENDPOINT");
    qunsetenv("LUMIVAST_APP_KEY");
    const auto builtIn = BaseGeolocationService::defaultSettings();
    EXPECT_TRUE(builtIn.endpoint.startsWith("https://"));
    EXPECT_TRUE(builtIn.endpoint.endsWith("/geolocation-detailed"));
    // Only the form of the built-in key is checked, so the key can change without a change here.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(builtIn.appKey).hasMatch());
    EXPECT_EQ(builtIn.timeout, 60s);

    TestHttpServer server;
    server.setDefaultResponse(clientData(R"({"country":"FR","cityLatLong":"3,4"})"));
    qputenv("LUMIVAST_GEOLOCATION_ENDPOINT", server.url("/custom").toUtf8());
    qputenv("LUMIVAST_APP_KEY", appKey.toUtf8());
    ScopedLogSink quiet(ScopedLogSink::Channel::standardOutput, [](const QString&) {});
    // Made without settings, so it depends on the two variables, which must be set before this
    // line.
    BaseGeolocationService service;
    const auto answer = currentPosition(service);

    // Put back before the assertions, since a failed ASSERT leaves the function at once and would
    // skip this. qgetenv() gives an empty array for a variable that is not set, so an empty value
    // is unset again.
    for (const auto& [name, value] : {std::pair{"LUMIVAST_GEOLOCATION_ENDPOINT", previousEndpoint}, {"LUMIVAST_APP_KEY", previousKey}}) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ASSERT_TRUE(answer);
    // "3,4" is latitude and then longitude, hence {4, 3}.
    EXPECT_EQ(answer->position.coords, (Coords{4, 3}));
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(server.requests()[0].path, "/custom");
    EXPECT_EQ(server.requests()[0].header("x-lumivast-appkey"), appKey.toUtf8());
}
