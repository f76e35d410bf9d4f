#include "LumivastStreamingAppKit/platform/storage/DamagedFile.h"

#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>

namespace lumivast::platform {

std::optional<QString> moveDamagedFileAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    QString aside = base;
    for (int attempt = 2;; ++attempt) {
        struct stat status = {};
        if (::lstat(QFile::encodeName(aside).constData(), &status) != 0) {
            if (errno != ENOENT) // a name too long, a folder we may not search...
                return std::nullopt;
            break;
        }
        aside = base + QLatin1Char('-') + QString::number(attempt);
    }
    // rename() moves a link itself: what it names stays where it is.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        return std::nullopt;
    return aside;
}

} // namespace lumivast::platform
