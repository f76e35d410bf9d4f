/*
 * Exercises UrlSession against a local HTTP server: what a data task delivers, how it fails, and
 * how its deadline, size limit, cookies and cache behave. A request is built by get, adjusted by
 * the test and handed to dataTask, whose UrlResult holds either a UrlResponse or a UrlError. The
 * load helper wraps this in a wait on the test thread, while tests that need their own bounds or
 * count completions call dataTask themselves. The server's record of requests shows what really
 * went out, which is how cache hits are told from misses.
 */
#include "LumivastAPIKit/UrlSession.h"

#include "support/Completions.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using lumivast::api::UrlError;
using lumivast::api::UrlRequest;
using lumivast::api::UrlResponse;
using lumivast::api::UrlResult;
using lumivast::api::UrlSession;
using lumivast::test::CannedResponse;
using lumivast::test::Completions;
using lumivast::test::RecordedRequest;
using lumivast::test::TestHttpServer;

namespace {

// Sets the URL alone, so timeout, method and size limit keep the defaults of UrlRequest until a
// test changes them.
UrlRequest get(const QString& url)
{
    UrlRequest request;
    request.url = QUrl(url);
    return request;
}

// One request, waited for on the test thread.
Completions<UrlResult>::Call load(UrlSession& session, UrlRequest request)
{
    // Shared with the completion, which may still come after a wait that gave up.
    auto completions = std::make_shared<Completions<UrlResult>>();
    session.dataTask(std::move(request), [completions](const UrlResult& result) { completions->add(result); });
    EXPECT_TRUE(completions->waitFor(1));
    // Returns the first completion only. A second one would pass unnoticed here, so the tests that
    // look for duplicates do not use this helper.
    return completions->calls().at(0);
}

// Port 1 is outside the range free ports come from, so no test server running in parallel can
// be listening there.
quint16 closedPort()
{
    return 1;
}

} // namespace

TEST(UrlSession, deliversStatusHeadersAndBodyOffTheMainThread)
{
    TestHttpServer server;
    server.setResponse("/item", {203, {{"X-Answer", "42"}, {"Content-Type", "text/plain"}}, "hello"});
    UrlSession session;

    // The 404 comes from a path without a canned response. Like the unusual 203 it must arrive as
    // a UrlResponse with its status, since an HTTP error status is an answer and not a failed
    // request.
    for (int status : {203, 404}) {
        const auto call = load(session, get(server.url(status == 203 ? "/item" : "/missing")));
        EXPECT_FALSE(call.onMainThread);
        const auto* response = std::get_if<UrlResponse>(&call.value);
        ASSERT_TRUE(response) << status;
        EXPECT_EQ(response->statusCode, status);
        if (status == 203) {
            EXPECT_EQ(response->body, "hello");
            // The lookup ignores case, as the server sent X-Answer. A header that is absent gives
            // nullopt rather than an empty value.
            EXPECT_EQ(response->header("x-answer"), QByteArray("42"));
            EXPECT_EQ(response->header("missing-header"), std::nullopt);
        }
    }
}

TEST(UrlSession, postSendsBodyAndHeaders)
{
    TestHttpServer server;
    server.setDefaultResponse(CannedResponse::json(201, R"({"ok":true})"));

    // The x=1 belongs to the URL and has to reach the server as the query, apart from the body.
    UrlRequest request = get(server.url("/submit?x=1"));
    request.method = "POST";
    request.body = R"({"name":"value"})";
    request.setHeader("Content-Type", "application/json");
    request.setHeader("X-Custom", "first");
    request.setHeader("x-custom", "second"); // replaces, whatever the case
    // Written out as it stands, the line break in this value would begin a second header on the
    // wire.
    request.setHeader("X-Injected", "a\r\nX-Evil: 1");
    const auto call = load(*UrlSession::shared(), request);

    const auto* response = std::get_if<UrlResponse>(&call.value);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->statusCode, 201);
    EXPECT_EQ(response->body, R"({"ok":true})");
    const RecordedRequest sent = server.requests().at(0);
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path, "/submit");
    EXPECT_EQ(sent.rawQuery, "x=1");
    EXPECT_EQ(sent.body, R"({"name":"value"})");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(sent.header("x-custom"), "second");
    // The header with the line break is left out as a whole: neither its own name nor the one
    // after the break reaches the server.
    EXPECT_EQ(sent.header("x-evil"), "");
    EXPECT_EQ(sent.header("x-injected"), "");
}

