/*
 * Runs a JustWatchDiscoveryClient against a local HTTP server and checks both ends: the exact
 * requests the server receives, and the value, thread and number of the callbacks. The fixture
 * loads canned answers into the server, the client sends through a shared session, and the
 * callbacks leave their results in Completions or in local variables. Popular and new listings
 * answer off the main thread and can be waited for by blocking, while search and title answers
 * arrive only when the test runs the main queue. Building a client already starts a download of
 * the provider catalogue, so the server sees more requests than a test makes itself, and the tests
 * pick theirs out by path. That catalogue is shared by the whole process and outlives the client
 * that fetched it.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"

#include "CatalogueTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/Completions.h"
#include "support/EventLoop.h"
#include "support/StubMediaItem.h"
#include "support/TestHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace lumivast;
using namespace lumivast::tavrin;
using platform::Url;
using test::CannedResponse;
using test::RecordedRequest;
using test::TestHttpServer;

namespace {

// The locale is a path segment, so these paths match only requests made for en_US. The title path
// ends in it too, although fetchMediaDetail is given no locale.
const QByteArray kTitlesPath = "/content/titles/en_US/popular";
const QByteArray kNewPath = "/content/titles/en_US/new";
const QByteArray kProvidersPath = "/content/providers/locale/en_US";
const QByteArray kTitlePath = "/content/titles/movie/5005/locale/en_US";
// Nothing listens on port 1 of the loopback: connections are refused at once.
const QString refusedRoot = QStringLiteral("http://127.0.0.1:1");

// The main thread is the one the application object lives in, so a QCoreApplication must exist
// before this is called.
bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Each value has a visible trace in the request body: the Netflix address comes out as the
// provider "nfx", MediaType::all as both "movie" and "show", the genre as its short name "act",
// and the IMDB score as a minimum of 6.5 under "imdb:score". The page is 2 while the popular
// fixture answers page 1, which shows whether a result took its page from the request or from the
// answer.
TavrinFilter exampleFilter(QString locale = "en_US")
{
    return TavrinFilter(std::move(locale), "US", {Url::fromString("https://www.netflix.com").value()}, MediaType::all,
                        {{1, "Action & Adventure", "act"}}, 1900, 2020, 2, {{"IMDB", 6.5}});
}

CannedResponse fixture(const char* name)
{
    return CannedResponse::json(200, test::fixtureData(QStringLiteral("catalogue/") + name));
}

// The catalogue service of the fixtures: search and popular share a path, the body tells them apart.
void serveFixtures(TestHttpServer& server)
{
    server.setResponse(kTitlesPath, fixture("popular-page.json"));
    server.setResponse(kNewPath, fixture("new-titles-page.json"));
    server.setResponse(kTitlePath, fixture("title-offers.json"));
    server.setResponse(kProvidersPath, fixture("providers.json"));
}

// Listings and catalogue share one root, so a single server sees both kinds of request. The
// failure tests overwrite one of the two afterwards and leave the other working.
JustWatchEndpoints endpointsAt(const QString& root)
{
    return JustWatchEndpoints{ServiceRoot::fromString(root), ServiceRoot::fromString(root), test::exampleRoots()};
}

std::shared_ptr<api::UrlSession> newSession()
{
    return std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}});
}

// The "body" query value as the server decodes it.
QString decodedBody(const RecordedRequest& request)
{
    const QByteArray prefix = "body=";
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(request.rawQuery.startsWith(prefix)) << request.rawQuery.toStdString();
    // Everything after the prefix is taken as the body. An unescaped & or a second parameter would
    // therefore stay in the text and fail the comparison. Bytes that are not UTF-8 yield a marker
    // text that fails it as well, instead of an exception.
    return platform::percentDecoded(QString::fromLatin1(request.rawQuery.mid(prefix.size()))).value_or("<not UTF-8>");
}

RecordedRequest lastRequestTo(const TestHttpServer& server, const QByteArray& path)
{
    const QList<RecordedRequest> requests = server.requests();
    // Searched from the newest backwards, because a test may send several requests to one path and
    // wants the one it has just made.
    for (auto request = requests.crbegin(); request != requests.crend(); ++request) {
        if (request->path == path)
            return *request;
    }
    // Records the failure and still returns an empty record, so the caller's comparisons fail one
    // by one instead of reading past the list.
    ADD_FAILURE() << "no request to " << path.toStdString();
    return {};
}

// Collects the lines printed to standard output while it exists. The sink is declared last, so the
// mutex and the list are built before the first line can arrive and are destroyed after the sink.
// Keep that order when adding members. The sink holds a pointer to this object, which must
// therefore stay where it was built.
struct PrintedLines {
    // Returns a copy taken under the lock, so a caller can filter it while other threads go on
    // printing.
    QStringList lines() const
    {
        std::lock_guard lock(mutex);
        return m_lines;
    }
    mutable std::mutex mutex;
    QStringList m_lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) {
                                     std::lock_guard lock(mutex);
                                     m_lines << line;
                                 }};
};

// The answers are set in the constructor because building a client sends a request at once.
// GoogleTest makes a new fixture for each test, so the recorded requests start from none, but the
// provider catalogue belongs to the process and has to be emptied by hand to keep one test from
// leaking into the next.
struct Catalogue : ::testing::Test {
    Catalogue() { serveFixtures(server); }
    ~Catalogue() override { tavrin::setJustWatchProviders({}); }

    TestHttpServer server;
    std::shared_ptr<api::UrlSession> session = newSession();
};

// Compares the text itself, not the parsed JSON, so the order of keys, the escapes and the spacing
// are all fixed, down to the blank in ["movie", "show"].
TEST_F(Catalogue, sendsEachListingTheBodyTextByteForByte)
{
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
    // The one place marker stands for the page size. The years, the genre, the score and page 2
    // are those of exampleFilter.
    const QString filterBody =
        R"({"age_certifications":[],"content_types":["movie", "show"],"genres":["act"],"languages":null,"min_price":null,)"
        R"("max_price":null,"presentation_types":[],"release_year_from":1900,"release_year_until":2020,)"
        R"("scoring_filter_types":{"imdb:score":{"min_scoring_value":6.5}},"timeline_type":null,"q":null,"person_id":null,)"
        R"("sort_by":null,"sort_asc":null,"providers":["nfx"],"query":null,"monetization_types":["flatrate"],"page":2,)"
        R"("page_size":%1})";
    // A search takes none of the filter's genres, years, scores or providers into its body, and
    // asks for page 1 although the filter says 2. The query must be filled in first and the size
    // second: arg replaces the lowest marker left. With the query "1+1 #2 %41" the text then holds
    // both %2 and %41, and since 2 is lower than 41 the size lands in its own place and the query
    // stays whole.
    const QString searchBody =
        R"({"age_certifications":[],"content_types":[],"genres":[],"languages":null,"min_price":null,"max_price":null,)"
        R"("presentation_types":[],"release_year_from":null,"release_year_until":null,"scoring_filter_types":null,)"
        R"("timeline_type":null,"q":null,"person_id":null,"sort_by":null,"sort_asc":null,"providers":null,"query":%1,)"
        R"("monetization_types":["flatrate"],"page":1,"page_size":%2})";

    struct Case {
        const char* name;
        std::function<void()> request;
        QByteArray path;
        QString body;
    };
    test::Completions<int> answered;
    // Takes whatever a callback is given, so it serves both MediaCollection and
    // TimedMediaCollection. The value added means nothing; only the number of entries is used.
    const auto count = [&answered](auto&&...) { answered.add(0); };
    const Case cases[] = {
        {"popular", [&] { client.fetchPopularMedias(exampleFilter(), std::nullopt, count); }, kTitlesPath, filterBody.arg(20)},
        {"popular, ten a page", [&] { client.fetchPopularMedias(exampleFilter(), 10, count); }, kTitlesPath, filterBody.arg(10)},
        {"new", [&] { client.fetchNewMedias(exampleFilter(), 0, count); }, kNewPath, filterBody.arg(0)},
        {"search with a slash", [&] { client.searchMedias("AC/DC", exampleFilter(), 9, count); }, kTitlesPath,
         searchBody.arg(R"("AC\/DC")").arg(9)},
        {"search with a quote", [&] { client.searchMedias(R"(The "Best")", exampleFilter(), std::nullopt, count); },
         kTitlesPath, searchBody.arg(R"("The \"Best\"")").arg(20)},
        {"search with query marks", [&] { client.searchMedias("Fish & Chips = 1+1 #2 %41", exampleFilter(), 20, count); },
         kTitlesPath, searchBody.arg(R"("Fish & Chips = 1+1 #2 %41")").arg(20)},
        {"search beyond ASCII", [&] { client.searchMedias(QString::fromUtf8("Am\xC3\xA9lie \xF0\x9F\x8E\xAC"), exampleFilter(), 20, count); },
         kTitlesPath, searchBody.arg(QString::fromUtf8("\"Am\xC3\xA9lie \xF0\x9F\x8E\xAC\"")).arg(20)},
    };
    // The completions are shared by all cases and never cleared, so each round waits for one more
    // than the last.
    size_t calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request();
        ++calls;
        // Search answers on the main queue, the listings on the loader thread.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return answered.calls().size() >= calls; }));
        const RecordedRequest request = lastRequestTo(server, c.path);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(decodedBody(request), c.body);
        EXPECT_EQ(request.header("Accept"), "application/json, text/plain, */*");
        EXPECT_EQ(request.header("Referer"), "https://www.example.com/");
        EXPECT_EQ(request.header("Origin"), "https://www.example.com/");
        // Sent with a GET as well: the JSON travels in the query string.
        EXPECT_EQ(request.header("Content-Type"), "application/json;charset=utf-8");
        EXPECT_EQ(request.header("User-Agent"), JustWatchDiscoveryClient::userAgent);
    }
}

