/*
 * Exercises an image cache that keeps pictures in memory and as files in a folder, where store()
 * fills both and a query falls back from memory to disk. Disk work is queued, so a test that looks
 * at files directly first calls waitForDiskWork(), while one that queries runs the main queue
 * until the answer arrives. Because a disk hit is put back into memory, a test that means to read
 * the disk has to empty memory first. The fixture gives its tests a folder of their own, so no
 * file carries over between them.
 */
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"

#include "support/EventLoop.h"
#include "support/ImageFixtures.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using lumivast::platform::ImageCache;
using namespace lumivast::test;

namespace {

// The order of the members matters: folder is computed from temporary, which must therefore be
// constructed first. The folder itself is only named here, not created.
struct ImageCacheFixture : ::testing::Test {
    QTemporaryDir temporary;
    QString folder = temporary.filePath("ImageCache");

    // What a query answers, waited for on the main queue.
    static std::optional<QImage> lookUp(const ImageCache& cache, const QString& key,
                                        std::optional<QSize> bound = std::nullopt)
    {
        bool answered = false;
        std::optional<QImage> answer;
        cache.query(key, [&](const std::optional<QImage>& image) {
            answered = true;
            answer = image;
        }, bound);
        // An EXPECT is used because ASSERT macros return void and cannot stand in a function that
        // returns a value. After a failed wait the caller gets an empty answer, the same as a
        // miss.
        EXPECT_TRUE(runMainQueueUntil([&] { return answered; })) << "no answer for " << key.toStdString();
        return answer;
    }
};

} // namespace

TEST_F(ImageCacheFixture, anImageStoredInOneRunIsFoundOnDiskByTheNext)
{
    const QImage image = solidImage({12, 8}, Qt::blue);
    {
        ImageCache cache(folder);
        cache.store(image, "https://example.com/a.png");
        EXPECT_EQ(cache.imageFromMemory("https://example.com/a.png"), image);
    } // the end of the run finishes the write

    ImageCache next(folder);
    EXPECT_FALSE(next.imageFromMemory("https://example.com/a.png"));
    const auto found = lookUp(next, "https://example.com/a.png");
    ASSERT_TRUE(found);
    // QImage equality also compares the pixel format, and a picture read back from a file may come
    // in another one, so it is converted before comparing.
    EXPECT_EQ(found->convertToFormat(QImage::Format_ARGB32), image);
    // The disk hit is now in memory.
    EXPECT_TRUE(next.imageFromMemory("https://example.com/a.png"));
    EXPECT_EQ(lookUp(next, "https://example.com/b.png"), std::nullopt);
}

TEST_F(ImageCacheFixture, storedFileBytesAreKeptAsGiven)
{
    ImageCache cache(folder);
    const QByteArray ico = icoBytes({{16, 16}});
    cache.store(solidImage({16, 16}, Qt::red), "icon", ico);
    // Without this wait the file might not be written yet when it is opened below.
    cache.waitForDiskWork();
    QFile file(cache.diskPath("icon"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), ico);
}

TEST_F(ImageCacheFixture, fileNamesAreTheKeysHashAndNeverLeaveTheFolder)
{
    ImageCache cache(folder);
    // A hexadecimal SHA-256 is 64 characters from 0-9 and a-f, so no slash or dot of a key can
    // reach the path. The empty key gets a file name too.
    const QStringList keys = {"https://example.com/x?y=1#z", "../../etc/passwd", "/absolute/path", "", "a/b\\c"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QFileInfo path(cache.diskPath(key));
        EXPECT_EQ(path.absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(path.fileName(),
                  QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex()));
    }
}

TEST_F(ImageCacheFixture, clearingDropsMemoryAndOnlyTheCachesOwnFiles)
{
    ImageCache cache(folder);
    cache.store(solidImage({4, 4}, Qt::green), "one");
    cache.store(solidImage({4, 4}, Qt::green), "two");
    cache.waitForDiskWork();
    QFile foreign(folder + "/notes.txt");
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.write("keep me");
    foreign.close();

    cache.clearMemory();
    EXPECT_FALSE(cache.imageFromMemory("one"));
    EXPECT_TRUE(lookUp(cache, "one")); // still on disk

    // The lookup above brought "one" back into memory. Left there, it would answer the query after
    // clearDisk() and hide whether the file is gone.
    cache.clearMemory();
    bool cleared = false;
    cache.clearDisk([&] { cleared = true; });
    ASSERT_TRUE(runMainQueueUntil([&] { return cleared; }));
    EXPECT_EQ(lookUp(cache, "one"), std::nullopt);
    EXPECT_EQ(lookUp(cache, "two"), std::nullopt);
    EXPECT_TRUE(QFileInfo::exists(foreign.fileName()));
}