TEST(UrlSession, failuresAreErrorsWithADescription)
{
    TestHttpServer server;
    // The last two values are the delay before the answer in milliseconds and whether the
    // connection is closed in place of an answer.
    server.setResponse("/closed", {200, {}, {}, 0, true});
    server.setResponse("/slow", {200, {}, "late", 3000, false});

    struct Case {
        const char* name;
        QString url;
        std::chrono::milliseconds timeout;
        UrlError::Code code;
    };
    // The last three rows fail on the address alone. Text without a scheme and an http address
    // without a host are badUrl, while the file address is well formed but of a scheme the session
    // does not load. They too must complete off the main thread.
    const Case cases[] = {
        {"closed connection", server.url("/closed"), 60s, UrlError::Code::connectionLost},
        {"timeout", server.url("/slow"), 200ms, UrlError::Code::timedOut},
        {"refused", QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()), 60s, UrlError::Code::cannotConnect},
        {"not a URL", QStringLiteral("not a url"), 60s, UrlError::Code::badUrl},
        {"no host", QStringLiteral("http:///path"), 60s, UrlError::Code::badUrl},
        {"local file", QStringLiteral("file:///etc/hostname"), 60s, UrlError::Code::unsupportedUrl},
    };
    UrlSession session;
    for (const auto& c : cases) {
        UrlRequest request = get(c.url);
        request.timeout = c.timeout;
        QElapsedTimer elapsed;
        elapsed.start();
        const auto call = load(session, request);
        EXPECT_FALSE(call.onMainThread) << c.name;
        const auto* error = std::get_if<UrlError>(&call.value);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        EXPECT_FALSE(error->description.isEmpty()) << c.name;
        // Only the timeout has its wording fixed; the other descriptions just have to be there. As
        // /slow answers after 3000 ms, staying under 2500 ms shows that the deadline ended the
        // request and not the late answer.
        if (c.code == UrlError::Code::timedOut) {
            EXPECT_EQ(error->description, "The request timed out.");
            EXPECT_LT(elapsed.elapsed(), 2500);
        }
    }
}

TEST(UrlSession, theTimeoutEndsTheWholeRequestHoweverSteadilyTheAnswerArrives)
{
    TestHttpServer server;
    // 16 bytes repeated 50 times make 800, which go out as 100 pieces of 8 bytes, 80 ms apart.
    const QByteArray body = QByteArray("0123456789abcdef").repeated(50);
    // Never quiet for long, done only after eight seconds.
    server.setResponse("/dripping", CannedResponse::dripping(body, 8, 80));
    // 64 bytes in pieces of 8, 20 ms apart, take about 160 ms, well within the 5 seconds this case
    // allows.
    server.setResponse("/dripping-briskly", CannedResponse::dripping(body.left(64), 8, 20));
    server.setResponse("/late-but-whole", {200, {}, body, 300, false});

    struct Case {
        const char* name;
        QByteArray path;
        std::chrono::milliseconds timeout;
        std::optional<QByteArray> body; // none: the request times out
        qint64 atLeastMs;
        qint64 atMostMs;
    };
    // The lower bounds lie a little under the nominal times, 650 for a timeout of 700 ms and 250
    // for a pause of 300 ms, to allow for coarse timers. For the zero and negative timeouts the
    // upper bound of 250 ms is shorter than the server's pause of 300 ms, so their error cannot
    // have waited for the answer.
    const Case cases[] = {
        {"a body dripping past the deadline", "/dripping", 700ms, std::nullopt, 650, 2500},
        {"a body dripping to its end in time", "/dripping-briskly", 5s, body.left(64), 0, 4000},
        {"a whole body after a pause, in time", "/late-but-whole", 5s, body, 250, 4000},
        {"a zero timeout, run out before the start", "/late-but-whole", 0ms, std::nullopt, 0, 250},
        {"a negative timeout", "/late-but-whole", -5s, std::nullopt, 0, 250},
    };
    UrlSession session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UrlRequest request = get(server.url(QString::fromLatin1(c.path)));
        request.timeout = c.timeout;
        // Read before the task starts, because the server's count runs on through all the rows.
        const int before = server.requestCount();
        QElapsedTimer elapsed;
        elapsed.start();
        // Shared with the completion, which may still come after a failed check.
        const auto completions = std::make_shared<Completions<UrlResult>>();
        session.dataTask(request, [completions](const UrlResult& result) { completions->add(result); });
        ASSERT_TRUE(completions->waitFor(1, 10s)) << "never completed";
        EXPECT_GE(elapsed.elapsed(), c.atLeastMs);
        EXPECT_LE(elapsed.elapsed(), c.atMostMs);
        // Comes after the elapsed time was checked, so these 300 ms do not count against the
        // bounds of the row.
        EXPECT_FALSE(completions->waitFor(2, 300ms)) << "completed twice";
        const UrlResult result = completions->calls().at(0).value;
        if (c.body) {
            const auto* response = std::get_if<UrlResponse>(&result);
            ASSERT_TRUE(response);
            EXPECT_EQ(response->body, *c.body);
        } else {
            const auto* error = std::get_if<UrlError>(&result);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, UrlError::Code::timedOut);
            EXPECT_EQ(error->description, "The request timed out.");
            // The request is given up, not left downloading.
            QElapsedTimer closing;
            closing.start();
            // The server learns of the closed connection a little later, hence the polling. Two
            // seconds are still too short for /dripping to reach its end after eight, so a
            // download left running would be caught.
            while (server.openConnections() > 0 && closing.elapsed() < 2000)
                QThread::msleep(10);
            EXPECT_EQ(server.openConnections(), 0);
        }
        if (c.timeout <= 0ms) {
            EXPECT_EQ(server.requestCount(), before) << "nothing is sent";
        }
    }
}

