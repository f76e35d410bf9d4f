/*
 * Encodes lists that a run could not store into a versioned big-endian byte format, decodes them
 * again, and moves the bytes to and from disk. Writer and Reader mirror each other field by field,
 * so the order of calls in encodeUnsavedLists is the format, and decodeUnsavedLists has to follow
 * it. A read goes from lstat through access.openForReading and fstat to a bounded read loop, and
 * only then to the decoder. A write goes to a temporary file that is synced and renamed over the
 * target. Failures come back as words or as a state, and the last two functions only work out
 * paths.
 */
#include "LumivastStreamingAppKit/core/persistence/UnsavedListsFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast {

namespace {

constexpr quint32 kMagic = 0x4c565553; // "LVUS"
// 1: the lists as QDataStream (Qt 6.0) wrote them; 2: the same with the time they were kept.
constexpr quint32 kOldestVersion = 1;
// The encoder writes this version alone, while the decoder also takes version 1 and then leaves
// keptAt at 0. A change to the layout needs a higher number here and a branch in
// decodeUnsavedLists, since files in the older layout may still be on disk.
constexpr quint32 kVersion = 2;
// Text and byte lengths, like counts, are 32 bits; this one marks a null value.
constexpr quint32 kNullLength = 0xffffffff;
// Far above the lists of any user (icons included), far below what would strain the memory.
constexpr qint64 kMaximumSize = qint64(256) << 20;
// The fewest bytes a row can take: every text and byte array at least its length.
constexpr qsizetype kSmallestChannelRow = 4 + 4 + 8 + 4 + 1 + 4;
// Three text lengths and a 64-bit date make 20 bytes; the channel row above comes to 25. These
// follow the fields of readMediaItem and readChannel: a figure set too high would refuse valid
// files whose rows are short.
constexpr qsizetype kSmallestMediaItemRow = 4 + 4 + 4 + 8;

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

class Writer {
public:
    // The byte order is fixed, so the file does not depend on the machine: 2 is stored as 00 00 00
    // 02.
    void u32(quint32 value)
    {
        char bytes[4];
        qToBigEndian(value, bytes);
        m_bytes.append(bytes, 4);
    }
    void i64(qint64 value)
    {
        char bytes[8];
        qToBigEndian(value, bytes);
        m_bytes.append(bytes, 8);
    }
    void boolean(bool value) { m_bytes.append(value ? '\1' : '\0'); }
    // The length counts bytes, not characters: "ab" becomes 00 00 00 04 00 61 00 62. A null string
    // is the marker alone and an empty one is length 0, so the two stay distinct after reading.
    void text(const QString& value)
    {
        if (value.isNull()) {
            u32(kNullLength);
            return;
        }
        u32(quint32(value.size() * 2));
        for (const QChar character : value) {
            char bytes[2];
            qToBigEndian(character.unicode(), bytes);
            m_bytes.append(bytes, 2);
        }
    }
    void bytes(const QByteArray& value)
    {
        if (value.isNull()) {
            u32(kNullLength);
            return;
        }
        u32(quint32(value.size()));
        m_bytes.append(value);
    }
    // Hands the buffer over without a copy, so it is the last call made on a Writer.
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

// Reads what Writer wrote; each read checks that the bytes are there before it takes them.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    qsizetype left() const { return m_bytes.size() - m_position; }
    const QString& problem() const { return m_problem; }