// Makes one request of each kind in turn and checks what was read from the fixture and which
// thread delivered it.
TEST_F(Catalogue, readsEachAnswerAndCallsBackOnItsQueue)
{
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);

    test::Completions<MediaCollection> popular;
    client.fetchPopularMedias(exampleFilter(), std::nullopt, [&](MediaCollection page) { popular.add(std::move(page)); });
    // Blocks without running the main queue. This works only because the listing calls back from
    // another thread; an answer posted to the main queue would not arrive here.
    ASSERT_TRUE(popular.waitFor(1));
    const auto popularCall = popular.calls().front();
    EXPECT_FALSE(popularCall.onMainThread);
    EXPECT_FALSE(popularCall.value.failed);
    // The page comes from the answer: the filter asked for 2.
    EXPECT_EQ(popularCall.value.page, 1);
    EXPECT_TRUE(popularCall.value.hasNextPage);
    ASSERT_EQ(popularCall.value.items.size(), 3);
    EXPECT_EQ(popularCall.value.items[0]->title(), "The Lantern Keeper");
    EXPECT_EQ(popularCall.value.items[0]->posterURL()->absoluteString(), "https://images.example.com/poster/8002/s332");

    test::Completions<TimedMediaCollection> fresh;
    client.fetchNewMedias(exampleFilter(), std::nullopt, [&](TimedMediaCollection page) { fresh.add(std::move(page)); });
    ASSERT_TRUE(fresh.waitFor(1));
    const auto freshCall = fresh.calls().front();
    EXPECT_FALSE(freshCall.onMainThread);
    const TimedMediaCollection& days = freshCall.value;
    EXPECT_EQ(days.page, 1);
    EXPECT_TRUE(days.hasNextPage);
    ASSERT_EQ(days.timedCollection.size(), 2);
    EXPECT_EQ(days.timedCollection[0].date, QDateTime(QDate(2026, 12, 12), QTime(0, 0), Qt::UTC));
    QStringList firstDay;
    for (const auto& item : days.timedCollection[0].collection.items)
        firstDay << item->identifier();
    EXPECT_EQ(firstDay, (QStringList{"4001", "4002", "4001", "4003"})); // providers joined, repeats kept
    // Paging belongs to the listing as a whole, so the collection inside a day carries page 0 and
    // no next page, whatever the outer values are.
    EXPECT_EQ(days.timedCollection[0].collection.page, 0);
    EXPECT_FALSE(days.timedCollection[0].collection.hasNextPage);

    // Plain variables are enough here, since the callback runs on this thread, inside the wait
    // below.
    std::optional<MediaCollection> found;
    bool searchOnMain = false;
    client.searchMedias("lantern", exampleFilter(), std::nullopt, [&](MediaCollection page) {
        searchOnMain = onMainThread();
        found = std::move(page);
    });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return found.has_value(); }));
    EXPECT_TRUE(searchOnMain);
    // Search is served the same fixture as the popular listing above, which read page 1 and a next
    // page from it. The titles are the same; only the paging is dropped.
    EXPECT_EQ(found->items.size(), 3);
    EXPECT_EQ(found->page, 0); // a search never pages
    EXPECT_FALSE(found->hasNextPage);

    int detailCalls = 0;
    std::optional<MediaDetailResult> detail;
    bool detailOnMain = false;
    client.fetchMediaDetail("5005", "movie", [&](MediaDetailResult result) {
        ++detailCalls;
        detailOnMain = onMainThread();
        detail = std::move(result);
    });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return detail.has_value(); }));
    EXPECT_TRUE(detailOnMain);
    // Two levels are checked: the optional says that an answer came, the result inside it that the
    // answer is a title. value() below may only be used once the second holds.
    ASSERT_TRUE(*detail);
    EXPECT_EQ(detail->value()->title(), "The Glass Orchard");
    EXPECT_EQ(detail->value()->imdbURL()->absoluteString(), "http://ratings.example.com:8080/title/tt0000501/");
    // Keeps the queue running a little longer, so that a second callback would be counted.
    test::runMainQueueFor(50);
    EXPECT_EQ(detailCalls, 1);
}

