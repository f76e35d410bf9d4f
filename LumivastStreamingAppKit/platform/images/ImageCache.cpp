/*
 * Keeps images in memory and as files, with the work split over three places: the calling thread
 * looks in memory, one shared disk thread reads and writes files, and a background queue decodes
 * what was read. What changes sits in a State held by shared_ptr, which the queued jobs hold too,
 * so a decode can outlast the cache that asked for it. Memory and the count of pending disk jobs
 * have a mutex each, and the two are not held together.
 */
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>

namespace lumivast::platform {

namespace {

// One thread for the disk work of every cache: work runs in the order it was queued.
QThreadPool& diskQueue()
{
    // Never destroyed: a static's destructor could run while a write is under way.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        // The single thread is what gives the order: jobs of equal priority start in the order
        // they were queued, each after the one before has returned. With a second thread a read
        // could overtake the write it follows.
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(5000);
        return made;
    }();
    return *pool;
}

// The weight of an image in KiB, the unit of the memory budget. A 1920 x 1080 image at four bytes
// a pixel has 8294400 bytes and costs 8100; the default budget of 65536 holds eight of them. The
// lower bound of 1 keeps tiny images from counting as free.
int costOf(const QImage& image)
{
    return int(std::clamp<qsizetype>(image.sizeInBytes() / 1024, 1, std::numeric_limits<int>::max()));
}

// Must stay in step with State::pathFor(): 64 lower-case hexadecimal digits are the 32 bytes of a
// SHA-256. If the naming changes there and not here, clearDisk() leaves the files behind.
bool isCacheFileName(const QString& name)
{
    // The hash, or a write that never finished (QSaveFile's temporary name).
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{64}(\\.[A-Za-z0-9]+)?$"));
    return pattern.match(name).hasMatch();
}

// An empty result means the encoding failed; writeFile() takes empty bytes as nothing to write, so
// no empty file appears.
QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

void deliverOnMain(std::function<void()> done)
{
    if (done)
        MainQueue::async(std::move(done));
}

// A plain function, since qAddPostRoutine() takes a function pointer without arguments.
void waitForSharedCache()
{
    ImageCache::shared()->waitForDiskWork();
}

} // namespace

struct ImageCache::State {
    State(QString folder, Limits limits) : folder(std::move(folder)), limits(limits)
    {
        memory.setMaxCost(int(std::clamp<qint64>(limits.memoryBytes / 1024, 1, std::numeric_limits<int>::max())));
    }

    const QString folder;
    const Limits limits;

    mutable QMutex memoryMutex;
    // Owns its QImage objects and deletes them on eviction, so a pointer from object() is good
    // only while the mutex is held.
    QCache<QString, QImage> memory; // under memoryMutex; cost in KiB

    std::mutex pendingMutex;
    std::condition_variable pendingDone;
    // Guarded by pendingMutex. Decodes on the background queue are not counted.
    int pending = 0; // disk work of this cache queued or running

    QString pathFor(const QString& key) const
    {
        const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
        return folder + u'/' + QString::fromLatin1(hash);
    }

    void remember(const QImage& image, const QString& key)
    {
        QMutexLocker lock(&memoryMutex);
        // insert() replaces an image already under the key. One that costs more than the whole
        // budget is deleted at once, so a later lookup may miss what was just remembered.
        memory.insert(key, new QImage(image), costOf(image));
    }

    // Queues work on the shared disk thread and counts it for this cache. The count goes up before
    // the job is queued, so a wait that starts right after this call cannot miss it, and goes down
    // only after work has returned.
    static void onDisk(const std::shared_ptr<State>& state, std::function<void()> work)
    {
        {
            std::lock_guard lock(state->pendingMutex);
            ++state->pending;
        }
        diskQueue().start([state, work = std::move(work)] {
            work();
            std::lock_guard lock(state->pendingMutex);
            if (--state->pending == 0)
                state->pendingDone.notify_all();
        });
    }

    std::optional<QByteArray> readFile(const QString& key) const
    {
        QFile file(pathFor(key));
        const QFileInfo info(file);
        // A FIFO or device under our name would block or never end.
        if (!info.isFile() || info.size() > limits.diskFileBytes)
            return std::nullopt;
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // Asks for one byte more than allowed: a file that grew after the size check then shows up
        // as too large, instead of being cut off at the limit and passed on as whole.
        QByteArray bytes = file.read(limits.diskFileBytes + 1);
        if (bytes.size() > limits.diskFileBytes)
            return std::nullopt;
        return bytes;
    }

    void writeFile(const QString& key, const QByteArray& bytes) const
    {
        if (bytes.isEmpty() || !QDir().mkpath(folder))
            return;
        // Writes to a temporary file that commit() renames into place only if all writes
        // succeeded, so a failed write leaves an earlier file under this key as it was.
        QSaveFile file(pathFor(key));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
        file.commit();
    }

    void removeFiles() const
    {
        QDir dir(folder);
        // Hidden and System widen the listing beyond ordinary files, on Unix to FIFOs and devices
        // too, so that such an entry under a cache name is also removed.
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            if (isCacheFileName(name))
                dir.remove(name);
        }
    }
};

