#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast::platform {

// Images under text keys (a URL's text as a rule), in memory and in a folder on disk.
//
// Memory holds decoded images up to a budget and drops the least recently used beyond it.
// Disk holds each image's file bytes in "<folder>/<hash of the key>": the file name is the
// SHA-256 of the key in hexadecimal, never the key itself, so no key can name a path. Disk
// reads and writes run off the calling thread, on one queue shared by every cache, in the
// order they were asked for: a read after a store finds it, a clear removes what was stored
// before it. Any thread may call; destroying a cache first finishes its pending disk work, so
// a new cache on the same folder (the next run) finds everything stored before.
class ImageCache {
public:
    struct Limits {
        qint64 memoryBytes = 64 * 1024 * 1024;
        // A file larger than this is not read back (it counts as missing).
        qint64 diskFileBytes = 16 * 1024 * 1024;
    };

    // The application's cache: $XDG_CACHE_HOME/Lumivast/ImageCache. Lives to the end of the
    // process; what it still has to write is written when the application object goes.
    static std::shared_ptr<ImageCache> shared();
    static QString sharedFolder();

    explicit ImageCache(const QString& folder);
    ImageCache(const QString& folder, Limits limits);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    QString folder() const;
    // Where the key's file is, whether or not it exists.
    QString diskPath(const QString& key) const;

    std::optional<QImage> imageFromMemory(const QString& key) const;
    // What the images kept in memory weigh (in whole KiB), never above Limits::memoryBytes.
    qint64 memoryCostBytes() const;
    // Memory, then disk. A memory hit answers before the call returns; anything else answers
    // later on the main queue (nothing when the file is missing or unreadable). A disk hit is
    // decoded as a picture of the network (decodeImage(), ImageOrigin::network: the files are
    // downloads or PNG), no larger than `maximumPixelSize`, and kept in memory.
    void query(const QString& key, std::function<void(const std::optional<QImage>&)> done,
               std::optional<QSize> maximumPixelSize = std::nullopt) const;

    // Keeps the image in memory now and writes its file bytes: `fileBytes` as given (the bytes
    // it was decoded from), else the image as PNG. `done` runs on the main queue once the
    // file is written or failed to be. A null image is not stored.
    void store(const QImage& image, const QString& key, const QByteArray& fileBytes = {},
               std::function<void()> done = {});
    // Keeps the image in memory only, for pictures whose bytes live elsewhere (channel icons
    // are in the channel store): nothing is written. A null image is not stored.
    void storeInMemory(const QImage& image, const QString& key);
    void removeImage(const QString& key);

    void clearMemory();
    // Removes every file the cache wrote (hash-named files only: nothing else in the folder
    // is touched); `done` on the main queue.
    void clearDisk(std::function<void()> done = {});

    // Blocks until the disk work asked for so far is done (tests, and the end of a run).
    void waitForDiskWork() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace lumivast::platform