TEST(UrlSession, everyRequestCompletesExactlyOnce)
{
    TestHttpServer server;
    server.setResponse("/ok", CannedResponse::json(200, "{}"));
    server.setResponse("/closed", {200, {}, {}, 0, true});
    server.setResponse("/slow", {200, {}, {}, 2000, false});
    server.setResponse("/dripping", CannedResponse::dripping(QByteArray(400, 'd'), 4, 50));
    // Ends about when the deadline does: the two race.
    server.setResponse("/at-the-deadline", {200, {}, "late", 300, false});
    // The 36 requests below go round these six paths, six to each, with a timeout of 300 ms. /slow
    // needs 2 seconds and /dripping 100 pieces 50 ms apart, or 5 seconds, so both run into the
    // deadline while the others answer or fail at once, or race it.
    const QString paths[] = {"/ok", "/missing", "/closed", "/slow", "/dripping", "/at-the-deadline"};

    Completions<int> completions;
    const int count = 36;
    for (int i = 0; i < count; ++i) {
        UrlRequest request = get(server.url(paths[i % std::size(paths)]));
        request.timeout = 300ms;
        UrlSession::shared()->dataTask(request, [&completions, i](const UrlResult&) { completions.add(i); });
    }
    ASSERT_TRUE(completions.waitFor(count));
    // Late duplicates would arrive within this time.
    EXPECT_FALSE(completions.waitFor(count + 1, 500ms));

    // Counts the completions of each request by its number. One request lost and another completed
    // twice would still add up to 36, but would leave a 0 and a 2 here.
    std::vector<int> seen(count, 0);
    for (const auto& call : completions.calls()) {
        ++seen.at(call.value);
        EXPECT_FALSE(call.onMainThread);
    }
    EXPECT_EQ(seen, std::vector<int>(count, 1));
}

TEST(UrlSession, ephemeralSessionSendsNoCookiesStoredElsewhere)
{
    TestHttpServer server;
    server.setResponse("/login", {200, {{"Set-Cookie", "session=secret; Path=/"}}, "in"});
    server.setResponse("/echo", {200, {}, "echo"});

    // The loads run one after another, so the server's requests are in order: the login, an echo
    // from the same session, then one echo from each of two ephemeral sessions.
    UrlSession session;
    load(session, get(server.url("/login")));
    load(session, get(server.url("/echo")));
    const auto ephemeral = UrlSession::ephemeral();
    load(*ephemeral, get(server.url("/echo")));
    load(*UrlSession::ephemeral(), get(server.url("/echo")));

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[1].header("cookie"), "session=secret"); // the session keeps its own
    EXPECT_EQ(requests[2].header("cookie"), "");
    EXPECT_EQ(requests[3].header("cookie"), "");
    // Both pointers are alive while they are compared, so different addresses do mean two
    // sessions. The shared session, by contrast, is one and the same on every call.
    EXPECT_NE(UrlSession::ephemeral(), UrlSession::ephemeral());
    EXPECT_EQ(UrlSession::shared(), UrlSession::shared());
}

