#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/FreedMemory.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/DamagedFile.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QWaitCondition>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast::platform {

namespace {

const QString fallbackBundleIdentifier = QStringLiteral("com.lumivast.streaming");

std::optional<qint64> leadingInteger(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?[0-9]+))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QString digits = match.captured(1);
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (ok)
        return number;
    return digits.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min()
                                               : std::numeric_limits<qint64>::max();
}

std::optional<double> leadingReal(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\s*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?))"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const double number = match.captured(1).toDouble(&ok);
    return ok ? std::optional<double>(number) : std::nullopt;
}

qint64 truncated(double number)
{
    if (std::isnan(number))
        return 0;
    // 2^63 is exact in a double; qint64(2^63) would overflow.
    constexpr double limit = 9223372036854775808.0;
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

// `previous` holds the values now stored under the same keys, if any.
QVariantMap normalizedMap(const QVariantMap& values, const QString& what, const QVariantMap& previous = {})
{
    QVariantMap result;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        // What the file's dictionary cannot hold would make every later write of it fail.
        const QString& key = entry.key();
        if (key.contains(QChar(u'\0')) || !key.isValidUtf16()) {
            systemLog(QStringLiteral("[UserDefaults] did not %1 \"%2\": a property list cannot hold a key with %3")
                          .arg(what, key,
                               key.contains(QChar(u'\0')) ? QStringLiteral("a NUL character")
                                                          : QStringLiteral("a lone surrogate")));
            continue;
        }
        QStringList dropped;
        const auto before = previous.constFind(key);
        std::optional<QVariant> value = before == previous.cend()
                                            ? PropertyList::normalizedAtDepth(entry.value(), 1, &dropped)
                                            : PropertyList::normalizedReplacing(entry.value(), *before, 1, &dropped);
        if (!value) {
            systemLog(QStringLiteral("[UserDefaults] did not %1 \"%2\": a property list cannot hold %3")
                          .arg(what, entry.key(), dropped.join(QStringLiteral(", "))));
            continue;
        }
        if (!dropped.isEmpty())
            systemLog(QStringLiteral("[UserDefaults] left out of \"%1\" what a property list cannot hold: %2")
                          .arg(entry.key(), dropped.join(QStringLiteral(", "))));
        result.insert(entry.key(), std::move(*value));
    }
    return result;
}

// Larger than any history the program writes in years; a file beyond it is no settings file of
// ours, and reading it would fill memory.
constexpr qint64 maximumFileSize = 32 * 1024 * 1024;

struct Loaded {
    QVariantMap values;
    // The file must stay exactly as it is: changes are then kept in memory only.
    bool keepFile = false;
    // Why, as the user is told it.
    StorageFailure::Problem keptBecause = StorageFailure::Problem::other;
};

// What is in the file, when it is a regular file of sane size that we may read. Opened without
// blocking, and checked after opening, so that a FIFO or device never stalls or floods the read.
struct FileRead {
    enum class Outcome { read, missing, notPermitted, notAFile, failed } outcome;
    QByteArray bytes;
    bool readOnly = false;
    int error = 0; // for `failed`
};

// An open that fails for these is worth another try in a moment.
bool passes(int error)
{
    switch (error) {
    case EINTR:
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return true;
    default:
        return false;
    }
}

constexpr int openAttempts = 5;

