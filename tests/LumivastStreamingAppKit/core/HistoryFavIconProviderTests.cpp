/*
 * Drives BaseHistoryFaviconProvider through its callback and checks which icon it delivers, when,
 * on which thread and what stays in the image cache. The fixture gives each test a temporary
 * folder with a cache and a small bundle, so nothing carries over between tests. A fake download
 * service keeps its observers waiting, so the usual order is to ask, wait until the download has
 * been requested, answer it, and then run the main queue until the icon arrives. The last test
 * puts the real download service in place of the fake and talks to a local HTTP server.
 */
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"

#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/web/BaseFavIconDownloadService.h"
#include "LumivastStreamingAppKit/web/FavIconLookup.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

using namespace lumivast;
using namespace lumivast::test;
using platform::ImageCache;
using platform::Url;

namespace {

Url url(const QString& text)
{
    // The text must parse, because the optional is dereferenced without a check.
    return *Url::fromString(text);
}

// Answers each download when the test says so, from another thread, as the real one does.
class FakeFavIconDownloads : public FavIconDownloadService {
public:
    // "image" sends the picture and then completes, "failure" sends an error alone, and "nothing"
    // completes without a picture.
    enum class Outcome { image, failure, nothing };

    Outcome outcome = Outcome::image;
    // Blue, while the bundled site icon is green and the application icon magenta, so one pixel
    // tells where a delivered icon came from.
    QImage image = solidImage({20, 20}, Qt::blue);
    // Mutable because the const downloadPreferred adds to it. An address is noted when the signal
    // is observed, not when downloadPreferred is called.
    mutable QStringList requested;

    platform::Signal<QImage> downloadPreferred(const Url& address, std::optional<int> width,
                                               std::optional<int> height) const override
    {
        return platform::Signal<QImage>([this, address, width, height](const platform::Observer<QImage>& observer) {
            requested << address.absoluteString();
            EXPECT_EQ(width, 20);
            EXPECT_EQ(height, 20);
            // Nothing here takes an observer out again when its subscriber goes away, so a test
            // can still answer a download whose provider is gone.
            m_pending.append(observer);
            return platform::Disposable();
        });
    }

    platform::Signal<QList<QImage>> downloadAll(const Url&) const override
    {
        return platform::Signal<QList<QImage>>([](const platform::Observer<QList<QImage>>& observer) {
            // Fails at once instead of waiting for answerAll, since the tests expect downloads
            // through downloadPreferred.
            observer.failed(platform::SignalError("unused", 0));
            return platform::Disposable();
        });
    }

    void answerAll()
    {
        // The list is emptied before anyone is answered, so a second call does not answer the same
        // observers again.
        const QList<platform::Observer<QImage>> pending = std::exchange(m_pending, {});
        // The thread works on its own copies, and join makes answerAll return only after each
        // observer was called. What the observers queue for the main thread still has to be run by
        // the test.
        std::thread([pending, outcome = outcome, image = image] {
            for (const platform::Observer<QImage>& observer : pending) {
                if (outcome == Outcome::image)
                    observer.next(image);
                // An error ends the stream by itself. The image case takes the else branch and
                // completes after its picture.
                if (outcome == Outcome::failure)
                    observer.failed(platform::SignalError("test", 7));
                else
                    observer.completed();
            }
        }).join();
    }

private:
    mutable QList<platform::Observer<QImage>> m_pending;
};

// Holds what the latest callback brought. The flags keep their defaults when nothing arrived, so
// count has to be checked first.
struct Delivered {
    int count = 0;
    QImage image;
    bool beforeReturn = false;
    bool onMainThread = true;
};

// Member order matters: the cache is built from the temporary folder above it, and destruction
// runs backwards, so the provider goes before the cache and the folder goes last.
struct FavIconProviderFixture : ::testing::Test {
    QTemporaryDir temporary;
    QString cacheFolder = temporary.filePath("cache");
    std::shared_ptr<ImageCache> cache = std::make_shared<ImageCache>(cacheFolder);
    std::shared_ptr<FakeFavIconDownloads> downloads = std::make_shared<FakeFavIconDownloads>();
    QImage bundledSiteIcon = solidImage({16, 16}, Qt::green);
    QImage applicationIcon = solidImage({32, 32}, Qt::magenta);
    std::unique_ptr<BaseHistoryFaviconProvider> provider;