TEST(UrlSession, cachesByTheProtocolsRulesOnlyWithADirectory)
{
    TestHttpServer server;
    // Allows the answer to be stored and used again for ten minutes, so a second request need not
    // reach the server.
    server.setResponse("/cacheable", {200, {{"Cache-Control", "max-age=600"}}, "fresh"});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());

    struct Case {
        const char* name;
        std::shared_ptr<UrlSession> session;
        int expectedRequests;
    };
    const auto cached = std::make_shared<UrlSession>(UrlSession::Configuration{false, directory.filePath("cache")});
    // Given its directory at construction and once more through the setter, as neither way may
    // lead an ephemeral session to write to disk.
    const auto ephemeral = std::make_shared<UrlSession>(UrlSession::Configuration{true, directory.filePath("ephemeral")});
    ephemeral->setCacheDirectory(directory.filePath("ephemeral"));
    const auto later = std::make_shared<UrlSession>();
    later->setCacheDirectory(directory.filePath("later"));
    const Case cases[] = {
        {"disk cache", cached, 1},
        {"no directory", std::make_shared<UrlSession>(), 2},
        {"ephemeral ignores the directory", ephemeral, 2},
        {"directory given later", later, 1},
    };
    // Each row loads the same address twice: a difference of 1 means the second answer came from
    // the cache, 2 that both came from the server. The count is carried forward after each row,
    // since the rows share one server.
    int before = 0;
    for (const auto& c : cases) {
        for (int i = 0; i < 2; ++i) {
            const auto call = load(*c.session, get(server.url("/cacheable")));
            const auto* response = std::get_if<UrlResponse>(&call.value);
            ASSERT_TRUE(response) << c.name;
            EXPECT_EQ(response->body, "fresh") << c.name;
        }
        EXPECT_EQ(server.requestCount() - before, c.expectedRequests) << c.name;
        before = server.requestCount();
    }
    // Not even an empty folder may be left behind.
    EXPECT_FALSE(QDir(directory.filePath("ephemeral")).exists());
}

