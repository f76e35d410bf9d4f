/*
 * Reads the system's os-release text and looks up single keys in it; value() works on whatever
 * text it is given and touches no file.
 */
#include "LumivastStreamingAppKit/platform/process/OsRelease.h"

#include <QFile>
#include <QStringList>

namespace lumivast::platform {

QString OsRelease::read()
{
    // The first file that opens settles it, even when it is empty; at most 64 KiB are taken.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return QString::fromUtf8(file.read(64 * 1024));
    }
    return {};
}

std::optional<QString> OsRelease::value(const QString& text, const QString& key)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        // The '=' is part of the match, so the key NAME takes neither PRETTY_NAME= nor NAME_X= for
        // its own.
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        QString value = line.mid(key.size() + 1);
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front()) {
            const QChar quote = value.front();
            value = value.mid(1, value.size() - 2);
            if (quote == QLatin1Char('"')) {
                QString unescaped;
                for (qsizetype i = 0; i < value.size(); ++i) {
                    // Only double quotes know escapes: a\"b becomes a"b, and a backslash at the
                    // very end stays.
                    if (value[i] == QLatin1Char('\\') && i + 1 < value.size())
                        ++i;
                    unescaped += value[i];
                }
                value = unescaped;
            }
        }
        // The first line with the key decides: an empty value ends the search even if the key
        // comes again.
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

} // namespace lumivast::platform