    void SetUp() override
    {
        QDir(temporary.path()).mkpath("bundle/images");
        ASSERT_TRUE(bundledSiteIcon.save(temporary.filePath("bundle/images/example_favicon.png")));
        ASSERT_TRUE(applicationIcon.save(temporary.filePath("bundle/images/lumivastStreaming.png")));
        provider = makeProvider(downloads);
    }

    // Takes whatever cache the fixture holds at that moment, so a test that replaces the cache
    // must do so before calling this. The persistence service is new each time.
    std::unique_ptr<BaseHistoryFaviconProvider> makeProvider(std::shared_ptr<FavIconDownloadService> service)
    {
        return std::make_unique<BaseHistoryFaviconProvider>(std::make_shared<InMemoryPersistenceService>(), std::move(service),
                                                            cache, platform::Bundle(temporary.filePath("bundle")));
    }

    std::shared_ptr<Delivered> ask(const QString& address)
    {
        auto delivered = std::make_shared<Delivered>();
        // Shared, as the icon usually comes after this function returned.
        auto returned = std::make_shared<bool>(false);
        // The callback shares ownership of both objects, so a late answer still writes to live
        // memory.
        provider->favIcon(url(address), [delivered, returned](const QImage& image) {
            ++delivered->count;
            delivered->image = image;
            // The flag turns true only after favIcon has returned, so beforeReturn means that the
            // icon came synchronously.
            delivered->beforeReturn = !*returned;
            delivered->onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        });
        *returned = true;
        return delivered;
    }

    // Waits until the provider has asked for that many downloads in all.
    bool downloadsAskedFor(qsizetype count)
    {
        // The count runs over the whole test: after one download, waiting for the next one means
        // asking for 2.
        return runMainQueueUntil([&] { return downloads->requested.size() >= count; });
    }

    // The icons are solid, so one pixel stands for the whole. A null image gives an invalid
    // colour, which matches none of the expected ones.
    static QColor colourOf(const QImage& image) { return image.isNull() ? QColor() : image.pixelColor(0, 0); }
};

} // namespace

TEST_F(FavIconProviderFixture, aUrlIsDownloadedOnceThenAnsweredFromTheCache)
{
    auto first = ask("https://www.streamsite.tv/show/1");
    // Without this wait answerAll could find no observer to answer, and the icon would not come.
    ASSERT_TRUE(downloadsAskedFor(1));
    ASSERT_EQ(downloads->requested, QStringList({"https://www.streamsite.tv/show/1"}));
    downloads->answerAll();
    ASSERT_TRUE(runMainQueueUntil([&] { return first->count > 0; }));
    EXPECT_EQ(first->count, 1);
    EXPECT_TRUE(first->onMainThread);
    EXPECT_EQ(colourOf(first->image), QColor(Qt::blue));

    auto second = ask("https://www.streamsite.tv/show/1");
    // Checked without running the main queue, because a cached icon has to arrive inside the call
    // itself.
    EXPECT_EQ(second->count, 1);
    EXPECT_TRUE(second->beforeReturn);

    // Another page of the same site has an entry of its own.
    ask("https://www.streamsite.tv/show/2");
    ASSERT_TRUE(downloadsAskedFor(2));
    EXPECT_EQ(downloads->requested, QStringList({"https://www.streamsite.tv/show/1", "https://www.streamsite.tv/show/2"}));
}

TEST_F(FavIconProviderFixture, aSiteWithABundledIconNeverDownloads)
{
    auto delivered = ask("https://www.example.com/watch?v=1");
    ASSERT_TRUE(runMainQueueUntil([&] { return delivered->count > 0; }));
    EXPECT_EQ(delivered->count, 1);
    EXPECT_EQ(colourOf(delivered->image), QColor(Qt::green));
    EXPECT_TRUE(downloads->requested.isEmpty());
    // Cached under the page URL, not the host.
    EXPECT_TRUE(cache->imageFromMemory("https://www.example.com/watch?v=1"));
    EXPECT_FALSE(cache->imageFromMemory("www.example.com"));
}