    bool u32(quint32& value)
    {
        if (!take(4))
            return false;
        // take() has already moved the position past the number, which therefore starts 4 bytes
        // back.
        value = qFromBigEndian<quint32>(m_bytes.constData() + m_position - 4);
        return true;
    }
    bool i64(qint64& value)
    {
        if (!take(8))
            return false;
        value = qFromBigEndian<qint64>(m_bytes.constData() + m_position - 8);
        return true;
    }
    bool boolean(bool& value)
    {
        if (!take(1))
            return false;
        value = m_bytes.at(m_position - 1) != '\0';
        return true;
    }
    bool text(QString& value)
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == kNullLength) {
            value = QString();
            return true;
        }
        // Each UTF-16 unit takes two bytes, so Writer::text cannot have produced an odd length.
        if (length % 2 != 0)
            return fail(QStringLiteral("a text has an odd number of bytes"));
        // This comes before the resize, so a damaged length fails here instead of reserving memory
        // for text that is not there.
        if (!take(length))
            return false;
        const char* data = m_bytes.constData() + m_position - length;
        value.resize(qsizetype(length / 2));
        for (qsizetype i = 0; i < value.size(); ++i)
            value[i] = QChar(qFromBigEndian<quint16>(data + 2 * i));
        return true;
    }
    bool bytes(QByteArray& value)
    {
        quint32 length = 0;
        if (!u32(length))
            return false;
        if (length == kNullLength) {
            value = QByteArray();
            return true;
        }
        if (!take(length))
            return false;
        value = m_bytes.mid(m_position - length, length);
        return true;
    }
    // A count of rows that each take at least `smallestRow` bytes: never more than the bytes left
    // could hold.
    bool count(qsizetype& value, qsizetype smallestRow)
    {
        quint32 stored = 0;
        if (!u32(stored))
            return false;
        // With 100 bytes left and rows of at least 25, a count of 4 passes and 5 fails. Dividing
        // the bytes left, rather than multiplying the count, leaves nothing to overflow.
        if (qint64(stored) > left() / smallestRow)
            return fail(QStringLiteral("a list counts more rows than the file holds"));
        value = qsizetype(stored);
        return true;
    }
    // Keeps the first problem, which is nearest to the cause, and returns false so that a reading
    // method can end with it.
    bool fail(const QString& problem)
    {
        if (m_problem.isEmpty())
            m_problem = problem;
        return false;
    }

private:
    // The position moves only when the whole run of bytes is there; on failure it stays where it
    // was.
    bool take(qint64 size)
    {
        if (size > left())
            return fail(QStringLiteral("it ends too soon"));
        m_position += qsizetype(size);
        return true;
    }

    // A reference, not a copy: the array passed to the constructor has to outlive the Reader.
    const QByteArray& m_bytes;
    qsizetype m_position = 0;
    QString m_problem;
};

// The fields are read in the order encodeUnsavedLists writes them. On failure the row may be half
// filled, and the decoder then drops the whole result.
bool readChannel(Reader& reader, StoredChannelRow& row)
{
    bool hasIcon = false;
    QByteArray icon;
    if (!reader.text(row.id) || !reader.text(row.name) || !reader.i64(row.index) || !reader.text(row.urlString)
        || !reader.boolean(hasIcon) || !reader.bytes(icon))
        return false;
    // A missing icon and a null icon both store a null byte array, so only the flag tells them
    // apart.
    row.iconImageData = hasIcon ? std::optional<QByteArray>(icon) : std::nullopt;
    return true;
}

bool readMediaItem(Reader& reader, StoredMediaItemRow& row)
{
    return reader.text(row.id) && reader.text(row.title) && reader.text(row.posterUrlString) && reader.i64(row.dateSaved);
}

// The symbolic link case needs a mode from lstat, as stat and fstat describe the file a link leads
// to.
QString kindProblem(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("is a symbolic link");
    if (S_ISDIR(mode))
        return QStringLiteral("is a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("is a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("is a socket");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("is a device");
    return QStringLiteral("is not a regular file");
}

// O_NOFOLLOW makes the open fail when the last part of the path is a link, O_NONBLOCK lets a FIFO
// open at once, and O_CLOEXEC keeps the descriptor out of programs started from this one.
int openWithoutFollowing(const QString& path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// A folder made for side files is closed to others, as their content is the user's.
std::optional<QString> makeFolder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat status {};
    // lstat does not look through a link, so a link that leads to a folder is refused as well.
    if (::lstat(native.constData(), &status) == 0) {
        if (!S_ISDIR(status.st_mode))
            return QStringLiteral("the folder \"%1\" %2").arg(folder, kindProblem(status.st_mode));
        return std::nullopt;
    }
    // Missing parents are made first: with only /a present, /a/b/c makes /a/b and then /a/b/c. The
    // root is its own parent, which ends the recursion.
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder)
        if (std::optional<QString> problem = makeFolder(parent))
            return problem;
    // Another process can make the folder between the lstat and this call, so EEXIST is no
    // failure.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("the folder \"%1\" cannot be made (%2)").arg(folder, errnoText(errno));
    return std::nullopt;
}

