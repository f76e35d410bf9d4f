/*
 * Resolves fixture paths against a directory fixed at compile time; an unreadable file and an
 * empty one give the same result.
 */
#include "support/Fixtures.h"

#include <QDir>
#include <QFile>

namespace lumivast::test {

QString fixturePath(const QString& relativePath)
{
    return QDir(QStringLiteral(LUMIVAST_TEST_FIXTURES_DIR)).filePath(relativePath);
}

QByteArray fixtureData(const QString& relativePath)
{
    QFile file(fixturePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace lumivast::test
