/*
 * Runs the autocomplete service against a local test server and checks the request it sends, how
 * it reads the answer and how it reports failure. The service puts the term into a URL format,
 * sends it through a shared session and hands either Suggestions or a WebAutocompleteError to the
 * callback. An Answers object collects these results while the test runs the main queue. A service
 * must be held until its answer has come, because a released one calls nothing. The endpoint test
 * and the last test need no server.
 */
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"

#include "AddressBarPrinting.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

using namespace lumivast;

namespace {

// "%@" marks the place of the term. The tests put either a public host or the server's base
// address in front.
const QString path = QStringLiteral("/complete/search?client=chrome&q=%@");

TEST(GoogleChromeWebAutocompleteService, theEndpointIsOnTheHostOfItsSettingElseOnThePublicService)
{
    // Without a setting the public service answers, over HTTPS and with no key; nothing here
    // sends it a request.
    const QString publicService = "https://suggestqueries.google.com" + path;
    const struct {
        QByteArray setting;
        QString urlFormat;
    } cases[] = {
        {"", publicService},
        {"  ", publicService},
        {"suggest.test", "https://suggest.test" + path},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080" + path},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.setting.toStdString());
        // The variable changes with each case, so standardUrlFormat() has to read it anew on every
        // call.
        const test::ScopedEnvironment setting("LUMIVAST_SEARCH_SUGGESTION_HOST", row.setting);
        EXPECT_EQ(GoogleChromeWebAutocompleteService::standardUrlFormat(), row.urlFormat);
    }
}

// The answers of one service, each with whether it came on the main thread.
struct Answers {
    std::vector<WebAutocompleteResult> results;
    bool allOnTheMainThread = true;

    // The callback captures this object's address, so the object must not be moved and must live
    // for as long as an answer may still arrive.
    WebAutocompleteService::Callback callback()
    {
        return [this](const WebAutocompleteResult& result) {
            // Once false the flag stays false, so one answer on another thread is remembered
            // however many follow.
            allOnTheMainThread = allOnTheMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            results.push_back(result);
        };
    }
    // Returns once at least this many answers are there. A test that wants an exact number checks
    // the size itself.
    bool waitFor(size_t count) { return test::runMainQueueUntil([&] { return results.size() >= count; }); }
};

struct WebAutocompleteServiceTest : ::testing::Test {
    // Declared before the session, so it is destroyed after it and is still there while the
    // session shuts down.
    test::TestHttpServer server;
    // Outlives the services, so that a request of a released service still goes on.
    std::shared_ptr<api::UrlSession> session = api::UrlSession::ephemeral();

    std::shared_ptr<GoogleChromeWebAutocompleteService> makeService()
    {
        return std::make_shared<GoogleChromeWebAutocompleteService>(server.baseUrl() + path, session);
    }