std::optional<QString> replaceWhole(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (std::optional<QString> problem = makeFolder(folder))
        return problem;
    // Another user's folder (one made in /tmp before the program's) would show them the lists.
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0 || status.st_uid != ::geteuid())
        return QStringLiteral("the folder \"%1\" belongs to another user").arg(folder);
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    // mkstemp overwrites the six X's in this array, so the later unlink and rename use the name it
    // really made.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    // mkstemp makes a new file only (O_EXCL), readable by the user alone.
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0)
        return errnoText(errno);
    // The error is passed in by value because close and unlink can overwrite errno before its text
    // is made.
    const auto giveUp = [&](int error) {
        ::close(descriptor);
        ::unlink(temporary.constData());
        return std::optional<QString>(errnoText(error));
    };
    for (qsizetype written = 0; written < bytes.size();) {
        // write may take fewer bytes than it was given; the next round goes on from where it
        // stopped.
        const ssize_t result = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (result < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno and would repeat the loop without progress, so it is
        // reported as EIO.
        if (result <= 0)
            return giveUp(result < 0 ? errno : EIO);
        written += result;
    }
    // The content has to be on disk before the rename, or a power cut could leave the final name
    // on a file with missing content.
    if (::fsync(descriptor) != 0)
        return giveUp(errno);
    // close can still report a write error. The descriptor must not be closed a second time, so
    // giveUp is not used from here on.
    if (::close(descriptor) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return errnoText(error);
    }
    // The new name lasts a power cut only once the folder is on disk too.
    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is not reported, as the new file is already in place by
    // then.
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return std::nullopt;
}

} // namespace

// Both counts are written even when they are 0, so empty lists take 25 bytes: 4 + 4 for the
// header, 8 for the time, 1 for the flag and 4 + 4 for the counts.
QByteArray encodeUnsavedLists(const UnsavedLists& unsaved)
{
    Writer writer;
    writer.u32(kMagic);
    writer.u32(kVersion);
    writer.i64(unsaved.keptAt);
    writer.boolean(unsaved.merge);
    writer.u32(quint32(unsaved.lists.channels.size()));
    for (const StoredChannelRow& row : unsaved.lists.channels) {
        writer.text(row.id);
        writer.text(row.name);
        writer.i64(row.index);
        writer.text(row.urlString);
        writer.boolean(row.iconImageData.has_value());
        // Written even without an icon, as a null array, so that each row has the same sequence of
        // fields.
        writer.bytes(row.iconImageData.value_or(QByteArray()));
    }
    writer.u32(quint32(unsaved.lists.mediaItems.size()));
    for (const StoredMediaItemRow& row : unsaved.lists.mediaItems) {
        writer.text(row.id);
        writer.text(row.title);
        writer.text(row.posterUrlString);
        writer.i64(row.dateSaved);
    }
    return writer.take();
}

std::optional<UnsavedLists> decodeUnsavedLists(const QByteArray& bytes, QString* problem)
{
    Reader reader(bytes);
    // An empty `why` means that the Reader found the problem, and its words are used instead.
    const auto failed = [&](const QString& why) -> std::optional<UnsavedLists> {
        if (problem)
            *problem = why.isEmpty() ? reader.problem() : why;
        return std::nullopt;
    };
    quint32 magic = 0;
    quint32 version = 0;
    // Bytes too short to hold the magic get this message too, not the Reader's own.
    if (!reader.u32(magic) || magic != kMagic)
        return failed(QStringLiteral("it is no file of unsaved changes"));
    if (!reader.u32(version))
        return failed({});
    if (version < kOldestVersion || version > kVersion)
        return failed(QStringLiteral("it is of version %1, which this version cannot read").arg(version));
    UnsavedLists unsaved;
    if (version >= 2 && !reader.i64(unsaved.keptAt))
        return failed({});
    qsizetype count = 0;
    if (!reader.boolean(unsaved.merge) || !reader.count(count, kSmallestChannelRow))
        return failed({});
    // The count has been checked against the bytes left, which bounds what this reserves.
    unsaved.lists.channels.resize(count);
    for (StoredChannelRow& row : unsaved.lists.channels)
        if (!readChannel(reader, row))
            return failed({});
    if (!reader.count(count, kSmallestMediaItemRow))
        return failed({});
    unsaved.lists.mediaItems.resize(count);
    for (StoredMediaItemRow& row : unsaved.lists.mediaItems)
        if (!readMediaItem(reader, row))
            return failed({});
    // Bytes left over mean that the content does not match the layout, so the lists already read
    // are not trusted either.
    if (reader.left() != 0)
        return failed(QStringLiteral("it goes on after its lists"));
    return unsaved;
}

UnsavedFileAccess UnsavedFileAccess::standard()
{
    return {&openWithoutFollowing, &replaceWhole};
}

