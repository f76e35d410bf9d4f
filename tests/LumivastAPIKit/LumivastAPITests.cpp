/*
 * Runs LumivastAPI::clientData against a local HTTP server and checks the decoded record, the
 * lines it writes and the requests that reached the server. Each test goes through
 * requestClientData, which builds a client with a fresh line collector, waits for the completion
 * and returns both as an Outcome. Completions come on another thread, so whatever the callbacks
 * write to is held by shared pointer.
 */
#include "LumivastAPIKit/LumivastAPI.h"

#include "support/Completions.h"
#include "support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using lumivast::api::ClientData;
using lumivast::api::LumivastAPI;
using lumivast::test::CannedResponse;
using lumivast::test::Completions;
using lumivast::test::TestHttpServer;

namespace {

const QString appKey = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// The writer shares the lines, so a line written after the test stopped waiting lands in them
// rather than in a finished stack frame.
class Lines {
public:
    LumivastAPI::LineWriter writer()
    {
        // Capturing m_state by value gives the writer its own share of the State, which therefore
        // outlives the Lines object. The lock is needed because a line may be appended on one
        // thread while lines() reads on another.
        return [state = m_state](const QString& line) {
            QMutexLocker lock(&state->mutex);
            state->lines.append(line);
        };
    }
    QStringList lines() const
    {
        // The copy is made under the lock, so the caller can go through it while later lines are
        // still being added.
        QMutexLocker lock(&m_state->mutex);
        return m_state->lines;
    }

private:
    struct State {
        QMutex mutex;
        QStringList lines;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

struct Outcome {
    Completions<std::optional<ClientData>>::Call call;
    QStringList lines;
};

Outcome requestClientData(const QString& endpoint, std::chrono::milliseconds timeout = 60s, const QString& apiBaseUrl = {})
{
    Lines lines;
    LumivastAPI::Options options;
    options.writeLine = lines.writer();
    options.timeout = timeout;
    options.apiBaseUrl = apiBaseUrl;
    // Shared with the completion, which may still come after a wait that gave up.
    auto completions = std::make_shared<Completions<std::optional<ClientData>>>();
    // The client is a temporary that is destroyed at the end of this statement, so the request has
    // to run on and complete without it.
    LumivastAPI(endpoint, appKey, options).clientData([completions](std::optional<ClientData> data) { completions->add(std::move(data)); });
    EXPECT_TRUE(completions->waitFor(1));
    // The wait for a second completion is meant to run out, which adds 100 ms to every call of
    // this function.
    EXPECT_FALSE(completions->waitFor(2, 100ms)) << "completed twice";
    return {completions->calls().at(0), lines.lines()};
}

} // namespace

TEST(LumivastAPI, answersOffTheMainThreadWithTheDecodedRecordOrNothing)
{
    TestHttpServer server;
    server.setResponse("/country", CannedResponse::json(200, R"({"country":"US"})"));
    server.setResponse("/full", CannedResponse::json(200, R"({"country":"FR","region":"IDF","city":"Paris","cityLatLong":"48.85,2.35","userIP":"1.2.3.4"})"));
    server.setResponse("/no-country", CannedResponse::json(200, R"({"city":"Paris"})"));
    server.setResponse("/empty", CannedResponse::json(200, ""));
    server.setResponse("/html", {200, {}, "<html>oops</html>"});
    server.setResponse("/error", CannedResponse::json(500, R"({"country":"US"})"));
    server.setResponse("/closed", {200, {}, {}, 0, true});
    server.setResponse("/slow", {200, {}, R"({"country":"US"})", 3000, false});
    // The JSON takes 16 bytes and is whole after two pieces of 8, but the spaces stretch the
    // answer to 4016 bytes, or 502 pieces 50 ms apart: about 25 seconds.
    server.setResponse("/dripping", CannedResponse::dripping(R"({"country":"US"})" + QByteArray(4000, ' '), 8, 50));
    // Decodable, were it not for its size or its depth.
    const QByteArray large = R"({"country":"US","padding":")" + QByteArray(LumivastAPI::maximumAnswerSize, 'x') + R"("})";
    server.setResponse("/large", CannedResponse::json(200, large));
    // With the object around them the 100 arrays make 101 levels. The size is no obstacle, so the
    // body is still written as a line and only the decoding refuses it.
    const QByteArray deep = R"({"country":"US","nested":)" + QByteArray(100, '[') + QByteArray(100, ']') + "}";
    server.setResponse("/deep", CannedResponse::json(200, deep));

    struct Case {
        QByteArray path;
        std::optional<ClientData> expected;
        QStringList lines; // a line ending in "*" is matched by its beginning
        std::chrono::milliseconds timeout = 60s;
    };
    // The body of a 200 answer is written as it came, even if it does not decode, so an empty body
    // gives one empty line. Any other status and any failed request give a message in place of the
    // body.
    const Case cases[] = {
        {"/country", ClientData{"US", {}, {}, {}, {}}, {R"({"country":"US"})"}},
        {"/full", ClientData{"FR", "IDF", "Paris", "48.85,2.35", "1.2.3.4"},
         {R"({"country":"FR","region":"IDF","city":"Paris","cityLatLong":"48.85,2.35","userIP":"1.2.3.4"})"}},
        {"/no-country", std::nullopt, {R"({"city":"Paris"})"}},
        {"/empty", std::nullopt, {""}},
        {"/html", std::nullopt, {"<html>oops</html>"}},
        {"/missing", std::nullopt, {"wrong status code 404"}},
        {"/error", std::nullopt, {"wrong status code 500"}},
        {"/closed", std::nullopt, {"error *"}},
        {"/slow", std::nullopt, {"error The request timed out."}, 200ms},
        {"/dripping", std::nullopt, {"error The request timed out."}, 300ms},
        {"/large", std::nullopt, {"error The answer is larger than 262144 bytes."}},
        {"/deep", std::nullopt, {QString::fromLatin1(deep)}},
    };
    for (const auto& c : cases) {
        QElapsedTimer elapsed;
        elapsed.start();
        const Outcome outcome = requestClientData(server.url(c.path), c.timeout);
        EXPECT_FALSE(outcome.call.onMainThread) << c.path.constData();
        EXPECT_EQ(outcome.call.value, c.expected) << c.path.constData();
        // Asserted, because the loop below indexes outcome.lines by the positions of c.lines.
        ASSERT_EQ(outcome.lines.size(), c.lines.size()) << c.path.constData() << ": " << outcome.lines.join('|').toStdString();
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            if (c.lines[i].endsWith('*'))
                EXPECT_TRUE(outcome.lines[i].startsWith(c.lines[i].chopped(1))) << outcome.lines[i].toStdString();
            else
                EXPECT_EQ(outcome.lines[i], c.lines[i]) << c.path.constData();
        }
        // Includes the 100 ms spent looking for a second completion. The bound lies under the 3
        // seconds of /slow and the 25 of /dripping, so it holds only if the timeout ends them.
        EXPECT_LT(elapsed.elapsed(), 2500) << c.path.constData();
    }
}

TEST(LumivastAPI, sendsTheAppKeyOnEveryRequestAndNeverLogsIt)
{
    TestHttpServer server;
    server.setDefaultResponse(CannedResponse::json(200, R"({"country":"US"})"));
    QStringList lines;
    for (const QByteArray path : {"/first", "/second", "/missing"}) {
        // The last request fails with a 404, so the line written for a failure is searched for the
        // key as well.
        if (path == "/missing")
            server.setDefaultResponse({404, {}, {}});
        lines += requestClientData(server.url(path)).lines;
    }

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.body, "");
        EXPECT_EQ(request.header("x-lumivast-appkey"), appKey.toUtf8());
    }
    EXPECT_FALSE(lines.join('\n').contains(appKey));
}

