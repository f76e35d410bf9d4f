/*
 * Finds or makes the user's private folder in two tries: below XDG_RUNTIME_DIR when that folder
 * passes isClosedFolderOfUser(), else below the temporary folder. Both tries go through
 * makePrivateFolder(), which hands back the path only after checking owner and mode on the opened
 * folder. A failure there is logged, so a failed first try leaves its reason in the log even when
 * the second succeeds.
 */
#include "LumivastStreamingAppKit/platform/process/RuntimeDirectory.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivast::platform {

namespace {

void logUnusable(const QString& path, const QString& reason)
{
    systemLog(QStringLiteral("Runtime folder %1 is not usable: %2").arg(quotedForLog(path), reason));
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Changes nothing, and follows a link, unlike makePrivateFolder(). Any right for group or others
// refuses the folder: 0750 & 077 leaves 050, while 0700 leaves 0.
bool isClosedFolderOfUser(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

std::optional<QString> makePrivateFolder(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Something already at the path is no failure yet; the checks below decide whether it can be
    // taken.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        logUnusable(path, errnoText(errno));
        return std::nullopt;
    }
    // Opened without following a link, so that what is checked and changed is the folder itself,
    // whatever another user may have put at the path.
    const int descriptor = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        logUnusable(path, QStringLiteral("not a folder"));
        return std::nullopt;
    }
    std::optional<QString> result;
    struct stat status {};
    // The owner is checked before the mode is touched. The mask 07777 covers the set-id and sticky
    // bits too, so 02700 is set to 0700 just as 0755 is.
    if (::fstat(descriptor, &status) != 0)
        logUnusable(path, errnoText(errno));
    else if (status.st_uid != ::geteuid())
        logUnusable(path, QStringLiteral("owned by another user"));
    else if ((status.st_mode & 07777) != 0700 && ::fchmod(descriptor, 0700) != 0)
        logUnusable(path, errnoText(errno));
    else
        result = path;
    ::close(descriptor);
    return result;
}

} // namespace

std::optional<QString> privateRuntimeDirectory(const QString& name, const QProcessEnvironment& environment)
{
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (QDir::isAbsolutePath(runtime) && isClosedFolderOfUser(runtime)) {
        if (std::optional<QString> folder = makePrivateFolder(QDir(runtime).filePath(name)))
            return folder;
    }
    QString temporary = environment.value(QStringLiteral("TMPDIR"));
    if (!QDir::isAbsolutePath(temporary))
        temporary = QStringLiteral("/tmp");
    // Users may share the temporary folder, so the user's number keeps their names apart: "app"
    // for user 1000 gives /tmp/app-1000.
    return makePrivateFolder(QDir(temporary).filePath(QStringLiteral("%1-%2").arg(name).arg(::geteuid())));
}

} // namespace lumivast::platform
