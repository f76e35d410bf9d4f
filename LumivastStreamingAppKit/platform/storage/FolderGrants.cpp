/*
 * Turns a folder into bytes that can be stored, and those bytes back into a path later. make()
 * writes the tidied path with the folder's device and inode numbers as a property list; resolve()
 * reads it, looks at the path again and tells by the numbers whether the same folder still stands
 * there. A grant carries no right of its own: canAccess() asks the system. Apart from the grants,
 * startAccessing() and stopAccessing() keep a shared count per path, which opens and closes
 * nothing; each successful start needs its own stop.
 */
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"

#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QVariantMap>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumivast::platform::FolderGrants {

namespace {

const QString kindKey = QStringLiteral("kind");
const QString kind = QStringLiteral("folderGrant");
const QString versionKey = QStringLiteral("version");
constexpr qint64 version = 1;
const QString pathKey = QStringLiteral("path");
const QString deviceKey = QStringLiteral("device");
const QString inodeKey = QStringLiteral("inode");

// The one spelling used for records and counts, so that /a/./b/../c and /a/c share an entry. It
// works on the text: a link in the path is not resolved, and a relative path depends on the
// current folder.
QString cleanAbsolutePath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

struct Identity {
    qint64 device = 0;
    qint64 inode = 0;
};

// The folder's identity when a folder (or a link to one) is there.
std::variant<Identity, Failure> folderIdentity(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Failure{path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno))};
    if (!S_ISDIR(status.st_mode))
        return Failure{path + QStringLiteral(": not a folder")};
    // Kept bit for bit: a property list holds signed integers only.
    return Identity{qint64(status.st_dev), qint64(status.st_ino)};
}

struct Record {
    QString path;
    Identity identity;
};

std::optional<Record> readRecord(const QByteArray& grant)
{
    const std::optional<QVariant> parsed = PropertyList::parse(grant);
    const std::optional<QVariantMap> record = parsed ? exactValue<QVariantMap>(*parsed) : std::nullopt;
    // An empty optional is unequal to any value, so a record without a kind or version is refused
    // just like one of version 2.
    if (!record || exactValue<QString>(record->value(kindKey)) != kind
        || exactValue<qint64>(record->value(versionKey)) != version)
        return std::nullopt;
    const std::optional<QString> path = exactValue<QString>(record->value(pathKey));
    const std::optional<qint64> device = exactValue<qint64>(record->value(deviceKey));
    const std::optional<qint64> inode = exactValue<qint64>(record->value(inodeKey));
    // A relative path would mean another folder with each working directory, so it is refused.
    if (!path || !device || !inode || !QDir::isAbsolutePath(*path))
        return std::nullopt;
    return Record{QDir::cleanPath(*path), {*device, *inode}};
}

// The open starts for each tidied path; between calls an entry exists only while its count is
// above zero.
struct AccessLedger {
    QMutex mutex;
    QHash<QString, int> counts;
};

AccessLedger& ledger()
{
    static AccessLedger shared;
    return shared;
}

} // namespace

std::variant<QByteArray, Failure> make(const QString& path)
{
    const QString clean = cleanAbsolutePath(path);
    const std::variant<Identity, Failure> identity = folderIdentity(clean);
    if (const Failure* failure = std::get_if<Failure>(&identity))
        return *failure;
    const Identity& found = std::get<Identity>(identity);
    const QVariantMap record{{kindKey, kind},
                             {versionKey, version},
                             {pathKey, clean},
                             {deviceKey, found.device},
                             {inodeKey, found.inode}};
    const std::optional<QByteArray> bytes = PropertyList::toXml(record);
    if (!bytes)
        return Failure{clean + QStringLiteral(": the path cannot be stored")};
    return *bytes;
}

std::variant<Resolved, Failure> resolve(const QByteArray& grant)
{
    const std::optional<Record> record = readRecord(grant);
    if (!record)
        return Failure{QStringLiteral("not a folder grant")};
    const std::variant<Identity, Failure> identity = folderIdentity(record->path);
    if (const Failure* failure = std::get_if<Failure>(&identity))
        return *failure;
    const Identity& found = std::get<Identity>(identity);
    // Another folder at the same path still resolves and is only marked stale, as with inode 20
    // recorded and 35 found. A folder that was moved away, with nothing in its place, has failed
    // above: only the recorded path is tried.
    const bool isStale = found.device != record->identity.device || found.inode != record->identity.inode;
    return Resolved{record->path, isStale};
}

// Looks at the record alone, so it gives the path even when the folder is gone.
std::optional<QString> recordedPath(const QByteArray& grant)
{
    const std::optional<Record> record = readRecord(grant);
    return record ? std::optional(record->path) : std::nullopt;
}

bool canAccess(const QString& path)
{
    const QByteArray native = QFile::encodeName(cleanAbsolutePath(path));
    struct stat status {};
    if (::stat(native.constData(), &status) != 0)
        return false;
    // A folder is read by listing it, which needs both rights.
    const int rights = S_ISDIR(status.st_mode) ? (R_OK | X_OK) : R_OK;
    // access() goes by the real user, not the effective one, and its answer holds for this moment
    // only.
    return ::access(native.constData(), rights) == 0;
}

bool startAccessing(const QString& path)
{
    const QString clean = cleanAbsolutePath(path);
    // Asked before the lock is taken, so a slow disk does not hold up other threads; a refusal
    // counts nothing and needs no stop.
    if (!canAccess(clean))
        return false;
    AccessLedger& shared = ledger();
    const QMutexLocker lock(&shared.mutex);
    ++shared.counts[clean];
    return true;
}

void stopAccessing(const QString& path)
{
    const QString clean = cleanAbsolutePath(path);
    AccessLedger& shared = ledger();
    const QMutexLocker lock(&shared.mutex);
    const auto found = shared.counts.find(clean);
    // A stop without a start is ignored, so no count falls below zero.
    if (found == shared.counts.end())
        return;
    if (--found.value() == 0)
        shared.counts.erase(found);
}

int accessCount(const QString& path)
{
    AccessLedger& shared = ledger();
    const QMutexLocker lock(&shared.mutex);
    // value() gives 0 for an unknown path without adding an entry, as [] would.
    return shared.counts.value(cleanAbsolutePath(path));
}

} // namespace lumivast::platform::FolderGrants
