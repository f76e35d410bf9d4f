/*
 * Tests the icon lookup in two layers. The pure functions come first: favIconCandidates() turns a
 * page's HTML into an ordered list of icon addresses, and preferredOrder() sorts such a list for a
 * wanted size. The fixture tests then run whole lookups against a local server: the page is
 * fetched, its candidates are tried in order, and the first readable icon wins. Completions arrive
 * on another thread, so Answer carries them back to the waiting test. An address that cannot be
 * looked up is reported by the return value instead, without a completion.
 */
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include "LumivastAPIKit/UrlSession.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The folder and the query matter: relative links resolve against /watch/, and the query must not
// show up in any icon address.
const QUrl kPage("https://example.com/watch/show?id=7");

// Keeps the order of the candidates, so comparing the result checks the order too.
QStringList urlsOf(const QList<FavIconCandidate>& candidates)
{
    QStringList urls;
    for (const FavIconCandidate& candidate : candidates)
        urls << candidate.url.toString();
    return urls;
}

// Waits on the test thread for a completion that comes on another thread.
template <class T>
class Answer {
public:
    // Called on the delivering thread, which is why the thread is noted here and not in wait().
    // Everything is written under the lock, and the waiter is woken after its release so that it
    // can take the lock at once.
    void set(T value)
    {
        {
            std::lock_guard lock(m_mutex);
            m_value = std::move(value);
            m_onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            ++m_count;
        }
        m_changed.notify_all();
    }
    // Gives the value, or nothing after ten seconds. The predicate covers a value that was set
    // before the wait began as well as a spurious wake-up. No event loop runs meanwhile, so a
    // completion posted to the waiting thread would never arrive.
    std::optional<T> wait()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_value.has_value(); });
        return m_value;
    }
    int count() const
    {
        std::lock_guard lock(m_mutex);
        return m_count;
    }
    bool onMainThread() const
    {
        std::lock_guard lock(m_mutex);
        return m_onMainThread;
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<T> m_value;
    int m_count = 0;
    bool m_onMainThread = false;
};

} // namespace

TEST(FavIconCandidates, readsTheIconLinksOfAPageThenTheSitesFavicon)
{
    struct Case {
        const char* name;
        QByteArray html;
        QStringList expected;
    };
    // Against kPage, b.ico becomes /watch/b.ico, while //cdn.example.net/c.png takes over only the
    // scheme. A base element moves i.png to its own folder but leaves the site's favicon on the
    // page's host. Tag and attribute names match in either case, and quotes around values are
    // optional.
    const Case cases[] = {
        {"no links", "<html><head><title>x</title></head></html>", {"https://example.com/favicon.ico"}},
        {"not html at all", "\x89PNG\r\n\x1a\n\0\0", {"https://example.com/favicon.ico"}},
        {"relative, absolute and protocol-relative",
         R"(<link rel="icon" href="/a.png"><LINK REL='shortcut icon' HREF=b.ico><link rel=icon href="//cdn.example.net/c.png">)",
         {"https://example.com/a.png", "https://example.com/watch/b.ico", "https://cdn.example.net/c.png",
          "https://example.com/favicon.ico"}},
        {"touch icons count, mask icons and other links do not",
         R"(<link rel="apple-touch-icon-precomposed" href="/t.png"><link rel="mask-icon" href="/m.svg">)"
         R"(<link rel="stylesheet" href="/s.css"><link rel="preload icon-ish" href="/p.png">)",
         {"https://example.com/t.png", "https://example.com/favicon.ico"}},
        {"a base address moves relative links",
         R"(<base href="https://static.example.org/assets/"><link rel="icon" href="i.png">)",
         {"https://static.example.org/assets/i.png", "https://example.com/favicon.ico"}},
        {"entities in attribute values",
         R"(<link rel="icon" href="/i.png?a=1&amp;b=2">)",
         {"https://example.com/i.png?a=1&b=2", "https://example.com/favicon.ico"}},
        {"comments and scripts are no markup",
         R"(<!-- <link rel="icon" href="/old.png"> --><script>var s = '<link rel="icon" href="/js.png">';</script>)"
         R"(<style>/* <link rel=icon href=/css.png> */</style><link rel="icon" href="/real.png">)",
         {"https://example.com/real.png", "https://example.com/favicon.ico"}},
        {"data and other schemes are skipped, repeats kept once",
         R"(<link rel="icon" href="data:image/png;base64,AAAA"><link rel="icon" href="javascript:alert">)"
         R"(<link rel="icon" href="/favicon.ico"><link rel="icon" href="/favicon.ico">)",
         {"https://example.com/favicon.ico"}},
        {"an unclosed tag ends the page", R"(<link rel="icon" href="/x.png)", {"https://example.com/favicon.ico"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so an extra, a missing and a misplaced address each fail. The
        // site's favicon closes every list; in the row with repeats, the two links to it and the
        // added one collapse into a single entry.
        EXPECT_EQ(urlsOf(favIconCandidates(c.html, kPage)), c.expected);
    }
}