// Another store's first write may land between a failed open and the look at what is there, and
// a file that is there but could not be opened must never be taken for a damaged one: that would
// move the other store's fresh values aside.
FileRead readFile(const QString& path, const UserDefaults::FileOpener& opener)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    for (int attempt = 1;; ++attempt) {
        errno = 0;
        fd = opener(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            break;
        const int error = errno;
        if (error == EACCES || error == EPERM)
            return {FileRead::Outcome::notPermitted, {}};
        // Nothing there (nor can there be: a folder of the path is a file): a new store.
        struct stat status = {};
        if (::lstat(name.constData(), &status) != 0)
            return {FileRead::Outcome::missing, {}};
        if (error == ENOENT) {
            if (S_ISLNK(status.st_mode) && ::stat(name.constData(), &status) != 0)
                return {FileRead::Outcome::notAFile, {}}; // a link to nothing
            // It is there now: read what was written meanwhile.
        } else if (!passes(error)) {
            return {FileRead::Outcome::failed, {}, false, error};
        }
        if (attempt == openAttempts)
            return {FileRead::Outcome::failed, {}, false, error};
        if (error != ENOENT && error != EINTR)
            std::this_thread::sleep_for(std::chrono::milliseconds(2 << attempt));
    }
    const auto closer = qScopeGuard([fd] { ::close(fd); });
    struct stat status = {};
    if (::fstat(fd, &status) != 0)
        return {FileRead::Outcome::failed, {}, false, errno};
    if (!S_ISREG(status.st_mode) || status.st_size > maximumFileSize)
        return {FileRead::Outcome::notAFile, {}};
    // The permission bits count even for a user whom the system lets past them.
    if (!(status.st_mode & S_IRUSR))
        return {FileRead::Outcome::notPermitted, {}};
    const bool readOnly = !(status.st_mode & S_IWUSR) || ::access(name.constData(), W_OK) != 0;

    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return {FileRead::Outcome::failed, {}, readOnly, errno};
        if (count == 0)
            break;
        bytes.append(buffer, count);
        if (bytes.size() > maximumFileSize) // grew while we read
            return {FileRead::Outcome::notAFile, {}, readOnly};
    }
    return {FileRead::Outcome::read, std::move(bytes), readOnly};
}

int openFile(const QByteArray& path, int flags)
{
    return ::open(path.constData(), flags);
}

Loaded load(const QString& path, const UserDefaults::FileOpener& opener)
{
    using Problem = StorageFailure::Problem;
    const QString keptInMemory = QStringLiteral("; left it as it is, and changes are kept in memory until the program quits");
    const FileRead file = readFile(path, opener);
    if (file.outcome == FileRead::Outcome::missing)
        return {};
    if (file.outcome == FileRead::Outcome::notPermitted) {
        systemLog(QStringLiteral("[UserDefaults] may not read %1").arg(path) + keptInMemory);
        return {{}, true, Problem::notReadable};
    }
    if (file.outcome == FileRead::Outcome::failed) {
        systemLog(QStringLiteral("[UserDefaults] could not read %1 (%2)")
                      .arg(path, QString::fromLocal8Bit(std::strerror(file.error)))
                  + keptInMemory);
        return {{}, true, file.readOnly ? Problem::readOnlyFile : Problem::unreadable};
    }

    std::optional<QVariant> contents;
    if (file.outcome == FileRead::Outcome::read)
        contents = PropertyList::parse(file.bytes);
    const bool readable = contents && contents->typeId() == QMetaType::QVariantMap;
    // A value the file cannot hold again (text with a NUL byte) would fail every later write.
    QVariantMap values = readable ? normalizedMap(contents->toMap(), QStringLiteral("load")) : QVariantMap();

    if (file.readOnly) {
        systemLog((readable ? QStringLiteral("[UserDefaults] %1 is read-only")
                            : QStringLiteral("[UserDefaults] could not read %1, which is read-only"))
                      .arg(path)
                  + keptInMemory);
        return {std::move(values), true, Problem::readOnlyFile};
    }
    if (readable)
        return {std::move(values), false};

    // Kept for the user rather than overwritten by the next write.
    if (const std::optional<QString> aside = moveDamagedFileAside(path)) {
        systemLog(QStringLiteral("[UserDefaults] could not read %1; moved it aside to %2 and started empty").arg(path, *aside));
        return {};
    }
    systemLog(QStringLiteral("[UserDefaults] could not read %1 and could not move it aside").arg(path) + keptInMemory);
    return {{}, true, Problem::unreadable};
}

void synchronizeStandard()
{
    UserDefaults::standard().synchronize();
}

bool& standardLoadsInBackground()
{
    static bool inBackground = false;
    return inBackground;
}

std::atomic<const UserDefaults*> madeStandard = nullptr;

} // namespace

struct UserDefaults::State : std::enable_shared_from_this<State> {
    explicit State(QString path) : filePath(std::move(path)) {}