TEST_F(ImageCacheFixture, diskWorkKeepsTheOrderItWasAskedIn)
{
    ImageCache cache(folder);
    // A clear queued after a store removes it; a store queued after a clear survives it.
    cache.store(solidImage({4, 4}, Qt::red), "before");
    cache.clearDisk();
    cache.store(solidImage({4, 4}, Qt::red), "after");
    // Both stores also filled memory, so it is emptied to make the two queries below depend on the
    // disk alone.
    cache.clearMemory();
    EXPECT_EQ(lookUp(cache, "before"), std::nullopt);
    EXPECT_TRUE(lookUp(cache, "after"));

    cache.removeImage("after");
    EXPECT_FALSE(cache.imageFromMemory("after"));
    EXPECT_EQ(lookUp(cache, "after"), std::nullopt);
}

TEST_F(ImageCacheFixture, aDamagedOrOversizedFileIsAMiss)
{
    ImageCache::Limits limits;
    limits.diskFileBytes = 1024;
    ImageCache cache(folder, limits);
    // Nothing has been stored yet, and QFile::open() does not create missing directories.
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* key;
        QByteArray bytes;
    } files[] = {
        {"garbage", "this is no image at all"},
        {"truncated", pngBytes({64, 64}).left(40)},
        {"oversized", QByteArray(2048, 'x')},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.key);
        // The bytes are planted under the name the cache would use, bypassing store(), so that the
        // query finds a file it has to reject.
        QFile file(cache.diskPath(f.key));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        file.close();
        EXPECT_EQ(lookUp(cache, f.key), std::nullopt);
    }
}

TEST_F(ImageCacheFixture, aDiskHitIsDecodedWithinTheAskedBound)
{
    ImageCache cache(folder);
    cache.store(solidImage({400, 200}, Qt::red), "poster");
    cache.clearMemory();
    // The tighter side decides: 100/400 is 0.25 and 100/200 is 0.5, so both sides shrink by 0.25
    // to 100 x 50.
    const auto found = lookUp(cache, "poster", QSize(100, 100));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), QSize(100, 50));
}

TEST_F(ImageCacheFixture, memoryKeepsTheRecentlyUsedWithinItsBudget)
{
    ImageCache::Limits limits;
    // At 4 bytes a pixel a picture is 40,000 bytes. Two take 80,000 of the 102,400 allowed, while
    // a third would make 120,000, so storing "c" must push one out.
    limits.memoryBytes = 100 * 1024; // a 100 x 100 ARGB picture takes about 39 KiB
    ImageCache cache(folder, limits);
    const QImage picture = solidImage({100, 100}, Qt::red);
    cache.store(picture, "a");
    cache.store(picture, "b");
    EXPECT_TRUE(cache.imageFromMemory("a")); // touching "a" leaves "b" the oldest
    cache.store(picture, "c");
    EXPECT_TRUE(cache.imageFromMemory("a"));
    EXPECT_FALSE(cache.imageFromMemory("b"));
    EXPECT_TRUE(cache.imageFromMemory("c"));
    EXPECT_TRUE(lookUp(cache, "b")); // still on disk
}

TEST_F(ImageCacheFixture, aNullImageIsNotStored)
{
    ImageCache cache(folder);
    cache.store(QImage(), "nothing");
    // Waiting first makes the missing file below mean that nothing was written, not that a write
    // is still pending.
    cache.waitForDiskWork();
    EXPECT_FALSE(cache.imageFromMemory("nothing"));
    EXPECT_FALSE(QFileInfo::exists(cache.diskPath("nothing")));
}

TEST(ImageCacheShared, livesUnderTheUsersCacheFolder)
{
    EXPECT_TRUE(ImageCache::sharedFolder().endsWith("/Lumivast/ImageCache"));
    // Compares the handles themselves, so two calls must give one and the same cache object. This
    // test does without the fixture and stores nothing, because the shared folder is the user's
    // own.
    EXPECT_EQ(ImageCache::shared(), ImageCache::shared());
    EXPECT_EQ(ImageCache::shared()->folder(), ImageCache::sharedFolder());
}
