/*
 * Runs an image loader against a local HTTP server and a cache in a temporary folder, and checks
 * where each picture came from: memory, disk or network. A load asks the cache first and goes to
 * the server only on a miss, so the server's request count shows whether the cache did its work.
 * Failures of any kind end in a completion without an image and leave nothing in memory under that
 * address's key, whereas a cancelled load does not complete at all. Completions are delivered on
 * the main queue, which the tests must keep running while they wait.
 */
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using lumivast::api::UrlSession;
using lumivast::platform::ImageCache;
using lumivast::platform::ImageLoader;
using namespace lumivast::test;

namespace {

// What one completion delivered. The flag beforeReturn tells whether it ran inside the call to
// load() itself, which separates an immediate answer from memory from one that came later through
// the main queue.
struct Loaded {
    bool done = false;
    bool beforeReturn = false;
    std::optional<QImage> image;
    std::optional<ImageLoader::Source> source;
};

// Members are built from top to bottom and destroyed in reverse: the cache needs folder, which
// needs temporary, and the fixture lets go of the cache before the directory is removed.
struct ImageLoaderFixture : ::testing::Test {
    QTemporaryDir temporary;
    QString folder = temporary.filePath("images");
    TestHttpServer server;
    std::shared_ptr<UrlSession> session = UrlSession::ephemeral();
    std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(folder);

    Loaded load(const ImageLoader& loader, const QString& path, ImageLoader::Options options = {})
    {
        auto loaded = std::make_shared<Loaded>();
        auto returned = std::make_shared<bool>(false); // shared with a completion that may come after a failed wait
        // A completion that runs inside load() still sees *returned as false and records
        // beforeReturn as true. The flag is set right after the call, so a later one records
        // false. The task that load() returns is dropped here, which does not cancel the load.
        loader.load(QUrl(server.url(path)), options, [loaded, returned](const std::optional<QImage>& image, std::optional<ImageLoader::Source> source) {
            *loaded = {true, !*returned, image, source};
        });
        *returned = true;
        EXPECT_TRUE(runMainQueueUntil([&] { return loaded->done; })) << path.toStdString();
        return *loaded;
    }
};

} // namespace