    const QString filePath;
    bool keepFile = false; // set before the store is shared, then only read
    StorageFailure::Problem keptBecause = StorageFailure::Problem::other; // likewise

    mutable QMutex mutex; // guards the fields below
    QVariantMap stored;
    QVariantMap registered;
    bool dirty = false;
    bool writeScheduled = false;
    UserDefaults::WriteTiming timing;
    UserDefaults::FileWriter writer = &UserDefaults::writeFileAtomically;
    QString storeName = QFileInfo(filePath).fileName();
    // The user was told that writes fail, and not yet that they work again.
    bool failureAnnounced = false;
    bool keptFileAnnounced = false;
    // False while the file is read on the loader thread; reads wait for it, changes wait in
    // changesBeforeLoad (an invalid value removes) and are made in their order once it is read.
    bool loaded = true;
    mutable QWaitCondition loadedChanged;
    QList<std::pair<QString, QVariant>> changesBeforeLoad;
    QList<std::function<void()>> loadedHandlers;
    std::thread loader;
    // Set while a file read when asked for has not been asked for: starts its loader.
    mutable std::function<void()> startLoader;
    // The store is gone: a file never read by then never will be.
    bool ended = false;

    // With `mutex` held: starts a reading that waits to be asked for.
    void askForReading() const
    {
        if (startLoader)
            std::exchange(startLoader, {})();
    }

    // With `mutex` held.
    void waitUntilLoaded() const
    {
        askForReading();
        while (!loaded)
            loadedChanged.wait(&mutex);
    }

    // On the loader thread: the file's values, then the changes made meanwhile, then readers go on.
    void finishLoading(UserDefaults& store, Loaded read)
    {
        {
            QMutexLocker lock(&mutex);
            stored = std::move(read.values);
            keepFile = read.keepFile;
            keptBecause = read.keptBecause;
        }
        while (true) {
            QList<std::pair<QString, QVariant>> changes;
            {
                QMutexLocker lock(&mutex);
                changes.swap(changesBeforeLoad);
                if (changes.isEmpty()) {
                    loaded = true;
                    loadedChanged.wakeAll();
                    for (std::function<void()>& handler : loadedHandlers)
                        MainQueue::async(std::move(handler));
                    loadedHandlers.clear();
                    return;
                }
            }
            for (const auto& [key, value] : changes) {
                if (value.isValid())
                    store.store(key, value);
                else
                    store.erase(key);
            }
        }
    }

    // With `mutex` held: true when the change is to wait for the file.
    bool deferUntilLoaded(const QString& key, const QVariant& value)
    {
        if (loaded)
            return false;
        changesBeforeLoad.append({key, value});
        return true;
    }

    // One write at a time, each of the newest values, so an older snapshot never lands last.
    QMutex writeMutex;

    // Called with `mutex` held; true when the caller is to schedule the write.
    bool markDirty()
    {
        dirty = true;
        return !keepFile && !std::exchange(writeScheduled, true);
    }

    void scheduleWrite()
    {
        if (!QCoreApplication::instance()) {
            runScheduledWrite();
            return;
        }
        int delayMs = 0;
        {
            QMutexLocker lock(&mutex);
            delayMs = timing.gatherMs;
        }
        writeAfter(delayMs);
    }

    // The main queue's timer ends the gathering; the pool serialises and writes, so that a large
    // history never holds up the main thread.
    void writeAfter(int milliseconds)
    {
        MainQueue::asyncAfter(milliseconds / 1000.0, [weak = weak_from_this()] {
            if (weak.expired())
                return;
            BackgroundQueue::async([weak] {
                if (const std::shared_ptr<State> self = weak.lock())
                    self->runScheduledWrite();
            });
        });
    }

    void runScheduledWrite()
    {
        {
            QMutexLocker lock(&mutex);
            writeScheduled = false;
        }
        flush();
    }

    // After a failed write: the next try, unless a change scheduled one already.
    void scheduleRetry()
    {
        if (!QCoreApplication::instance())
            return;
        int delayMs = 0;
        {
            QMutexLocker lock(&mutex);
            if (std::exchange(writeScheduled, true))
                return;
            delayMs = timing.retryMs;
        }
        writeAfter(delayMs);
    }

