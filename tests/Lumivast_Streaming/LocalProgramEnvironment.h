/*
 * Prepares what tests need to run the built program against local folders and a local server. One
 * function makes the environment whose addresses point at that server, the other answers the
 * requests that arrive there. A test installs localPage as the server's handler and starts the
 * program with the returned environment. The environment holds only paths and addresses, so the
 * folder and the server must outlive the program.
 */
#pragma once

#include "support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

namespace lumivast::test {

// The environment of the built program started by a test: its folders under `root` (made
// here), no display, and every outside host, the home page included, on the local server.
inline QProcessEnvironment localProgramEnvironment(const QString& root, const TestHttpServer& server)
{
    // The runtime folder is then limited to its owner with mode 0700, as the XDG rules require of
    // XDG_RUNTIME_DIR.
    for (const char* folder : {"run", "config", "data", "cache", "home"})
        QDir(root).mkpath(folder);
    ::chmod(QFile::encodeName(QDir(root).filePath("run")).constData(), 0700);

    // Starts from the test's own environment, so variables such as PATH stay available; insert()
    // replaces a value that is already set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", QDir(root).filePath("run"));
    environment.insert("XDG_CONFIG_HOME", QDir(root).filePath("config"));
    environment.insert("XDG_DATA_HOME", QDir(root).filePath("data"));
    environment.insert("XDG_CACHE_HOME", QDir(root).filePath("cache"));
    environment.insert("HOME", QDir(root).filePath("home"));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // Chromium, on which Qt WebEngine is built, does not run as root with its sandbox on, as
    // happens in many containers.
    if (::geteuid() == 0)
        environment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");

    const QString local = server.baseUrl();
    // Host and port without a scheme, for the three host settings at the end; the others take a
    // full address.
    const QString localHost = QStringLiteral("127.0.0.1:%1").arg(server.port());
    environment.insert("LUMIVAST_STATIC_PAGES_HOST", local);
    environment.insert("LUMIVAST_WEB_HOST", local);
    environment.insert("LUMIVAST_SEARCH_SUGGESTION_HOST", local);
    environment.insert("LUMIVAST_ANALYTICS_ENDPOINT", local + "/collect");
    environment.insert("LUMIVAST_API_BASE_URL", local + "/");
    environment.insert("LUMIVAST_GEOLOCATION_ENDPOINT", local + "/geolocation");
    environment.insert("LUMIVAST_WEB_SEARCH_URL", local);
    environment.insert("LUMIVAST_DEFAULT_SITE", local + "/home");
    environment.insert("LUMIVAST_STORE_HOST", localHost);
    environment.insert("LUMIVAST_HULU_AUTH_HOST", localHost);
    environment.insert("LUMIVAST_HULU_HOME_HOST", localHost);
    return environment;
}

// Pages titled by their path; JSON for the flag tables.
inline CannedResponse localPage(const RecordedRequest& request)
{
    // Matched by prefix, so each path below it gets an empty JSON object instead of a page.
    if (request.path.startsWith("/appmessages"))
        return CannedResponse::json(200, "{}");
    return {200,
            {{"Content-Type", "text/html"}},
            "<html><head><title>" + request.path + "</title></head><body><h1>" + request.path + "</h1></body></html>"};
}

} // namespace lumivast::test