std::shared_ptr<ImageCache> ImageCache::shared()
{
    // Never destroyed, like the user defaults: the application's end finishes its disk work.
    static auto* const cache = [] {
        auto* made = new std::shared_ptr<ImageCache>(std::make_shared<ImageCache>(sharedFolder()));
        // Registered once, when the shared cache is first made; the routine runs as the
        // application object is destroyed.
        qAddPostRoutine(&waitForSharedCache);
        return made;
    }();
    return *cache;
}

QString ImageCache::sharedFolder()
{
    QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cacheFolder.isEmpty())
        cacheFolder = QDir::homePath() + QStringLiteral("/.cache");
    return cacheFolder + QStringLiteral("/Lumivast/ImageCache");
}

ImageCache::ImageCache(const QString& folder) : ImageCache(folder, Limits()) {}

ImageCache::ImageCache(const QString& folder, Limits limits)
    : m_state(std::make_shared<State>(QDir::cleanPath(folder), limits))
{
}

ImageCache::~ImageCache()
{
    waitForDiskWork();
}

QString ImageCache::folder() const
{
    return m_state->folder;
}

QString ImageCache::diskPath(const QString& key) const
{
    return m_state->pathFor(key);
}

std::optional<QImage> ImageCache::imageFromMemory(const QString& key) const
{
    // Reading needs the lock as well: object() marks the entry as recently used, and the image has
    // to be copied out before another thread can evict it. The copy shares its pixels, so it is
    // cheap.
    QMutexLocker lock(&m_state->memoryMutex);
    if (const QImage* image = m_state->memory.object(key))
        return *image;
    return std::nullopt;
}

qint64 ImageCache::memoryCostBytes() const
{
    QMutexLocker lock(&m_state->memoryMutex);
    return qint64(m_state->memory.totalCost()) * 1024;
}

// A memory hit is returned as it was kept, whatever maximumPixelSize says, and runs done on the
// calling thread. Callers that want several sizes of one picture therefore need a key for each
// size, as ImageLoader::cacheKey() makes.
void ImageCache::query(const QString& key, std::function<void(const std::optional<QImage>&)> done,
                       std::optional<QSize> maximumPixelSize) const
{
    if (!done)
        done = [](const std::optional<QImage>&) {};
    if (std::optional<QImage> image = imageFromMemory(key)) {
        done(image);
        return;
    }
    State::onDisk(m_state, [state = m_state, key, done = std::move(done), maximumPixelSize]() mutable {
        std::optional<QByteArray> bytes = state->readFile(key);
        if (!bytes) {
            deliverOnMain([done = std::move(done)] { done(std::nullopt); });
            return;
        }
        // Decoding may take a while: keep it off the queue that every cache's writes wait on.
        BackgroundQueue::async([state, key, bytes = std::move(*bytes), done = std::move(done), maximumPixelSize]() mutable {
            std::optional<QImage> image = decodeImage(bytes, ImageOrigin::network, maximumPixelSize);
            if (image)
                state->remember(*image, key);
            deliverOnMain([done = std::move(done), image = std::move(image)] { done(image); });
        });
    });
}

void ImageCache::store(const QImage& image, const QString& key, const QByteArray& fileBytes, std::function<void()> done)
{
    if (image.isNull()) {
        deliverOnMain(std::move(done));
        return;
    }
    // Memory comes first, so the image can be found as soon as this returns, while the file is
    // still waiting to be written.
    m_state->remember(image, key);
    State::onDisk(m_state, [state = m_state, image, key, fileBytes, done = std::move(done)]() mutable {
        state->writeFile(key, fileBytes.isEmpty() ? pngBytes(image) : fileBytes);
        deliverOnMain(std::move(done));
    });
}

void ImageCache::storeInMemory(const QImage& image, const QString& key)
{
    if (!image.isNull())
        m_state->remember(image, key);
}

void ImageCache::removeImage(const QString& key)
{
    {
        QMutexLocker lock(&m_state->memoryMutex);
        m_state->memory.remove(key);
    }
    // Queued behind earlier jobs, so a store() still waiting to write cannot bring the file back
    // after the removal.
    State::onDisk(m_state, [state = m_state, key] { QFile::remove(state->pathFor(key)); });
}

void ImageCache::clearMemory()
{
    QMutexLocker lock(&m_state->memoryMutex);
    m_state->memory.clear();
}

void ImageCache::clearDisk(std::function<void()> done)
{
    State::onDisk(m_state, [state = m_state, done = std::move(done)]() mutable {
        state->removeFiles();
        deliverOnMain(std::move(done));
    });
}

// Waits for file work only: callbacks posted to the main queue may still be waiting to run. Must
// not be called from a disk job, where the one thread would wait for itself.
void ImageCache::waitForDiskWork() const
{
    std::unique_lock lock(m_state->pendingMutex);
    m_state->pendingDone.wait(lock, [this] { return m_state->pending == 0; });
}

} // namespace lumivast::platform