    // Once, at the first change that cannot reach the file.
    void announceKeptFile()
    {
        QString name;
        StorageFailure::Problem because = StorageFailure::Problem::other;
        {
            QMutexLocker lock(&mutex);
            if (!keepFile || std::exchange(keptFileAnnounced, true))
                return;
            name = storeName;
            because = keptBecause;
        }
        NotificationCenter::defaultCenter().post(StorageFailure::notificationName(), nullptr,
                                                 StorageFailure::userInfo(name, StorageFailure::plainWords(because, filePath)));
    }

    // Tells the user when writing starts failing, and when it works again.
    void announceWrite(const std::optional<UserDefaults::WriteFailure>& failure)
    {
        const bool written = !failure;
        QString name;
        {
            QMutexLocker lock(&mutex);
            if (failureAnnounced != written)
                return;
            failureAnnounced = !written;
            name = storeName;
        }
        const QString message =
            written ? QStringLiteral("Your settings are saved again.")
                    : StorageFailure::plainWords(StorageFailure::problemOfFileError(failure->error), filePath, failure->why);
        NotificationCenter::defaultCenter().post(StorageFailure::notificationName(), nullptr,
                                                 StorageFailure::userInfo(name, message, written));
    }

    bool flush()
    {
        QMutexLocker writeLock(&writeMutex);
        QVariantMap snapshot;
        UserDefaults::FileWriter fileWriter;
        {
            QMutexLocker lock(&mutex);
            // Never read and never changed: there is nothing to write, nor any need to read it.
            if (startLoader && changesBeforeLoad.isEmpty())
                return true;
            if (ended && !loaded)
                return false;
            waitUntilLoaded();
            if (!dirty)
                return true;
            if (keepFile)
                return false;
            snapshot = stored; // shares the values: taking it costs nothing, whatever their size
            dirty = false;
            fileWriter = writer;
        }
        const std::optional<UserDefaults::WriteFailure> failure = write(snapshot, fileWriter);
        // Writing a large file leaves freed serialising work on the writing thread's heap.
        releaseFreedMemory();
        // Outside the write lock: an observer may write the store again.
        writeLock.unlock();
        if (failure) {
            {
                QMutexLocker lock(&mutex);
                dirty = true;
            }
            announceWrite(failure);
            scheduleRetry();
            return false;
        }
        announceWrite(std::nullopt);
        return true;
    }

    bool writeUnlessBusy()
    {
        constexpr int lockWaitMs = 200;
        if (!writeMutex.tryLock(lockWaitMs))
            return false;
        const auto unlockWrites = qScopeGuard([this] { writeMutex.unlock(); });
        QVariantMap snapshot;
        UserDefaults::FileWriter fileWriter;
        {
            if (!mutex.tryLock(lockWaitMs))
                return false;
            const auto unlock = qScopeGuard([this] { mutex.unlock(); });
            // A file not read yet is not written over with what little is known of it.
            if (!loaded || keepFile)
                return !dirty && changesBeforeLoad.isEmpty();
            if (!dirty)
                return true;
            snapshot = stored;
            fileWriter = writer;
        }
        return !write(snapshot, fileWriter);
    }

    // Why it could not, when it could not.
    std::optional<UserDefaults::WriteFailure> write(const QVariantMap& values, const UserDefaults::FileWriter& fileWriter) const
    {
        const std::optional<QByteArray> xml = PropertyList::toXml(QVariant(values));
        if (!xml) {
            systemLog(QStringLiteral("[UserDefaults] could not write %1: the values do not form a property list")
                          .arg(filePath));
            return UserDefaults::WriteFailure{0, QStringLiteral("the values do not form a property list")};
        }
        std::optional<UserDefaults::WriteFailure> failure = fileWriter(filePath, *xml);
        if (failure)
            systemLog(QStringLiteral("[UserDefaults] could not write %1: %2").arg(filePath, failure->why));
        return failure;
    }
};

