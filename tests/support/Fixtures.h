#pragma once

#include <QByteArray>
#include <QString>

namespace lumivast::test {

// "tests/fixtures/<relative path>" of the source tree.
QString fixturePath(const QString& relativePath);

// The file's bytes; empty when it cannot be read.
QByteArray fixtureData(const QString& relativePath);

} // namespace lumivast::test