    // The one answer of the server for one term.
    WebAutocompleteResult answerFor(const QByteArray& body, int status = 200)
    {
        server.setDefaultResponse(test::CannedResponse::json(status, body));
        Answers answers;
        // Kept in a local variable until the wait is over; a temporary would be released before
        // its answer.
        const auto service = makeService();
        service->autocomplete("term", answers.callback());
        EXPECT_TRUE(answers.waitFor(1));
        // When no answer came, the expectation has already failed. A default error is returned so
        // that front() is not called on an empty vector.
        return answers.results.empty() ? WebAutocompleteResult(WebAutocompleteError{}) : answers.results.front();
    }
};

Suggestions suggestions(const WebAutocompleteResult& result)
{
    const Suggestions* success = std::get_if<Suggestions>(&result);
    // The text after << is evaluated only when the expectation fails, so std::get() is reached
    // only when the result holds an error.
    EXPECT_TRUE(success) << "a failure: " << std::get<WebAutocompleteError>(result).description.toStdString();
    return success ? *success : Suggestions{};
}

TEST_F(WebAutocompleteServiceTest, asksForTheTermAsOneQueryValueWithTheBrowsersHeaders)
{
    server.setDefaultResponse(test::CannedResponse::json(200, R"(["c", [], [], [], {"google:suggesttype": []}])"));
    Answers answers;
    const auto service = makeService();
    // The term holds characters with a meaning of their own in a query, plus the two UTF-8 bytes
    // of "é". The expected query has the bytes as "%C3%A9" and the blank as "%20"; "/" and "?" may
    // stand in a query and stay as they are.
    service->autocomplete(QString::fromUtf8("c++ & tea;=#\xC3\xA9/?"), answers.callback());
    ASSERT_TRUE(answers.waitFor(1));

    ASSERT_EQ(server.requestCount(), 1);
    const test::RecordedRequest request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/complete/search");
    // "&", ";", "=", "+" and "#" cannot end the term or add a parameter.
    EXPECT_EQ(request.rawQuery, "client=chrome&q=c%2B%2B%20%26%20tea%3B%3D%23%C3%A9/?");
    EXPECT_EQ(request.header("User-Agent"),
              "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_1) AppleWebKit/604.3.5 (KHTML, like Gecko) Version/11.0.1 "
              "Safari/604.3.5");
    EXPECT_EQ(request.header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8; charset=utf-8");
    EXPECT_TRUE(request.header("Accept-Encoding").contains("gzip"));
    EXPECT_TRUE(answers.allOnTheMainThread);
}

TEST_F(WebAutocompleteServiceTest, readsTheAnswerByItsShape)
{
    const QString types = R"({"google:suggesttype": ["NAVIGATION", "QUERY", "ENTITY"]})";
    // Texts, descriptions and types are read side by side: "star.com", "Star" and "NAVIGATION"
    // make one link. A type that is neither "NAVIGATION" nor "QUERY" gives other(), which still
    // takes its place in the list. With three texts and types but two descriptions, two proposals
    // come out. The fourth element is not looked into and may be null.
    const struct {
        const char* name;
        QByteArray body;
        // An empty value means success with neither term nor proposals, the expected reading of an
        // answer with the wrong shape. It differs from "no proposals", where the shape is right
        // and the term "a" is kept.
        Suggestions expected;
    } cases[] = {
        {"texts, descriptions and types in step",
         R"(["star", ["star.com", "star wars", "star trek"], ["Star", "", "x"], [], )" + types.toUtf8() + "]",
         {"star", {Suggestion::link("star.com", "Star"), Suggestion::query("star wars", ""), Suggestion::other()}}},
        {"as far as the shortest array",
         R"(["star", ["star.com", "star wars", "star trek"], ["Star", ""], [], )" + types.toUtf8() + R"(, "more"])",
         {"star", {Suggestion::link("star.com", "Star"), Suggestion::query("star wars", "")}}},
        {"types compared with their case",
         R"(["a", ["a1", "a2"], ["", ""], null, {"google:suggesttype": ["navigation", "Query"]}])",
         {"a", {Suggestion::other(), Suggestion::other()}}},
        {"no proposals", R"(["a", [], [], [], {"google:suggesttype": []}])", {"a", {}}},
        {"four elements", R"(["a", ["a1"], [""], []])", {}},
        {"no types", R"(["a", ["a1"], [""], [], {"google:verbatimrelevance": 1300}])", {}},
        {"an empty object", R"(["a", ["a1"], [""], [], {}])", {}},
        {"types that are no strings", R"(["a", ["a1"], [""], [], {"google:suggesttype": [1]}])", {}},
        {"a term that is no string", R"([1, ["a1"], [""], [], {"google:suggesttype": ["QUERY"]}])", {}},
        {"texts that are no strings", R"(["a", [1], [""], [], {"google:suggesttype": ["QUERY"]}])", {}},
        {"an object, not an array", R"({"a": 1})", {}},
        {"a top-level fragment", R"("just text")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // suggestions() also fails the test on an error result, so even the malformed cases must
        // arrive as a success.
        EXPECT_EQ(suggestions(answerFor(c.body)), c.expected);
    }
}

TEST_F(WebAutocompleteServiceTest, anyStatusWithAnAnswerOfTheRightShapeSucceeds)
{
    const Suggestions expected{"a", {Suggestion::query("ab", "")}};
    // The body alone decides: with status 404 the proposal is still read and returned.
    EXPECT_EQ(suggestions(answerFor(R"(["a", ["ab"], [""], [], {"google:suggesttype": ["QUERY"]}])", 404)), expected);
}

TEST_F(WebAutocompleteServiceTest, anAnswerThatIsNoJsonFailsAndIsLogged)
{
    std::vector<QString> logged;
    // Collects the lines of the system log while it lives, so it has to exist before the first
    // request is sent.
    const platform::ScopedLogSink log(platform::ScopedLogSink::Channel::systemLog,
                                      [&](const QString& line) { logged.push_back(line); });
    // The last body is 1000 arrays inside one another. Its brackets balance, yet it is expected to
    // be refused like the other two.
    for (const QByteArray& body : {QByteArray("<html>busy</html>"), QByteArray(), QByteArray(1000, '[') + QByteArray(1000, ']')}) {
        SCOPED_TRACE(body.left(20).toStdString());
        // Leaves only this case's lines, so that the size below proves one log line for each
        // failure.
        logged.clear();
        const WebAutocompleteResult result = answerFor(body);
        const auto* failure = std::get_if<WebAutocompleteError>(&result);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, WebAutocompleteError::Kind::undecodable);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_EQ(logged[0], QString::fromUtf8("⚠️ GoogleAutocompleteParser.parse Error : ") + failure->description);
        EXPECT_FALSE(failure->description.isEmpty());
    }
}

TEST_F(WebAutocompleteServiceTest, aClosedConnectionOrAnAnswerOverTheCapFails)
{
    // As many letters as the cap allows, plus four characters of brackets and quotes, so the body
    // is four bytes too long. It is well-formed JSON, so the failure must come from the size; that
    // is why the kind expected below is transport and not undecodable.
    const QByteArray overCap = "[\"" + QByteArray(GoogleChromeWebAutocompleteService::maximumAnswerSize, 'a') + "\"]";
    const struct {
        const char* name;
        test::CannedResponse response;
    } cases[] = {
        {"closed without an answer", test::CannedResponse{200, {}, {}, 0, true}},
        {"an answer over 1 MiB", test::CannedResponse::json(200, overCap)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setDefaultResponse(c.response);
        Answers answers;
        const auto service = makeService();
        service->autocomplete("a", answers.callback());
        ASSERT_TRUE(answers.waitFor(1));
        const auto* failure = std::get_if<WebAutocompleteError>(&answers.results.front());
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, WebAutocompleteError::Kind::transport);
        EXPECT_TRUE(answers.allOnTheMainThread);
    }
}

TEST_F(WebAutocompleteServiceTest, overlappingRequestsEachGetTheirOwnAnswer)
{
    // The server echoes the term; the first question is answered last.
    server.setHandler([](const test::RecordedRequest& request) {
        // Takes what follows "q=", so "client=chrome&q=first" gives "first". The value is still
        // percent-encoded and is decoded only for the echo.
        const QByteArray term = request.rawQuery.mid(request.rawQuery.indexOf("q=") + 2);
        test::CannedResponse response = test::CannedResponse::json(
            200, "[\"" + QByteArray::fromPercentEncoding(term) + "\", [], [], [], {\"google:suggesttype\": []}]");
        // Holds back only the first answer, so the two come in the reverse order of the questions.
        // A service that kept one callback for all requests would mix them up.
        response.delayMs = term == "first" ? 300 : 0;
        return response;
    });
    const auto service = makeService();
    Answers first;
    Answers second;
    service->autocomplete("first", first.callback());
    service->autocomplete("second", second.callback());
    ASSERT_TRUE(first.waitFor(1));
    ASSERT_TRUE(second.waitFor(1));
    EXPECT_EQ(suggestions(first.results.front()).term, "first");
    EXPECT_EQ(suggestions(second.results.front()).term, "second");
    // Each callback must have been called exactly once; the waits above would also accept more.
    EXPECT_EQ(first.results.size(), 1u);
    EXPECT_EQ(second.results.size(), 1u);
}

TEST_F(WebAutocompleteServiceTest, aServiceReleasedBeforeTheAnswerCallsNothing)
{
    // The function is called on the spot, since the delay has to be set on the response before it
    // is handed over.
    server.setDefaultResponse([] {
        test::CannedResponse response = test::CannedResponse::json(200, R"(["a", [], [], [], {"google:suggesttype": []}])");
        response.delayMs = 200;
        return response;
    }());
    Answers released;
    // The only shared pointer is a temporary that ends with this statement, while the session of
    // the fixture keeps the request going.
    makeService()->autocomplete("a", released.callback()); // the service is gone at once
    // Makes sure the request really went out. Otherwise the missing callback would prove nothing.
    ASSERT_TRUE(server.waitForRequests(1));

    // A later question of another service is answered after the released one's.
    Answers kept;
    const auto service = makeService();
    service->autocomplete("b", kept.callback());
    ASSERT_TRUE(kept.waitFor(1));
    // Runs the queue once more, so that a call still waiting there for the released service would
    // show up before the check.
    test::runMainQueue();
    EXPECT_TRUE(released.results.empty());
}

TEST(GoogleChromeWebAutocompleteService, aTermWithoutARequestSucceedsAtOnceWithNothing)
{
    // Text with blanks and no scheme makes no usable address, even after the term is filled in, so
    // there is nothing to send.
    GoogleChromeWebAutocompleteService service("not a url %@", api::UrlSession::ephemeral());
    Answers answers;
    service.autocomplete("star", answers.callback());
    // Checked without waiting: the callback must run before autocomplete() returns. The result
    // keeps the term that was asked for, here "star", with an empty list.
    ASSERT_EQ(answers.results.size(), 1u);
    EXPECT_EQ(suggestions(answers.results.front()), (Suggestions{"star", {}}));
}

} // namespace