std::optional<UserDefaults::WriteFailure> UserDefaults::writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // errno is taken at once after each failure: the words of Qt alone do not say what the user
    // can do about it.
    const QString folder = QFileInfo(path).absolutePath();
    errno = 0;
    if (!QDir().mkpath(folder)) {
        const int error = errno;
        return WriteFailure{error, QStringLiteral("could not create %1").arg(folder)};
    }
    // The bytes reach the disk before the temporary file is renamed over the old one, so that a
    // crash or a power cut leaves the old file or the new one, never a part of either.
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        const int error = errno;
        return WriteFailure{error, file.errorString()};
    }
    if (::fsync(file.handle()) != 0) {
        const int error = errno;
        file.cancelWriting();
        return WriteFailure{error, QString::fromLocal8Bit(std::strerror(error))};
    }
    errno = 0;
    if (!file.commit()) {
        const int error = errno;
        return WriteFailure{error, file.errorString()};
    }
    return std::nullopt;
}

void UserDefaults::setWriteTiming(WriteTiming timing)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->timing = timing;
}

void UserDefaults::setFileWriter(FileWriter writer)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->writer = writer ? std::move(writer) : FileWriter(&UserDefaults::writeFileAtomically);
}

UserDefaults& UserDefaults::standard()
{
    // Never destroyed: a static's destructor could run after the log and Qt are gone. The
    // application's quit and QCoreApplication's end write it instead.
    static UserDefaults* const store = [] {
        auto* created = new UserDefaults(standardFilePath(), standardLoadsInBackground() ? Reading::inBackground : Reading::atOnce);
        created->setStoreName(QStringLiteral("Settings"));
        madeStandard = created;
        qAddPostRoutine(&synchronizeStandard);
        if (QCoreApplication* application = QCoreApplication::instance())
            QObject::connect(application, &QCoreApplication::aboutToQuit, application, &synchronizeStandard);
        return created;
    }();
    return *store;
}

UserDefaults* UserDefaults::madeStandardStore()
{
    return const_cast<UserDefaults*>(madeStandard.load());
}

QString UserDefaults::standardFilePath()
{
    // The identifier becomes a file name: nothing in it may lead out of the folder.
    static const QRegularExpression fileNameSafe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    QString identifier = Bundle::main().bundleIdentifier();
    if (!fileNameSafe.match(identifier).hasMatch())
        identifier = fallbackBundleIdentifier;
    QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configFolder.isEmpty())
        configFolder = QDir::homePath() + QStringLiteral("/.config");
    return configFolder + QStringLiteral("/Lumivast/") + identifier + QStringLiteral(".plist");
}

void UserDefaults::loadStandardInBackground()
{
    standardLoadsInBackground() = true;
    standard();
}

UserDefaults::UserDefaults(const QString& filePath) : UserDefaults(filePath, Reading::atOnce) {}

UserDefaults::UserDefaults(const QString& filePath, Reading reading) : UserDefaults(filePath, reading, &openFile) {}

UserDefaults::UserDefaults(const QString& filePath, Reading reading, FileOpener opener)
    : m_state(std::make_shared<State>(filePath))
{
    if (!opener)
        opener = &openFile;
    if (reading == Reading::atOnce) {
        Loaded loaded = load(filePath, opener);
        m_state->stored = std::move(loaded.values);
        m_state->keepFile = loaded.keepFile;
        m_state->keptBecause = loaded.keptBecause;
        return;
    }
    m_state->loaded = false;
    // Called with the state's mutex held, once.
    auto startLoader = [this, opener = std::move(opener)] {
        m_state->loader = std::thread([this, state = m_state, opener] {
            state->finishLoading(*this, load(state->filePath, opener));
            // Reading a large file leaves this thread's own heap with megabytes of freed parsing
            // work that would otherwise stay with the process.
            releaseFreedMemory();
        });
    };
    if (reading == Reading::whenAsked)
        m_state->startLoader = std::move(startLoader);
    else
        startLoader();
}

UserDefaults::~UserDefaults()
{
    // Writing what changed may first have to read a file never asked for; the loader, which
    // uses this store, ends before the store does either way.
    m_state->flush();
    {
        // A reading never asked for is never to start: it would read into a store that is gone.
        QMutexLocker lock(&m_state->mutex);
        m_state->startLoader = {};
        m_state->ended = true;
    }
    if (m_state->loader.joinable())
        m_state->loader.join();
}