// The two listings decide on a next page by different rules: popular compares page numbers, new
// only looks at whether the answer holds any days.
TEST_F(Catalogue, reportsNextPagesOfPopularAndNewListings)
{
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
    struct PopularCase {
        const char* answer;
        std::optional<qint64> page;
        bool hasNextPage;
    };
    // A next page exists while page is below total_pages: 2 of 3 has one, 3 of 3 and 4 of 3 have
    // none. If either number is missing there is no next page, and a missing page stays empty
    // instead of becoming 0 or 1.
    const PopularCase popularCases[] = {
        {R"({"page":2,"total_pages":3,"page_size":20,"items":[]})", 2, true},
        {R"({"page":3,"total_pages":3,"page_size":20,"items":[]})", 3, false},
        {R"({"page":4,"total_pages":3,"page_size":20,"items":[]})", 4, false},
        {R"({"page":1,"page_size":20,"items":[]})", 1, false},
        {R"({"total_pages":3,"page_size":20,"items":[]})", std::nullopt, false},
    };
    for (const PopularCase& c : popularCases) {
        SCOPED_TRACE(c.answer);
        server.setResponse(kTitlesPath, CannedResponse::json(200, c.answer));
        // Made anew for each case, so that waiting for one answer means this case's answer.
        test::Completions<MediaCollection> answers;
        client.fetchPopularMedias(exampleFilter(), std::nullopt, [&](MediaCollection page) { answers.add(std::move(page)); });
        ASSERT_TRUE(answers.waitFor(1));
        const MediaCollection page = answers.calls().front().value;
        EXPECT_EQ(page.page, c.page);
        EXPECT_EQ(page.hasNextPage, c.hasNextPage);
        EXPECT_FALSE(page.failed); // a readable empty answer is no failure
    }

    struct NewCase {
        const char* answer;
        bool hasNextPage;
        bool datedByTheAnswer;
    };
    // One day is enough for a next page, even if it lists no providers. A date that cannot be
    // read, be it a word or the impossible 30 February, does not fail the listing: the day stays
    // and is dated with the current time. In the case without days the last flag has no effect, as
    // there is no day to check.
    const NewCase newCases[] = {
        {R"({"days":[{"date":"2026-12-01","providers":[]}],"page":10,"page_size":10,"skip_count":0})", true, true},
        {R"({"days":[],"page":1,"page_size":10,"skip_count":0})", false, true},
        {R"({"days":[{"date":"yesterday","providers":[]}],"page":1,"page_size":10,"skip_count":0})", true, false},
        {R"({"days":[{"date":"2026-02-30","providers":[]}],"page":1,"page_size":10,"skip_count":0})", true, false},
    };
    for (const NewCase& c : newCases) {
        SCOPED_TRACE(c.answer);
        server.setResponse(kNewPath, CannedResponse::json(200, c.answer));
        test::Completions<TimedMediaCollection> answers;
        // Taken before the request goes out, so a date filled in by the client must lie between
        // this moment and the check below.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        client.fetchNewMedias(exampleFilter(), std::nullopt, [&](TimedMediaCollection page) { answers.add(std::move(page)); });
        ASSERT_TRUE(answers.waitFor(1));
        const TimedMediaCollection page = answers.calls().front().value;
        EXPECT_EQ(page.hasNextPage, c.hasNextPage);
        EXPECT_FALSE(page.failed);
        for (const TimedMedia& day : page.timedCollection) {
            if (c.datedByTheAnswer)
                EXPECT_EQ(day.date, QDateTime(QDate(2026, 12, 1), QTime(0, 0), Qt::UTC));
            else
                EXPECT_TRUE(day.date >= before && day.date <= QDateTime::currentDateTimeUtc());
        }
    }
}