TEST(LumivastAPI, appendsClientOnlyToEndpointsUnderTheApiBaseUrl)
{
    TestHttpServer server;
    server.setDefaultResponse(CannedResponse::json(200, R"({"country":"US"})"));
    const QString base = server.url("/api/");

    struct Case {
        QString endpoint;
        QString apiBaseUrl; // empty: the setting
        QByteArray expectedPath;
    };
    // The base ends in a slash, so /apix/ does not count as lying under /api/. The last row passes
    // no base, and the client then takes it from the environment variable set below.
    const Case cases[] = {
        {server.url("/api/v1/"), base, "/api/v1/client"},
        {server.url("/api/"), base, "/api/client"},
        {server.url("/geolocation-detailed"), base, "/geolocation-detailed"},
        {server.url("/apix/"), base, "/apix/"},
        {server.url("/api/v2/"), {}, "/api/v2/client"},
    };
    const QByteArray previous = qgetenv("LUMIVAST_API_BASE_URL");
    qputenv("LUMIVAST_API_BASE_URL", base.toUtf8());
    EXPECT_EQ(LumivastAPI::defaultApiBaseUrl(), base);
    for (const auto& c : cases)
        requestClientData(c.endpoint, 60s, c.apiBaseUrl);
    // qgetenv gives an empty array for an unset variable too, so an empty previous value is
    // treated as unset and the variable removed. Only then can the built-in default be checked.
    qputenv("LUMIVAST_API_BASE_URL", previous);
    if (previous.isEmpty()) {
        qunsetenv("LUMIVAST_API_BASE_URL");
        EXPECT_EQ(LumivastAPI::defaultApiBaseUrl(), "https://api.lumivast.com/");
    }

    const auto requests = server.requests();
    // requestClientData waits for each completion before the next request starts, so the requests
    // stand in the order of the cases.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(requests[qsizetype(i)].path, cases[i].expectedPath) << cases[i].endpoint.toStdString();
}

TEST(LumivastAPI, anEndpointThatIsNoUrlCompletesWithNothing)
{
    // The addresses are empty, without a scheme, with a space in the host, and of a scheme other
    // than HTTP. Each must still complete off the main thread and write exactly one line.
    for (const QString& endpoint : {QString(), QStringLiteral("not a url"), QStringLiteral("http://exa mple.com/"), QStringLiteral("ftp://example.com/")}) {
        const Outcome outcome = requestClientData(endpoint);
        EXPECT_EQ(outcome.call.value, std::nullopt) << endpoint.toStdString();
        EXPECT_FALSE(outcome.call.onMainThread);
        ASSERT_EQ(outcome.lines.size(), 1);
        EXPECT_TRUE(outcome.lines[0].startsWith("error ")) << outcome.lines[0].toStdString();
    }
}