QString UserDefaults::filePath() const
{
    return m_state->filePath;
}

bool UserDefaults::isStandard() const
{
    return madeStandard == this;
}

bool UserDefaults::isLoaded() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->loaded;
}

void UserDefaults::whenLoaded(std::function<void()> handler)
{
    if (!handler)
        return;
    QMutexLocker lock(&m_state->mutex);
    if (m_state->loaded)
        MainQueue::async(std::move(handler));
    else
        m_state->loadedHandlers.append(std::move(handler));
}

void UserDefaults::readInBackground()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->askForReading();
}

QVariant UserDefaults::object(const QString& key) const
{
    QMutexLocker lock(&m_state->mutex);
    m_state->waitUntilLoaded();
    const auto stored = m_state->stored.constFind(key);
    if (stored != m_state->stored.cend())
        return *stored;
    return m_state->registered.value(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0
            || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        return leadingInteger(text).value_or(0) != 0;
    }
    default:
        return false;
    }
}

qint64 UserDefaults::integer(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return truncated(value.toDouble());
    case QMetaType::QString:
        return leadingInteger(value.toString()).value_or(0);
    default:
        return 0;
    }
}

double UserDefaults::real(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return double(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return leadingReal(value.toString()).value_or(0.0);
    default:
        return 0.0;
    }
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    const QVariant value = object(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return std::nullopt;
    }
}

std::optional<QDateTime> UserDefaults::date(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return value.toDateTime();
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

std::optional<QVariantList> UserDefaults::list(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionary(const QString& key) const
{
    const QVariant value = object(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

void UserDefaults::set(const QString& key, const QVariant& value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->deferUntilLoaded(key, value))
            return;
    }
    store(key, value);
}

void UserDefaults::store(const QString& key, const QVariant& value)
{
    QVariantMap previous;
    {
        QMutexLocker lock(&m_state->mutex);
        if (const auto stored = m_state->stored.constFind(key); stored != m_state->stored.cend())
            previous.insert(key, *stored);
    }
    const QVariantMap accepted = normalizedMap({{key, value}}, QStringLiteral("store"), previous);
    if (accepted.isEmpty())
        return;
    bool schedule = false;
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->stored.insert(key, accepted.first());
        schedule = m_state->markDirty();
    }
    if (schedule)
        m_state->scheduleWrite();
    m_state->announceKeptFile();
}

void UserDefaults::remove(const QString& key)
{
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->deferUntilLoaded(key, QVariant()))
            return;
    }
    erase(key);
}

void UserDefaults::erase(const QString& key)
{
    bool schedule = false;
    {
        QMutexLocker lock(&m_state->mutex);
        if (m_state->stored.remove(key) == 0)
            return;
        schedule = m_state->markDirty();
    }
    if (schedule)
        m_state->scheduleWrite();
    m_state->announceKeptFile();
}

void UserDefaults::registerDefaults(const QVariantMap& defaults)
{
    const QVariantMap accepted = normalizedMap(defaults, QStringLiteral("register"));
    QMutexLocker lock(&m_state->mutex);
    m_state->registered.insert(accepted);
}

QVariantMap UserDefaults::storedValues() const
{
    QMutexLocker lock(&m_state->mutex);
    m_state->waitUntilLoaded();
    return m_state->stored;
}

bool UserDefaults::synchronize()
{
    return m_state->flush();
}

bool UserDefaults::writeUnlessBusy()
{
    return m_state->writeUnlessBusy();
}

void UserDefaults::synchronizeInBackground(std::function<void(bool written)> written)
{
    if (!QCoreApplication::instance()) {
        const bool done = m_state->flush();
        if (written)
            written(done);
        return;
    }
    // A store that ends first writes what is pending itself, on its way out; whether that
    // worked is not known here.
    BackgroundQueue::async([weak = std::weak_ptr<State>(m_state), written = std::move(written)] {
        const std::shared_ptr<State> state = weak.lock();
        const bool done = state && state->flush();
        if (written)
            MainQueue::async([written, done] { written(done); });
    });
}

void UserDefaults::setStoreName(const QString& name)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->storeName = name;
}

} // namespace lumivast::platform
