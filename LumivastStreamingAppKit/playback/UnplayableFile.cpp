/*
 * Finds out why a local file would not play and words that for the user. unplayableFile() opens
 * the path, checks that it is a regular file and reads one byte, which sorts it into one of four
 * reasons. unplayableFileMessage() turns that reason, with the system's error text where there is
 * one, into the message.
 */
#include "LumivastStreamingAppKit/playback/UnplayableFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast {

UnplayableFile unplayableFile(const QString& path, QString* why)
{
    const QByteArray name = QFile::encodeName(path);
    const auto unreadable = [why](int error) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
        return UnplayableFile::unreadable;
    };
    // Without blocking: a FIFO at the path must not hold the thread.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? UnplayableFile::missing : unreadable(errno);
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    char byte = 0;
    const ssize_t read = regular ? ::read(fd, &byte, 1) : -1;
    // Taken before close(), which may change errno. A folder opens read-only without an error, so
    // its mode supplies EISDIR.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
    ::close(fd);
    if (!regular)
        return unreadable(error == 0 ? EINVAL : error);
    if (read < 0)
        return unreadable(error);
    // One byte tells an empty file from one with content; damaged follows by elimination, as the
    // content itself is not examined.
    return read == 0 ? UnplayableFile::empty : UnplayableFile::damaged;
}

QString unplayableFileMessage(const QString& fileName, UnplayableFile reason, const QString& why)
{
    QString detail;
    switch (reason) {
    case UnplayableFile::missing:
        detail = QStringLiteral("The file is not there: it may have been moved, renamed or deleted, or its disk is not "
                                "connected.");
        break;
    case UnplayableFile::unreadable:
        detail = why.isEmpty() ? QStringLiteral("The file cannot be read.")
                               : QStringLiteral("The file cannot be read (%1).").arg(why);
        break;
    case UnplayableFile::empty: detail = QStringLiteral("The file is empty."); break;
    case UnplayableFile::damaged:
        detail = QStringLiteral("The file is damaged or incomplete, or it is not a video the player knows.");
        break;
    }
    // The detail is appended after arg() has run, so a percent sign in it is not taken for a place
    // marker.
    return QStringLiteral("\u201C%1\u201D cannot be played.\n").arg(fileName) + detail;
}

} // namespace lumivast