TEST_F(ImageLoaderFixture, downloadsOnceThenServesFromTheCacheAcrossARestart)
{
    server.setResponse("/poster.png", {200, {{"Content-Type", "image/png"}}, pngBytes({30, 20}, Qt::blue)});
    {
        ImageLoader loader(session, cache);
        const Loaded first = load(loader, "/poster.png");
        ASSERT_TRUE(first.image);
        EXPECT_EQ(first.image->size(), QSize(30, 20));
        EXPECT_EQ(first.source, ImageLoader::Source::network);
        EXPECT_FALSE(first.beforeReturn);

        const Loaded second = load(loader, "/poster.png");
        EXPECT_EQ(second.source, ImageLoader::Source::memory);
        EXPECT_TRUE(second.beforeReturn);
    }
    // The first loader has already gone out of scope, so this drops the last reference the test
    // knows of and the cache's destructor can finish its writes before a second cache opens the
    // same folder.
    cache.reset(); // the run ends; its writes are finished

    ImageLoader restarted(session, std::make_shared<ImageCache>(folder));
    const Loaded third = load(restarted, "/poster.png");
    ASSERT_TRUE(third.image);
    EXPECT_EQ(third.image->size(), QSize(30, 20));
    EXPECT_EQ(third.source, ImageLoader::Source::disk);
    // Three loads, one request: the second was answered from memory and the third from disk.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ImageLoaderFixture, aFailedLoadGivesNothingCachesNothingAndNeverCrashes)
{
    ImageLoader::Limits limits;
    // The zeros added in the row over the limit are 8192 bytes by themselves, so that body exceeds
    // 4096 however well the transparent picture compresses.
    limits.bodyBytes = 4096;
    ImageLoader loader(session, cache, limits);
    const QByteArray png = pngBytes({16, 16});
    const struct {
        const char* name;
        CannedResponse response;
    } cases[] = {
        {"missing", {404, {}, "not here"}},
        {"server error with an image", {500, {}, png}},
        {"html instead of an image", {200, {{"Content-Type", "text/html"}}, "<html>oops</html>"}},
        {"truncated image", {200, {}, png.left(png.size() / 2)}},
        {"forged huge header", {200, {}, pngClaimingSide(60000)}},
        {"body over the limit", {200, {}, pngBytes({400, 400}, Qt::transparent) + QByteArray(8192, '\0')}},
        {"connection closed", {200, {}, {}, 0, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an address of its own, for example /truncated-image, and with it a cache
        // key of its own, so no row can be answered by an earlier one.
        const QByteArray path = QByteArray("/") + QByteArray(c.name).replace(' ', '-');
        server.setResponse(path, c.response);
        const Loaded loaded = load(loader, QString::fromLatin1(path));
        EXPECT_TRUE(loaded.done);
        if (QByteArray(c.name) == "forged huge header" && loaded.image) {
            // A decoder may give a bounded picture of nothing; never an unbounded one.
            EXPECT_LE(loaded.image->width(), lumivast::platform::kLargestDecodedSide);
            continue;
        }
        EXPECT_FALSE(loaded.image);
        // The key is built with default options, the same ones load() used above; other options
        // could give another key and make this check empty.
        EXPECT_FALSE(cache->imageFromMemory(ImageLoader::cacheKey(QUrl(server.url(QString::fromLatin1(path))), {})));
    }
}

TEST_F(ImageLoaderFixture, aPictureStillArrivingWhenItsTimeIsUpGivesNothing)
{
    ImageLoader::Limits limits;
    // The limit covers the whole load. One that started anew with each arrival would not run out
    // here, since the gaps are only 50 ms. In 400 ms about 8 portions of 4 bytes arrive.
    limits.timeout = std::chrono::milliseconds(400);
    ImageLoader loader(session, cache, limits);
    // A few bytes every 50 ms: never silent for long, whole only after some seconds.
    server.setResponse("/dripping.png", CannedResponse::dripping(pngBytes({200, 200}, Qt::red), 4, 50));

    auto loaded = std::make_shared<Loaded>();
    loader.load(QUrl(server.url("/dripping.png")), {}, [loaded](const std::optional<QImage>& image, std::optional<ImageLoader::Source> source) {
        *loaded = {true, false, image, source};
    });
    // The wait is longer than the 400 ms limit but too short for the whole picture to arrive, so
    // finishing in time means that the limit ended the load.
    EXPECT_TRUE(runMainQueueUntil([&] { return loaded->done; }, 2500));
    EXPECT_FALSE(loaded->image);
    EXPECT_FALSE(cache->imageFromMemory(ImageLoader::cacheKey(QUrl(server.url("/dripping.png")), {})));
}

TEST_F(ImageLoaderFixture, aThumbnailIsDecodedSmallAndCachedApartFromTheFullImage)
{
    server.setResponse("/big.png", {200, {}, pngBytes({800, 400})});
    ImageLoader loader(session, cache);
    // The width ratio 250/800 is smaller than the height ratio 300/400, so the result is 250 x
    // 125.
    const Loaded thumbnail = load(loader, "/big.png", {QSize(250, 300)});
    ASSERT_TRUE(thumbnail.image);
    EXPECT_EQ(thumbnail.image->size(), QSize(250, 125));

    const Loaded full = load(loader, "/big.png");
    ASSERT_TRUE(full.image);
    EXPECT_EQ(full.image->size(), QSize(800, 400));
    // The address was downloaded a moment ago, but only the thumbnail was asked for. Were both to
    // share a key, the small picture would be served as the full one.
    EXPECT_EQ(full.source, ImageLoader::Source::network);
    EXPECT_NE(ImageLoader::cacheKey(QUrl("http://h/x"), {QSize(1, 1)}), ImageLoader::cacheKey(QUrl("http://h/x"), {}));
}

TEST_F(ImageLoaderFixture, aCancelledLoadNeverCompletes)
{
    server.setResponse("/slow.png", {200, {}, pngBytes({8, 8}), 300});
    ImageLoader loader(session, cache);
    bool completed = false;
    auto task = loader.load(QUrl(server.url("/slow.png")), {}, [&](const std::optional<QImage>&, auto) { completed = true; });
    // Makes sure the request has reached the server, so that the cancellation meets a download
    // under way and not a load still asking the cache.
    ASSERT_TRUE(server.waitForRequests(1));
    task->cancel(); // while the answer is on its way
    // Well past the 300 ms delay of the answer, so a completion that slipped through would have
    // run by now.
    runMainQueueFor(800);
    EXPECT_FALSE(completed);

    // Cancelled before the cache has answered, it never reaches the network.
    auto early = loader.load(QUrl(server.url("/other.png")), {}, [&](const std::optional<QImage>&, auto) { completed = true; });
    early->cancel();
    runMainQueueFor(300);
    EXPECT_FALSE(completed);
    // The one request is that of /slow.png; the load cancelled early added none.
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(ImageLoaderFixture, noUsableUrlEndsAtOnceWithoutTheNetwork)
{
    ImageLoader loader(session, cache);
    // An empty address, one without a host and one with a scheme that is not HTTP.
    for (const QUrl& url : {QUrl(), QUrl("relative/path.png"), QUrl("ftp://127.0.0.1/x.png")}) {
        SCOPED_TRACE(url.toString().toStdString());
        bool done = false;
        std::optional<QImage> image;
        loader.load(url, {}, [&](const std::optional<QImage>& result, auto) {
            done = true;
            image = result;
        });
        EXPECT_TRUE(runMainQueueUntil([&] { return done; }));
        EXPECT_FALSE(image);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ImageLoaderFixture, aPictureThatDrawsAFileOfThisMachineGivesNothingAndIsNeverCached)
{
    const LocalPicture local;
    server.setResponse("/poster.svg", {200, {{"Content-Type", "image/svg+xml"}}, local.svgDrawingIt(32)});
    ImageLoader loader(session, cache);
    const QString key = ImageLoader::cacheKey(QUrl(server.url("/poster.svg")), {});

    const Loaded loaded = load(loader, "/poster.svg");
    EXPECT_FALSE(loaded.image);
    // The picture was fetched, so the missing image is due to its content and not to a failed
    // request.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(cache->imageFromMemory(key));
    // Lets any queued write finish, so that an absent file means none was stored.
    cache->waitForDiskWork();
    EXPECT_FALSE(QFile::exists(cache->diskPath(key)));
}

TEST_F(ImageLoaderFixture, aCopyOnDiskIsDecodedByTheRulesOfTheNetwork)
{
    // A copy stored before these rules held: the cache keeps the bytes as downloaded.
    const LocalPicture local;
    const QString key = ImageLoader::cacheKey(QUrl(server.url("/poster.svg")), {});
    ASSERT_TRUE(QDir().mkpath(folder));
    // Planted under the loader's own key, so the load below finds this copy before it turns to the
    // server.
    QFile copy(cache->diskPath(key));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(local.svgDrawingIt(32));
    copy.close();
    // The server has no picture to offer either, so an image could only come from the planted
    // copy.
    server.setResponse("/poster.svg", {404, {}, "gone"});

    ImageLoader loader(session, cache);
    const Loaded loaded = load(loader, "/poster.svg");
    EXPECT_FALSE(loaded.image);
    EXPECT_EQ(server.requestCount(), 1) << "the copy counts as missing";
}
