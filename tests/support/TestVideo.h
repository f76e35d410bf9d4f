#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace lumivast::test {

// Writes a video made by ffmpeg (installed by scripts/install-deps) to `path`: `arguments` are
// its inputs and codecs, e.g. {"-f", "lavfi", "-i", "testsrc=duration=3:size=320x240:rate=25",
// "-c:v", "mpeg4"}. Empty on success, else what went wrong.
inline QString makeTestVideo(const QString& path, const QStringList& arguments)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return QStringLiteral("ffmpeg is missing: run scripts/install-deps");
    QProcess process;
    process.start(ffmpeg, QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments + QStringList{path});
    if (!process.waitForFinished(60'000))
        return QStringLiteral("ffmpeg did not finish");
    if (process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError());
    return {};
}

} // namespace lumivast::test