TEST_F(Catalogue, readingAListingPageByPageStopsAtItsLastPage)
{
    // A catalogue of three pages of one title each, answering whatever page is asked for.
    const qint64 totalPages = 3;
    server.setHandler([&](const RecordedRequest& request) {
        if (request.path != kTitlesPath)
            return fixture("providers.json");
        // The page is read back out of the body the client sent, so the answer repeats what was
        // really asked for and not what the test meant to ask.
        const qint64 asked = QJsonDocument::fromJson(decodedBody(request).toUtf8()).object().value("page").toInteger();
        // Past the end the list is empty, which the check on the items in the loop below would
        // report.
        const QByteArray items = asked <= totalPages ? R"([{"id":1,"title":"One","full_path":"/us/movie/one","object_type":"movie"}])" : "[]";
        return CannedResponse::json(200, R"({"page":)" + QByteArray::number(asked) + R"(,"total_pages":)"
                                              + QByteArray::number(totalPages) + R"(,"page_size":1,"items":)" + items + "}");
    });
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
    ASSERT_TRUE(server.waitForRequests(1)); // the provider catalogue

    // As the grid does: the next page while the last answer says there is one.
    QList<std::optional<qint64>> pages;
    // The limit leaves room for two pages too many, so reading past the end is noticed, and it
    // still ends the loop if the answers keep promising another page.
    for (qint64 page = 1; page <= totalPages + 2; ++page) {
        test::Completions<MediaCollection> answers;
        client.fetchPopularMedias(TavrinFilter("en_US", "US", {}, MediaType::all, {}, 1900, 2020, page, {}), 1,
                                  [&](MediaCollection answer) { answers.add(std::move(answer)); });
        ASSERT_TRUE(answers.waitFor(1));
        const MediaCollection answer = answers.calls().front().value;
        pages << answer.page;
        EXPECT_FALSE(answer.items.isEmpty()) << "page " << page << " is past the end";
        if (!answer.hasNextPage)
            break;
    }
    // Answers 1 and 2 are below the total of 3 and lead on; answer 3 ends the loop.
    EXPECT_EQ(pages, (QList<std::optional<qint64>>{1, 2, 3}));
    // The pages seen are not enough: counting the requests also shows that no page was fetched
    // twice or ahead of time.
    int listingRequests = 0;
    for (const RecordedRequest& request : server.requests())
        listingRequests += request.path == kTitlesPath;
    EXPECT_EQ(listingRequests, totalPages);
}