TEST(FavIconCandidates, keepsDeclaredSizesAndStopsAtTheLimit)
{
    const QList<FavIconCandidate> found = favIconCandidates(
        R"(<link rel="icon" sizes="16x16 48X48" href="/a.png"><link rel="icon" sizes="any" href="/b.svg">)"
        R"(<link rel="apple-touch-icon" href="/t.png">)",
        kPage);
    // Three links plus the site's favicon. This has to be an ASSERT, since the lines below index
    // into the list.
    ASSERT_EQ(found.size(), 4);
    // Of several declared sizes the largest counts, and the separator may be an upper-case X:
    // "16x16 48X48" gives 48.
    EXPECT_EQ(found[0].declaredSide, 48);
    // "any" names no number, so the side stays unset and is not taken as zero.
    EXPECT_EQ(found[1].declaredSide, std::nullopt);
    EXPECT_TRUE(found[2].isTouchIcon);
    EXPECT_FALSE(found[3].isTouchIcon);

    QByteArray many;
    for (int i = 0; i < 100; ++i)
        many += QByteArray(R"(<link rel="icon" href="/i)") + QByteArray::number(i) + R"(.png">)";
    // The limit holds for the whole result: 100 links and the site's favicon would otherwise make
    // 101 entries.
    EXPECT_EQ(favIconCandidates(many, kPage, 16).size(), 16);
}

TEST(FavIconCandidates, thePreferredOrderPutsTheClosestSizeFirst)
{
    const QList<FavIconCandidate> candidates = {
        {QUrl("https://e.com/16.png"), 16, false},
        {QUrl("https://e.com/touch.png"), std::nullopt, true}, // counts as 180
        {QUrl("https://e.com/192.png"), 192, false},
        {QUrl("https://e.com/favicon.ico"), std::nullopt, false}, // counts as 32
    };
    // For 20, the icon counted as 32 comes before the one of 16, although 16 is nearer by plain
    // difference (4 against 12). Yet 16 still precedes 180 and 192, so "larger ones first" does
    // not describe the order either. For 320 every icon is too small and the largest leads; with
    // no side given the order is the same.
    const struct {
        std::optional<int> side;
        QStringList expected;
    } cases[] = {
        {20, {"https://e.com/favicon.ico", "https://e.com/16.png", "https://e.com/touch.png", "https://e.com/192.png"}},
        {320, {"https://e.com/192.png", "https://e.com/touch.png", "https://e.com/favicon.ico", "https://e.com/16.png"}},
        {std::nullopt, {"https://e.com/192.png", "https://e.com/touch.png", "https://e.com/favicon.ico", "https://e.com/16.png"}},
    };
    for (const auto& c : cases) {
        // The -1 only labels the row without a side in the failure message; the call below gets
        // the empty optional.
        SCOPED_TRACE(c.side.value_or(-1));
        EXPECT_EQ(urlsOf(preferredOrder(candidates, c.side)), c.expected);
    }
}

struct FavIconLookupFixture : ::testing::Test {
    TestHttpServer server;
    FavIconLookup lookup{api::UrlSession::ephemeral()};

    QUrl page() const { return QUrl(server.url("/page")); }

    // Runs one whole lookup, with the side used as both width and height. The callback holds a
    // reference to the local answer, so the wait must come before the return. It also checks that
    // no error was returned at once and that the completion came off the main thread.
    FavIconLookup::IconResult preferred(std::optional<int> side)
    {
        Answer<FavIconLookup::IconResult> answer;
        const auto failedAtOnce =
            lookup.downloadPreferred(page(), side, side, [&](const FavIconLookup::IconResult& result) { answer.set(result); });
        EXPECT_FALSE(failedAtOnce);
        const auto result = answer.wait();
        EXPECT_TRUE(result);
        EXPECT_FALSE(answer.onMainThread());
        // After a timeout the caller gets an ordinary error value, so its own check fails cleanly
        // instead of reading an empty optional.
        return result.value_or(platform::SignalError("timed out", 0));
    }
};

TEST_F(FavIconLookupFixture, downloadsOnlyTheIconThatSuitsTheSize)
{
    server.setResponse("/page", {200, {{"Content-Type", "text/html"}},
                                 R"(<link rel="icon" sizes="16x16" href="/16.png"><link rel="icon" sizes="32x32" href="/32.png">)"});
    server.setResponse("/16.png", {200, {}, pngBytes({16, 16})});
    server.setResponse("/32.png", {200, {}, pngBytes({32, 32})});

    const auto result = preferred(20);
    ASSERT_TRUE(std::holds_alternative<QImage>(result));
    EXPECT_EQ(std::get<QImage>(result).size(), QSize(32, 32));
    QStringList paths;
    for (const RecordedRequest& request : server.requests())
        paths << QString::fromLatin1(request.path);
    // The exact list shows that the order is settled from the declared sizes before any icon is
    // fetched, and that the first success ends the lookup: neither /16.png nor /favicon.ico is
    // requested.
    EXPECT_EQ(paths, QStringList({"/page", "/32.png"}));
}

TEST_F(FavIconLookupFixture, movesOnWhenAnIconCannotBeReadAndPicksFromAnIconFile)
{
    // No answer is set for /gone.png, so both declared icons fail in different ways before the
    // site's favicon gets its turn.
    server.setResponse("/page", {200, {}, R"(<link rel="icon" href="/broken.png"><link rel="icon" href="/gone.png">)"});
    server.setResponse("/broken.png", {200, {}, "<html>not an image</html>"});
    server.setResponse("/favicon.ico", {200, {}, icoBytes({{16, 16}, {32, 32}, {48, 48}})});

    const auto result = preferred(20);
    ASSERT_TRUE(std::holds_alternative<QImage>(result));
    // The icon file holds 16, 32 and 48; for 20 the lookup picks 32, the same choice that
    // preferredOrder() makes between 16 and 32.
    EXPECT_EQ(std::get<QImage>(result).size(), QSize(32, 32));
}

TEST_F(FavIconLookupFixture, anIconThatDrawsAFileOfThisMachineIsNoIcon)
{
    // Lives to the end of the test, because both lookups below decode the drawing that refers to
    // it.
    const LocalPicture local;
    server.setResponse("/page", {200, {}, R"(<link rel="icon" sizes="32x32" href="/drawing.svg">)"});
    server.setResponse("/drawing.svg", {200, {{"Content-Type", "image/svg+xml"}}, local.svgDrawingIt(32)});
    server.setResponse("/favicon.ico", {200, {}, icoBytes({{16, 16}})});

    const auto result = preferred(32);
    ASSERT_TRUE(std::holds_alternative<QImage>(result));
    EXPECT_EQ(std::get<QImage>(result).size(), QSize(16, 16)) << "the site's favicon, tried next";
    // A check that does not depend on the size: the local picture's colour must not appear in what
    // was returned.
    EXPECT_FALSE(showsColour(std::get<QImage>(result), LocalPicture::colour()));

    Answer<QList<FavIconLookup::IconResult>> all;
    lookup.downloadAll(page(), [&](const auto& results) { all.set(results); });
    const auto results = all.wait();
    ASSERT_TRUE(results);
    // The lookup keeps a failed icon as an error in its place, in candidate order: the drawing at
    // 0, the favicon at 1. The service's downloadAll, by contrast, sends only the readable images.
    ASSERT_EQ(results->size(), 2);
    ASSERT_TRUE(std::holds_alternative<platform::SignalError>(results->at(0)));
    EXPECT_EQ(std::get<platform::SignalError>(results->at(0)).code, FavIconLookup::unreadableImage);
    EXPECT_TRUE(std::holds_alternative<QImage>(results->at(1)));
}

TEST_F(FavIconLookupFixture, aPageWithoutAnyIconFailsWithNoIcon)
{
    // The page itself may be missing too: the site's favicon is still tried.
    for (const CannedResponse& page : {CannedResponse{200, {}, "<html></html>"}, CannedResponse{404, {}, {}}}) {
        SCOPED_TRACE(page.status);
        server.setResponse("/page", page);
        const auto result = preferred(20);
        ASSERT_TRUE(std::holds_alternative<platform::SignalError>(result));
        EXPECT_EQ(std::get<platform::SignalError>(result).domain, FavIconLookup::errorDomain);
        // No answer is set for /favicon.ico in either round, so the last candidate fails as well.
        // The code is the same whether the page had no links or could not be loaded.
        EXPECT_EQ(std::get<platform::SignalError>(result).code, FavIconLookup::noIcon);
    }
}

TEST_F(FavIconLookupFixture, oversizedAnswersAreRefused)
{
    FavIconLookup::Limits limits;
    limits.pageBytes = 1024;
    limits.iconBytes = 1024;
    FavIconLookup bounded(api::UrlSession::ephemeral(), limits);
    const QByteArray padding(4096, ' ');
    // The link stands within the first 1024 bytes and its icon is readable. A lookup that parsed
    // the beginning of an oversized page would therefore succeed, so the error expected below
    // shows that the page is refused as a whole. The favicon is built likewise: a valid image
    // followed by padding that takes it over the limit.
    server.setResponse("/page", {200, {}, R"(<link rel="icon" href="/late.png">)" + padding});
    server.setResponse("/late.png", {200, {}, pngBytes({8, 8})});
    server.setResponse("/favicon.ico", {200, {}, pngBytes({8, 8}) + padding});

    Answer<FavIconLookup::IconResult> answer;
    ASSERT_FALSE(bounded.downloadPreferred(page(), 20, 20, [&](const auto& result) { answer.set(result); }));
    const auto result = answer.wait();
    ASSERT_TRUE(result);
    EXPECT_TRUE(std::holds_alternative<platform::SignalError>(*result));
}

TEST_F(FavIconLookupFixture, anAddressThatIsNoWebPageFailsAtOnce)
{
    for (const QUrl& url : {QUrl("file:///etc/hosts"), QUrl("about:blank"), QUrl("relative"), QUrl()}) {
        SCOPED_TRACE(url.toString().toStdString());
        // Must stay false: a lookup that returns an error may not call its completion too. It is
        // read only after the second lookup has answered, which gives a stray call time to show.
        bool completed = false;
        const auto failure = lookup.downloadPreferred(url, 20, 20, [&](const auto&) { completed = true; });
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, FavIconLookup::badUrl);

        // downloadAll has no return value to test, so the same refusal arrives through the
        // completion, as a list holding one error.
        Answer<QList<FavIconLookup::IconResult>> all;
        lookup.downloadAll(url, [&](const auto& results) { all.set(results); });
        const auto results = all.wait();
        ASSERT_TRUE(results);
        ASSERT_EQ(results->size(), 1);
        EXPECT_TRUE(std::holds_alternative<platform::SignalError>(results->front()));
        EXPECT_FALSE(completed);
    }
    // Refused addresses, the relative and the empty one included, must not cause any traffic.
    EXPECT_EQ(server.requestCount(), 0);
}
