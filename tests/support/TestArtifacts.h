/*
 * Joins a subfolder to the LUMIVAST_TEST_ARTIFACTS_DIR macro, which the build must define as a
 * string literal.
 */
#pragma once

#include <QDir>
#include <QString>

namespace lumivast::test {

// "<build>/test-artifacts/<subfolder>", made when missing.
inline QString testArtifactsFolder(const QString& subfolder)
{
    const QString path = QDir(QStringLiteral(LUMIVAST_TEST_ARTIFACTS_DIR)).filePath(subfolder);
    QDir().mkpath(path);
    return path;
}

} // namespace lumivast::test