// How one listing ended: whether it called back before returning, on which thread, and with what.
struct Outcome {
    int calls = 0;
    bool beforeReturning = false;
    bool onMainThread = false;
    bool failed = false;
};

enum class Listing { search, popular, fresh };

// Starts one listing and reports how it ended. The callback notes whether the flag set after the
// call was still unset, which is how an answer given inside the call is told from a later one. The
// flags are atomic because popular and new listings may call back from another thread.
Outcome runListing(JustWatchDiscoveryClient& client, Listing listing, const TavrinFilter& filter)
{
    test::Completions<bool> answers;
    std::atomic<bool> returned{false};
    std::atomic<bool> before{false};
    const auto record = [&](bool failed) {
        // Stored before the answer is added, since the wait below ends as soon as it sees the
        // answer and the flag is read after that.
        before = !returned;
        answers.add(failed);
    };
    switch (listing) {
    case Listing::search:
        client.searchMedias("x", filter, std::nullopt, [&](MediaCollection page) { record(page.failed); });
        break;
    case Listing::popular:
        client.fetchPopularMedias(filter, std::nullopt, [&](MediaCollection page) { record(page.failed); });
        break;
    case Listing::fresh:
        client.fetchNewMedias(filter, std::nullopt, [&](TimedMediaCollection page) { record(page.failed); });
        break;
    }
    returned = true;
    // Search answers on the main queue, which this loop runs.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return !answers.calls().empty(); }, 10000));
    // Gives a second callback time to arrive, so that the count of calls means something.
    test::runMainQueueFor(30);
    const auto calls = answers.calls();
    Outcome outcome;
    outcome.calls = int(calls.size());
    // Without a callback the outcome keeps its defaults, with no calls and not failed, and the
    // test fails on those instead of reading an empty list.
    if (!calls.empty()) {
        outcome.beforeReturning = before;
        outcome.onMainThread = calls.front().onMainThread;
        outcome.failed = calls.front().value;
    }
    return outcome;
}

