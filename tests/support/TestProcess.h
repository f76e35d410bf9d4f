#pragma once

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <unistd.h>

namespace lumivast::test {

// What a test or benchmark program sets before it makes its QApplication: no display needed
// (offscreen, unless a platform is set); Chromium's sandbox off when running as root, where it
// refuses to start; the standard stores in `home`, never in the user's folders; and the media
// catalogue, which every channel selector's discovery page asks, and the web suggestions, which
// every pause in typing asks, on a loopback port where nothing listens (unless a test names its
// own server).
inline void prepareTestProcess(const QTemporaryDir& home)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(variable, (home.path() + "/" + variable).toUtf8());
    for (const char* variable : {"LUMIVAST_CATALOGUE_URL", "LUMIVAST_CATALOGUE_DETAIL_URL", "LUMIVAST_CATALOGUE_IMAGE_URL",
                                 "LUMIVAST_SEARCH_SUGGESTION_HOST"}) {
        if (qEnvironmentVariableIsEmpty(variable))
            qputenv(variable, "http://127.0.0.1:1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

} // namespace lumivast::test