UnsavedFileRead readUnsavedFile(const QString& path, const UnsavedFileAccess& access)
{
    using State = UnsavedFileRead::State;
    struct stat before {};
    if (::lstat(QFile::encodeName(path).constData(), &before) != 0) {
        // ENOTDIR means that a part of the path is not a folder, so no side file can be there;
        // like ENOENT it gives the default state, absent.
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        return {State::unreadable, std::nullopt, QStringLiteral("cannot be looked at (%1)").arg(errnoText(errno))};
    }
    if (!S_ISREG(before.st_mode))
        return {State::refused, std::nullopt, kindProblem(before.st_mode)};
    if (before.st_uid != ::geteuid())
        return {State::refused, std::nullopt, QStringLiteral("belongs to another user")};
    if (before.st_size > kMaximumSize)
        return {State::unreadable, std::nullopt, QStringLiteral("is larger than any file of unsaved changes")};

    const int descriptor = access.openForReading(path);
    if (descriptor < 0)
        return {State::unreadable, std::nullopt, QStringLiteral("cannot be read (%1)").arg(errnoText(errno))};
    struct stat opened {};
    // The path could have been given to another file between lstat and open. Comparing device and
    // inode ties the descriptor to the file whose owner and size were checked.
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev
        || opened.st_ino != before.st_ino) {
        ::close(descriptor);
        return {State::refused, std::nullopt, QStringLiteral("was replaced while it was read")};
    }
    QByteArray bytes;
    // One byte more than it had: a file that grew meanwhile is read to its end or its limit.
    bytes.resize(qsizetype(std::min<qint64>(opened.st_size + 1, kMaximumSize + 1)));
    qsizetype size = 0;
    while (size < bytes.size()) {
        const ssize_t result = ::read(descriptor, bytes.data() + size, size_t(bytes.size() - size));
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            const int error = errno;
            ::close(descriptor);
            return {State::unreadable, std::nullopt, QStringLiteral("cannot be read (%1)").arg(errnoText(error))};
        }
        // End of the file: one of 100 bytes gets a buffer of 101, so after a read of 100 the next
        // one returns 0 and stops here.
        if (result == 0)
            break;
        size += result;
    }
    ::close(descriptor);
    if (size > kMaximumSize)
        return {State::unreadable, std::nullopt, QStringLiteral("is larger than any file of unsaved changes")};
    // The unused part of the buffer has to go, or the decoder would take it for data after the
    // lists.
    bytes.truncate(size);
    QString problem;
    std::optional<UnsavedLists> unsaved = decodeUnsavedLists(bytes, &problem);
    if (!unsaved)
        return {State::unreadable, std::nullopt, QStringLiteral("cannot be read: %1").arg(problem)};
    return {State::taken, std::move(unsaved), {}};
}

QStringList unsavedFilePaths(const QString& databasePath, const QStringList& fallbackFolders)
{
    QStringList paths{databasePath + QStringLiteral(".unsaved")};
    // Two databases never share a fallback file: its name holds a digest of the database's path.
    const QString absolute = QFileInfo(databasePath).absoluteFilePath();
    // The digest is taken of the absolute path, so a name relative to the current folder gives the
    // same result as its full path. 16 hex digits are the first 8 bytes of the hash.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(absolute), QCryptographicHash::Sha256).toHex().left(16));
    // For /data/lists.db this gives "lists.db.", the 16 digits and ".unsaved".
    const QString name = QFileInfo(databasePath).fileName() + QLatin1Char('.') + digest + QStringLiteral(".unsaved");
    for (const QString& folder : fallbackFolders)
        paths << QDir(folder).filePath(name);
    return paths;
}

QStringList standardUnsavedFallbackFolders()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable gives an empty path, which is not absolute, so one test covers both unset
    // and relative values.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime)) {
        runtime = QDir(runtime).filePath(QStringLiteral("lumivast-streaming"));
    } else {
        QString temporary = qEnvironmentVariable("TMPDIR");
        if (!QDir::isAbsolutePath(temporary))
            temporary = QStringLiteral("/tmp");
        // The temporary folder is shared between users, so the user id in the name keeps their
        // folders apart. An absolute TMPDIR is preferred to /tmp.
        runtime = QDir(temporary).filePath(QStringLiteral("lumivast-streaming-%1").arg(::geteuid()));
    }
    return {state + QStringLiteral("/Lumivast/Lumivast Streaming"), runtime};
}

} // namespace lumivast
