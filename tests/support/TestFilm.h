#pragma once

#include "support/TestHttpServer.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lumivast::test {

// A four-second test picture (WebM, 160 x 90), made once per run with ffmpeg (installed by
// scripts/install-deps); empty when ffmpeg fails.
inline QByteArray filmBytes()
{
    static const QByteArray bytes = [] {
        QTemporaryDir folder;
        const QString path = folder.filePath("film.webm");
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                "testsrc=duration=4:size=160x90:rate=10", "-c:v", "libvpx", "-b:v", "100k", "-y", path});
        if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
            return QByteArray();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

// A page titled "Film" with the film (muted, looping, not started) and a button.
inline const QByteArray filmPage = R"html(<html><head><title>Film</title></head><body style="margin:0">
<video id="v" muted loop width="320" height="180" src="/film.webm"></video>
<button id="full" style="width:200px;height:60px" onclick="document.getElementById('v').requestFullscreen()">full screen</button>
</body></html>)html";

// The film in byte ranges, as media players ask for it when they seek.
inline CannedResponse filmResponse(const RecordedRequest& request, const QByteArray& film)
{
    const QByteArray range = request.header("range");
    if (!range.startsWith("bytes="))
        return {200, {{"Content-Type", "video/webm"}, {"Accept-Ranges", "bytes"}}, film};
    const QList<QByteArray> bounds = range.mid(6).split('-');
    const qsizetype first = bounds.value(0).toLongLong();
    const qsizetype last = bounds.value(1).isEmpty() ? film.size() - 1 : qMin(bounds.value(1).toLongLong(), film.size() - 1);
    return {206,
            {{"Content-Type", "video/webm"},
             {"Accept-Ranges", "bytes"},
             {"Content-Range", QStringLiteral("bytes %1-%2/%3").arg(first).arg(last).arg(film.size()).toUtf8()}},
            film.mid(first, last - first + 1)};
}

// Serves the film page at "/film" and the film at "/film.webm"; 404 for the rest.
inline TestHttpServer::Handler filmServer(const QByteArray& film)
{
    return [film](const RecordedRequest& request) {
        if (request.path == "/film.webm")
            return filmResponse(request, film);
        if (request.path == "/film")
            return CannedResponse{200, {{"Content-Type", "text/html"}}, filmPage};
        return CannedResponse{404, {}, {}};
    };
}

} // namespace lumivast::test
