/*
 * Sorts the error numbers of failed file calls and SQLite calls into a few kinds of problem, then
 * turns a kind into the sentence the user reads. The two sorting functions and the wording share
 * no state and meet only in the Problem value, so a caller may also pass a kind it found by
 * itself, as the settings store does for a file it must leave alone.
 */
#include "LumivastStreamingAppKit/platform/storage/StorageFailure.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <sqlite3.h>

namespace lumivast::platform {

// Zero and unlisted values give Problem::other, so a failure that set no errno is still reported,
// with the caller's detail.
StorageFailure::Problem StorageFailure::problemOfFileError(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Problem::diskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return Problem::notWritable;
    case EIO:
        return Problem::diskError;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
        return Problem::locked;
    default:
        return Problem::other;
    }
}

StorageFailure::Problem StorageFailure::problemOfSqliteCode(int code)
{
    // An extended code carries its primary code in the low byte: SQLITE_IOERR_WRITE is 778, and
    // 778 & 0xff is 10, SQLITE_IOERR. Without the mask it would fall to the default.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Problem::locked;
    case SQLITE_FULL:
        return Problem::diskFull;
    // A read-only database is most often a folder where the engine may not make its journal.
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_CANTOPEN:
        return Problem::notWritable;
    case SQLITE_IOERR:
        return Problem::diskError;
    default:
        return Problem::other;
    }
}

QString StorageFailure::plainWords(Problem problem, const QString& path, const QString& detail)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    // Without a default label, compilers can warn when a new Problem has no words here.
    switch (problem) {
    case Problem::locked:
        return QStringLiteral("Another program is using %1. Your changes are kept and saved as soon as it lets go of "
                              "the file; if this lasts, close that program.")
            .arg(file);
    case Problem::diskFull:
        return QStringLiteral("The disk that holds the folder %1 is full: free some space on it. Your changes are kept "
                              "and saved once there is room.")
            .arg(folder);
    case Problem::notWritable:
        return QStringLiteral("The folder %1 cannot be written: check its permissions or free space. Your changes are "
                              "kept and saved as soon as it can be written.")
            .arg(folder);
    case Problem::diskError:
        return QStringLiteral("The disk reported an error while %1 was being written: check the disk. Your changes are "
                              "kept and saving them is tried again.")
            .arg(file);
    // This kind and the next two promise no later save, because the settings store never writes a
    // file it has marked to be kept.
    case Problem::readOnlyFile:
        return QStringLiteral("The file %1 is read-only: check its permissions. Your changes are kept until the "
                              "program quits, and the file is left as it is.")
            .arg(file);
    case Problem::notReadable:
        return QStringLiteral("The file %1 may not be read: check its permissions. Your changes are kept until the "
                              "program quits, and the file is left as it is.")
            .arg(file);
    case Problem::unreadable:
        return QStringLiteral("The file %1 could not be read, nor moved aside to start anew: check the disk and its "
                              "folder. Your changes are kept until the program quits, and the file is left as it is.")
            .arg(file);
    case Problem::other:
        break;
    }
    const QString why = detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
    // Both arguments go in with one call: chained calls would also replace a "%2" that belongs to
    // the file's name.
    return QStringLiteral("%1 could not be written%2. Your changes are kept and saving them is tried again.").arg(file, why);
}

} // namespace lumivast::platform
