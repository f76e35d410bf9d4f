#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace lumivast {

class BaseAppDelegate;

// The application's life, from main: one instance per user, the delegate's callbacks in their
// order, and a clean end on SIGTERM, SIGINT and SIGHUP.
//
// run() first asks the instance already running (SingleInstance::claim) to take this start's
// URLs and text (LaunchArguments), or a reopen when it has none; when it does, this start ends
// with 0, and with 1 when an instance is there but does not answer. Otherwise this process is
// the instance: will-finish, then the event loop, whose first turn runs did-finish and then this
// start's own URLs and text. The requests of later starts reach the delegate (reopen with whether
// a window is visible, opened URLs, dropped text) once did-finish has run, each with a line in the
// system log. Every way of quitting takes one road: a quit request (QCoreApplication::quit(), from
// a menu, the tray or the last window closing) once the delegate's should-terminate lets it go on,
// and SIGTERM, SIGINT or SIGHUP (after a line in the system log) at once, run will-terminate, with
// every window still open, then end the event loop with 0; a signal that comes while will-terminate
// runs changes nothing, so that what it stores or keeps aside is not lost;
// an event loop ended otherwise runs will-terminate as it ends. Will-terminate runs once. After
// the loop the delegate lets go of its windows, which are deleted before run() returns.
// Application-state changes become did-become-active and will-/did-resign-active. A
// QGuiApplication (or QApplication) must exist; run() returns the exit code, with every
// connection it made undone.
class ApplicationRunner {
public:
    struct Options {
        // The command line, the program first: QCoreApplication::arguments().
        QStringList arguments;
        // The folder of the instance socket; platform::privateRuntimeDirectory(runtimeFolderName)
        // when none.
        std::optional<QString> runtimeDirectory;
        // Runs once this start is known to be the one that runs, before will-finish: what the
        // program starts early (the web engine). A start that hands its request to the running
        // instance never pays for it.
        std::function<void()> beforeLaunch;
    };

    static inline const QString runtimeFolderName = QStringLiteral("lumivast-streaming");

    static int run(BaseAppDelegate& delegate, const Options& options);
};

} // namespace lumivast