TEST(UrlSession, aCacheEntryThatIsNoRegularFileOfSaneSizeIsAMissAndIsRemoved)
{
    TestHttpServer server;
    server.setResponse("/cacheable", {200, {{"Cache-Control", "max-age=600"}}, "fresh"});
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString elsewhere = directory.filePath("elsewhere");
    {
        QFile huge(elsewhere);
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(200) * 1024 * 1024)); // sparse: no disk is used
    }

    // Each row puts something else on disk under the name of the stored entry and returns whether
    // the swap worked. Opening a FIFO to read blocks until a writer comes, and /dev/zero never
    // ends, so a cache that simply opened and read its entry would hang on them.
    const struct {
        const char* name;
        std::function<bool(const QString& entry)> replace;
    } rows[] = {
        {"a FIFO", [](const QString& entry) {
             return QFile::remove(entry) && ::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0;
         }},
        {"a link to a large file", [&](const QString& entry) { return QFile::remove(entry) && QFile::link(elsewhere, entry); }},
        {"a link to a device", [](const QString& entry) { return QFile::remove(entry) && QFile::link("/dev/zero", entry); }},
        {"a file larger than the whole cache", [](const QString& entry) {
             QFile file(entry);
             // The file grows in place and keeps the stored answer at its start, so its size is
             // what gives it away.
             return file.open(QIODevice::ReadWrite) && file.resize(qint64(60) * 1024 * 1024);
         }},
        {"a folder", [](const QString& entry) { return QFile::remove(entry) && QDir().mkdir(entry); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row adds two requests, so the names run cache-0, cache-2 and so on, and no row
        // finds the entry of an earlier one.
        const QString cache = directory.filePath(QString("cache-%1").arg(server.requestCount()));
        UrlSession session(UrlSession::Configuration{false, cache});
        const int before = server.requestCount();
        load(session, get(server.url("/cacheable")));

        QStringList entries;
        // The first load has filled the cache, and exactly one entry is expected, so the swap is
        // sure to hit the one the next request will look up.
        for (QDirIterator it(cache, {"*.d"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            entries << it.next();
        ASSERT_EQ(entries.size(), 1) << qPrintable(entries.join(", "));
        const QString entry = entries.front();
        ASSERT_TRUE(row.replace(entry));

        // Sent without load, because a reader stuck on the entry has to be released before the
        // test gives up.
        Completions<UrlResult> completions;
        session.dataTask(get(server.url("/cacheable")), [&](const UrlResult& result) { completions.add(result); });
        const bool answered = completions.waitFor(1, std::chrono::seconds(10));
        if (!answered) {
            // A reader stuck on the FIFO gets its end, so the loader thread is not lost for good.
            const int fd = ::open(QFile::encodeName(entry).constData(), O_WRONLY | O_NONBLOCK);
            // Opening a FIFO for writing without blocking fails if nobody has it open for reading,
            // so there may be no descriptor to close. Closing it is what gives a waiting reader
            // its end of file.
            if (fd >= 0)
                ::close(fd);
        }
        ASSERT_TRUE(answered);
        const auto call = completions.calls().at(0);
        const auto* response = std::get_if<UrlResponse>(&call.value);
        ASSERT_TRUE(response);
        EXPECT_EQ(response->body, "fresh");
        EXPECT_EQ(server.requestCount() - before, 2); // the second one missed the cache
        const QFileInfo after(entry);
        EXPECT_FALSE(after.isSymLink());
        if (QString(row.name) != "a folder") { // a folder cannot be removed as a file; it stays a miss
            struct stat status = {};
            // The entry may be gone, or the fresh answer may have been stored again under its name
            // as a regular file. lstat looks at the entry itself and does not follow a link.
            EXPECT_TRUE(::lstat(QFile::encodeName(entry).constData(), &status) != 0 || S_ISREG(status.st_mode));
            // QFileInfo gives size 0 for a missing file, so this holds in both cases, while the
            // files of 60 and 200 MiB would fail it.
            EXPECT_LE(after.size(), 1024 * 1024);
        }
    }
    // What the links named is untouched.
    EXPECT_EQ(QFileInfo(elsewhere).size(), qint64(200) * 1024 * 1024);
}

TEST(UrlSession, decodesACompressedBodyEvenWhenTheCallerAsksForCompression)
{
    TestHttpServer server;
    const QByteArray text = QByteArray("compressed text ").repeated(50);
    // qCompress prefixes a zlib stream with four bytes of length.
    server.setDefaultResponse({200, {{"Content-Encoding", "deflate"}}, qCompress(text).mid(4)});

    UrlRequest request = get(server.url("/"));
    // Qt's network access leaves a body undecoded when the request sets this header itself. The
    // session has to deliver the plain text all the same.
    request.setHeader("Accept-Encoding", "gzip");
    const auto call = load(*UrlSession::shared(), request);

    const auto* response = std::get_if<UrlResponse>(&call.value);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->body, text);
}

TEST(UrlSession, anAnswerBeyondTheLimitIsCutOffWithAnError)
{
    TestHttpServer server;
    const qint64 limit = 64 * 1024;
    // Exactly 65536 bytes: a body as large as the limit is still delivered, and only a larger one
    // is refused.
    const QByteArray atLimit(limit, 'a');
    const QByteArray beyond(4 * 1024 * 1024, 'b');
    server.setResponse("/at-limit", {200, {}, atLimit});
    server.setResponse("/beyond", {200, {}, beyond});
    // Small on the wire, beyond the limit once decoded.
    server.setResponse("/compressed", {200, {{"Content-Encoding", "deflate"}}, qCompress(beyond).mid(4)});

    struct Case {
        QByteArray path;
        std::optional<QByteArray> body; // none: the answer is refused
    };
    const Case cases[] = {{"/at-limit", atLimit}, {"/beyond", std::nullopt}, {"/compressed", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.constData());
        UrlRequest request = get(server.url(QString::fromLatin1(c.path)));
        // The limit belongs to the request and not to the session, so the shared session can serve
        // these cases.
        request.maximumBodySize = limit;
        const auto call = load(*UrlSession::shared(), request);
        if (c.body) {
            const auto* response = std::get_if<UrlResponse>(&call.value);
            ASSERT_TRUE(response);
            EXPECT_EQ(response->body, *c.body);
        } else {
            const auto* error = std::get_if<UrlError>(&call.value);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, UrlError::Code::tooLarge);
            // The text names the limit of 64 * 1024 bytes and not the size of the answer, so it is
            // the same for the plain and the compressed body.
            EXPECT_EQ(error->description, "The answer is larger than 65536 bytes.");
        }
    }
}