// Runs six causes of failure through all three listings, 18 runs in all. If no address can be
// formed, the callback comes inside the call, on the caller's thread, for search too. Failures
// after that point arrive where the listing's good answers do.
TEST_F(Catalogue, everyListingFailureCallsBackOnceMarkedFailed)
{
    struct Case {
        const char* name;
        std::function<void(TestHttpServer&)> serve;
        std::optional<QString> root; // none: no listing root at all
        QString locale;
        const char* printed; // the start of the printed line, "" for none
        bool immediately;
    };
    const QByteArray html = "<html><body>Service unavailable</body></html>";
    // One byte over the limit, and blanks only. Blanks are not valid JSON, so an answer that got
    // past the limit would print a parse error, and the case expects no such line.
    const QByteArray oversized(int(JustWatchDiscoveryClient::maximumListingSize) + 1, ' ');
    const Case cases[] = {
        {"no listing root", {}, std::nullopt, "en_US", "", true},
        {"a locale that forms no address", {}, server.baseUrl(), "en US", "", true},
        {"a refused connection", {}, refusedRoot, "en_US", "", false},
        {"an error page", [&](TestHttpServer& s) {
             s.setResponse(kTitlesPath, {503, {{"Content-Type", "text/html"}}, html});
             s.setResponse(kNewPath, {503, {{"Content-Type", "text/html"}}, html});
         },
         server.baseUrl(), "en_US", "*", false},
        {"an answer over the size cap", [&](TestHttpServer& s) {
             s.setResponse(kTitlesPath, CannedResponse::json(200, oversized));
             s.setResponse(kNewPath, CannedResponse::json(200, oversized));
         },
         server.baseUrl(), "en_US", "", false},
        {"one bad title", [&](TestHttpServer& s) {
             s.setResponse(kTitlesPath, CannedResponse::json(200, test::editedFixture("popular-page.json", [](nlohmann::json& tree) {
                 // The other two titles are still readable, yet the listing fails as a whole: a
                 // bad title is not skipped.
                 tree["items"][2]["title"] = nullptr;
             })));
             s.setResponse(kNewPath, CannedResponse::json(200, test::editedFixture("new-titles-page.json", [](nlohmann::json& tree) {
                 // An identifier sent as text is refused, although items hand theirs out as text.
                 tree["days"][1]["providers"][0]["items"][0]["id"] = "4004";
             })));
         },
         server.baseUrl(), "en_US", "*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a function keep the fixture's answers, as their requests are not meant to
        // get that far.
        if (c.serve)
            c.serve(server);
        JustWatchEndpoints endpoints = endpointsAt(server.baseUrl());
        // Only the listing root is replaced. The provider catalogue still loads from the working
        // server.
        endpoints.listing = c.root ? ServiceRoot::fromString(*c.root) : std::nullopt;
        JustWatchDiscoveryClient client(endpoints, session);
        for (const Listing listing : {Listing::search, Listing::popular, Listing::fresh}) {
            SCOPED_TRACE(int(listing));
            // One capture for each run, so the single line expected below belongs to this listing.
            PrintedLines printed;
            const Outcome outcome = runListing(client, listing, exampleFilter(c.locale));
            EXPECT_EQ(outcome.calls, 1);
            EXPECT_TRUE(outcome.failed);
            if (c.immediately) {
                // On the caller's thread, before the call returned.
                EXPECT_TRUE(outcome.beforeReturning);
                EXPECT_TRUE(outcome.onMainThread);
            } else if (listing == Listing::search) {
                // The answer waits in the main queue, which does not run until the call has
                // returned.
                EXPECT_FALSE(outcome.beforeReturning);
                EXPECT_TRUE(outcome.onMainThread);
            } else {
                // Whether the call had returned is left unchecked here: the other thread may
                // answer before or after that, and both are correct.
                EXPECT_FALSE(outcome.onMainThread);
            }
            // Keeps only the lines about listings; other output, such as that of the provider
            // catalogue, may be captured too.
            const QStringList lines = printed.lines().filter(QRegularExpression("^(JSON PARSE ERROR|Error parsing json response) "));
            // The case only says whether a line is due. How it begins depends on the listing: new
            // listings have their own wording, search and popular share one.
            if (QString(c.printed).isEmpty()) {
                EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
            } else {
                ASSERT_EQ(lines.size(), 1);
                EXPECT_TRUE(lines.front().startsWith(listing == Listing::fresh ? "Error parsing json response " : "JSON PARSE ERROR "))
                    << lines.front().toStdString();
            }
        }
        // The server is shared by all cases, so the answers are put back before the next one.
        serveFixtures(server);
    }
}

// Unlike the listings, a title request does not answer inside the call even when no address can be
// formed: that failure goes through the main queue as well.
TEST_F(Catalogue, everyTitleFailureCallsBackOnceOnTheMainQueue)
{
    struct Case {
        const char* name;
        std::optional<CannedResponse> answer;
        std::optional<QString> root;
        TavrinError::Kind kind;
        bool printed;
    };
    // The kind tells where it went wrong. An error page with status 404 counts as an unreadable
    // answer, because something arrived that is not a title. An answer over the limit counts as a
    // transport failure, like a refused connection. Only unreadable answers print a line.
    const Case cases[] = {
        {"no catalogue root", std::nullopt, std::nullopt, TavrinError::Kind::invalidAddress, false},
        {"a refused connection", std::nullopt, refusedRoot, TavrinError::Kind::transport, false},
        {"an error page", CannedResponse{404, {{"Content-Type", "text/html"}}, "<html>Not found</html>"}, server.baseUrl(),
         TavrinError::Kind::unreadableAnswer, true},
        {"an empty answer", CannedResponse::json(200, ""), server.baseUrl(), TavrinError::Kind::unreadableAnswer, true},
        {"an answer over the size cap",
         CannedResponse::json(200, QByteArray(int(JustWatchDiscoveryClient::maximumTitleSize) + 1, ' ')), server.baseUrl(),
         TavrinError::Kind::transport, false},
        {"a title with a bad offer", CannedResponse::json(200, test::editedFixture("title-offers.json", [](nlohmann::json& tree) {
             // A single offer without its addresses makes the whole title unreadable.
             tree["offers"][3].erase("urls");
         })),
         server.baseUrl(), TavrinError::Kind::unreadableAnswer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer)
            server.setResponse(kTitlePath, *c.answer);
        JustWatchEndpoints endpoints = endpointsAt(server.baseUrl());
        endpoints.catalogue = c.root ? ServiceRoot::fromString(*c.root) : std::nullopt;
        JustWatchDiscoveryClient client(endpoints, session);

        PrintedLines printed;
        int calls = 0;
        std::optional<MediaDetailResult> result;
        bool onMain = false;
        client.fetchMediaDetail("5005", "movie", [&](MediaDetailResult outcome) {
            ++calls;
            onMain = onMainThread();
            result = std::move(outcome);
        });
        EXPECT_EQ(calls, 0); // never before the call returns
        ASSERT_TRUE(test::runMainQueueUntil([&] { return calls > 0; }, 10000));
        test::runMainQueueFor(30);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(onMain);
        // Must hold before error() is used, so the test stops here if a title came instead.
        ASSERT_FALSE(*result);
        EXPECT_EQ(result->error().kind, c.kind);
        const QStringList lines = printed.lines().filter("*** Error parsing Media Item json: ");
        EXPECT_EQ(lines.size(), c.printed ? 1 : 0);
        if (c.printed) {
            // The printed line and the error given to the caller carry the same description.
            EXPECT_EQ(lines.front(), "*** Error parsing Media Item json: " + result->error().description);
        }
        serveFixtures(server);
    }
}

TEST_F(Catalogue, aTitleIsAskedForByTypeAndIdentifierAsOneSegmentEach)
{
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
    struct Case {
        QString type;
        QString id;
        std::optional<QByteArray> path; // none: no request, a failure
    };
    // Each part is escaped so that it stays one path segment. In "tv show/x?y" the blank becomes
    // %20, the slash %2F and the question mark %3F, and a type that already reads "%2F" becomes
    // %252F instead of turning into a slash. A dot inside a name, as in "a.b", is allowed; only
    // "." and ".." as a whole are refused.
    const Case cases[] = {
        {"movie", "5005", kTitlePath},
        {"show_season", "77", "/content/titles/show_season/77/locale/en_US"},
        {"tv show/x?y", "1#2", "/content/titles/tv%20show%2Fx%3Fy/1%232/locale/en_US"},
        {"%2F", "a.b", "/content/titles/%252F/a.b/locale/en_US"},
        // The URL loader resolves dot segments, escaped or not: they would climb out of their place.
        {"..", "5005", std::nullopt},
        {"movie", ".", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.type + " " + c.id).toStdString());
        // Counts by prefix, which leaves out the provider catalogue. The server keeps its requests
        // from case to case, so the checks compare with the count taken before the call.
        const auto titleRequests = [&] {
            int count = 0;
            for (const RecordedRequest& request : server.requests())
                count += request.path.startsWith("/content/titles/");
            return count;
        };
        const int before = titleRequests();
        std::optional<MediaDetailResult> result;
        // The call takes the identifier first, whereas the path has the type first.
        client.fetchMediaDetail(c.id, c.type, [&](MediaDetailResult outcome) { result = std::move(outcome); });
        ASSERT_TRUE(test::runMainQueueUntil([&] { return result.has_value(); }));
        if (c.path) {
            ASSERT_EQ(titleRequests(), before + 1);
            EXPECT_EQ(server.requests().back().path, *c.path);
            EXPECT_EQ(server.requests().back().header("User-Agent"), JustWatchDiscoveryClient::userAgent);
        } else {
            EXPECT_EQ(titleRequests(), before);
            ASSERT_FALSE(*result);
            EXPECT_EQ(result->error().kind, TavrinError::Kind::invalidAddress);
        }
    }
    // An item is asked for by its own identifier and type.
    test::MediaItemValues values;
    values.identifier = "5005";
    values.mediaType = "movie";
    std::optional<MediaDetailResult> detail;
    // The stub is destroyed at the end of this statement, before the answer is handled, so the
    // client must take the identifier and type during the call and not keep the item.
    client.fetchMediaDetail(test::StubMediaItem(values), [&](MediaDetailResult result) { detail = std::move(result); });
    ASSERT_TRUE(test::runMainQueueUntil([&] { return detail.has_value(); }));
    EXPECT_EQ(server.requests().back().path, kTitlePath);
    EXPECT_TRUE(*detail);
}