TEST_F(FavIconProviderFixture, aFailedDownloadGivesTheApplicationIconAndLeavesNoEntry)
{
    // Must be set before answerAll, which copies the outcome into its thread.
    downloads->outcome = FakeFavIconDownloads::Outcome::failure;
    auto delivered = ask("https://unknown.site/page");
    ASSERT_TRUE(downloadsAskedFor(1));
    downloads->answerAll();
    ASSERT_TRUE(runMainQueueUntil([&] { return delivered->count > 0; }));
    EXPECT_EQ(delivered->image.size(), applicationIcon.size());
    EXPECT_EQ(colourOf(delivered->image), QColor(Qt::magenta));

    // A file missing before the disk work is over would prove nothing, as it might only be late.
    cache->waitForDiskWork();
    EXPECT_FALSE(cache->imageFromMemory("https://unknown.site/page"));
    EXPECT_FALSE(QFileInfo::exists(cache->diskPath("https://unknown.site/page")));
    ask("https://unknown.site/page");
    EXPECT_TRUE(downloadsAskedFor(2)); // tried again
}

TEST_F(FavIconProviderFixture, aDownloadEndingWithoutAnImageAnswersNothing)
{
    downloads->outcome = FakeFavIconDownloads::Outcome::nothing;
    auto delivered = ask("https://unknown.site/page");
    ASSERT_TRUE(downloadsAskedFor(1));
    downloads->answerAll();
    // There is no event to wait for when nothing should happen, so the queue runs for a fixed
    // time.
    runMainQueueFor(200);
    EXPECT_EQ(delivered->count, 0);
}

TEST_F(FavIconProviderFixture, creatingTheProviderDropsWhatEarlierRunsCached)
{
    // The provider was given the cache too, so both are let go before another cache writes to the
    // same folder.
    provider.reset();
    cache.reset();
    {
        // The block ends this cache before the next one opens the folder.
        ImageCache earlierRun(cacheFolder);
        earlierRun.store(solidImage({8, 8}, Qt::red), "https://www.streamsite.tv/");
    }
    cache = std::make_shared<ImageCache>(cacheFolder);
    provider = makeProvider(downloads);

    ask("https://www.streamsite.tv/");
    // A download is requested only if the red icon of the earlier run is no longer found.
    ASSERT_TRUE(downloadsAskedFor(1));
    EXPECT_EQ(downloads->requested, QStringList({"https://www.streamsite.tv/"}));
    cache->waitForDiskWork();
    // The download is left unanswered, so a file here could only be the old one.
    EXPECT_FALSE(QFileInfo::exists(cache->diskPath("https://www.streamsite.tv/")));
}

TEST_F(FavIconProviderFixture, aProviderGoneBeforeItsDownloadAnswersNothing)
{
    auto delivered = ask("https://www.streamsite.tv/");
    ASSERT_TRUE(downloadsAskedFor(1));
    // The fake still holds the observer, so the answer below is really sent. It must reach neither
    // the callback nor the cache.
    provider.reset();
    downloads->answerAll();
    runMainQueueFor(200);
    EXPECT_EQ(delivered->count, 0);
    EXPECT_FALSE(cache->imageFromMemory("https://www.streamsite.tv/"));
}

TEST_F(FavIconProviderFixture, againstARealSiteAnIconIsDownloadedOnceAndAPageWithoutOneGetsTheApplicationIcon)
{
    TestHttpServer server;
    server.setResponse("/show", {200, {}, R"(<link rel="icon" href="/icon.png">)"});
    server.setResponse("/icon.png", {200, {}, pngBytes({20, 20}, Qt::blue)});
    server.setResponse("/bare", {200, {}, "<html></html>"});
    provider = makeProvider(std::make_shared<BaseFavIconDownloadService>(std::make_shared<FavIconLookup>(api::UrlSession::ephemeral())));

    auto first = ask(server.url("/show"));
    ASSERT_TRUE(runMainQueueUntil([&] { return first->count > 0; }, 10000));
    EXPECT_EQ(colourOf(first->image), QColor(Qt::blue));
    // The number itself does not matter, only that the second ask leaves it unchanged.
    const int requestsAfterFirst = server.requestCount();

    auto second = ask(server.url("/show"));
    EXPECT_TRUE(second->beforeReturn);
    EXPECT_EQ(colourOf(second->image), QColor(Qt::blue));
    EXPECT_EQ(server.requestCount(), requestsAfterFirst);

    auto bare = ask(server.url("/bare"));
    // The page names no icon, so the lookup has to run its course before the application icon is
    // delivered.
    ASSERT_TRUE(runMainQueueUntil([&] { return bare->count > 0; }, 10000));
    EXPECT_EQ(colourOf(bare->image), QColor(Qt::magenta));
}