TEST_F(Catalogue, eachClientDownloadsTheProviderCatalogueOnceAndReplacesItOnTheMainQueue)
{
    // A known start: the checks below tell by emptiness whether the downloaded catalogue is in
    // place.
    setJustWatchProviders({});
    JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
    EXPECT_EQ(client.mediaGenres(), justWatchGenres());
    EXPECT_EQ(client.mediaScoringFilters(), justWatchScoringFilters());

    // Wait, without running the main queue, for an answer the loader delivers after the
    // catalogue's: the catalogue may be read by now, yet it is not in place.
    while (server.requestCount() < 1)
        QThread::msleep(5);
    test::Completions<bool> sentinel;
    api::UrlRequest sentinelRequest;
    sentinelRequest.url = QUrl(server.url("/sentinel"));
    // The request goes through the client's own session, as the order of answers is what counts.
    // Its result is ignored, so it does not matter what the server says to this path.
    session->dataTask(sentinelRequest, [&](const api::UrlResult&) { sentinel.add(true); });
    ASSERT_TRUE(sentinel.waitFor(1));
    EXPECT_TRUE(justWatchProviders()->isEmpty());
    ASSERT_TRUE(test::runMainQueueUntil([] { return !justWatchProviders()->isEmpty(); }));
    EXPECT_EQ(justWatchProviders()->size(), 10);

    const RecordedRequest download = lastRequestTo(server, kProvidersPath);
    EXPECT_EQ(download.method, "GET");
    // The catalogue is fetched without the headers the listings send: no referrer, and not the
    // client's user agent.
    EXPECT_TRUE(download.header("Referer").isEmpty());
    EXPECT_TRUE(download.header("User-Agent") != JustWatchDiscoveryClient::userAgent);

    // Each new client downloads it again, and each success replaces it whole.
    const JustWatchProviders first = justWatchProviders();
    JustWatchDiscoveryClient second(endpointsAt(server.baseUrl()), session);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return justWatchProviders() != first; }));
    EXPECT_EQ(justWatchProviders()->size(), 10);
    int downloads = 0;
    for (const RecordedRequest& request : server.requests())
        downloads += request.path == kProvidersPath;
    EXPECT_EQ(downloads, 2);
}

TEST_F(Catalogue, aFailedCatalogueDownloadKeepsTheCatalogueItHad)
{
    // Remembered so the wait can tell when the good catalogue has replaced it.
    const JustWatchProviders initial = justWatchProviders();
    {
        // The client is gone at the end of this block, but the catalogue it fetched stays in place
        // for the failures below to threaten.
        JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return justWatchProviders() != initial; }));
    }
    const JustWatchProviders before = justWatchProviders();
    ASSERT_EQ(before->size(), 10);

    PrintedLines printed;
    // One provider with a text identifier spoils the whole list, and the message names the place,
    // [3].id.
    server.setResponse(kProvidersPath, CannedResponse::json(200, test::editedFixture("providers.json", [](nlohmann::json& tree) {
        tree[3]["id"] = "2";
    })));
    JustWatchDiscoveryClient broken(endpointsAt(server.baseUrl()), session);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !printed.lines().filter("[Providers]").isEmpty(); }));
    EXPECT_EQ(printed.lines().filter("[Providers]").join('\n').toStdString(),
              "[Providers] JSON Provider error: [3].id: expected an integer, found a string");

    // An empty error answer is reported as invalid JSON; the message says nothing of the status.
    server.setResponse(kProvidersPath, {500, {}, {}});
    JustWatchDiscoveryClient failing(endpointsAt(server.baseUrl()), session);
    // Three clients have been built by now, with one download each.
    ASSERT_TRUE(server.waitForRequests(3));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return printed.lines().filter("[Providers]").size() >= 2; }))
        << printed.lines().join('\n').toStdString();
    EXPECT_EQ(printed.lines().filter("[Providers]").last().toStdString(), "[Providers] JSON Provider error: the data is not valid JSON");
    // Lets the queue run on, so that a wrong replacement would be in place before the comparison.
    test::runMainQueueFor(30);
    // Compared by identity, so even an equal copy put in its place would fail.
    EXPECT_EQ(justWatchProviders(), before);
}

// The client is destroyed right after it has sent the request. The completions are declared
// outside the block because the callback still refers to them.
TEST_F(Catalogue, aRequestOutlivesTheClientThatMadeIt)
{
    server.setResponse(kTitlesPath, {200, {{"Content-Type", "application/json"}}, test::fixtureData("catalogue/popular-page.json"), 200});
    test::Completions<MediaCollection> answers;
    {
        JustWatchDiscoveryClient client(endpointsAt(server.baseUrl()), session);
        client.fetchPopularMedias(exampleFilter(), std::nullopt, [&](MediaCollection page) { answers.add(std::move(page)); });
    }
    ASSERT_TRUE(answers.waitFor(1));
    // The titles are read in full, poster addresses included, so reading an answer must not depend
    // on the destroyed client.
    EXPECT_EQ(answers.calls().front().value.items.size(), 3);
    EXPECT_EQ(answers.calls().front().value.items[0]->posterURL()->absoluteString(),
              "https://images.example.com/poster/8002/s332");
}

} // namespace
