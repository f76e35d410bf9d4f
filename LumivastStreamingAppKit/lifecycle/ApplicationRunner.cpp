#include "LumivastStreamingAppKit/lifecycle/ApplicationRunner.h"

#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/LaunchArguments.h"
#include "LumivastStreamingAppKit/lifecycle/SingleInstance.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/RuntimeDirectory.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/process/TerminationSignals.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <memory>
#include <utility>

namespace lumivast {

namespace {

QString describe(const InstanceRequest& request)
{
    switch (request.kind) {
    case InstanceRequest::Kind::reopen:
        return QStringLiteral("reopen");
    case InstanceRequest::Kind::openUrls:
        return request.urls.size() == 1 ? QStringLiteral("open 1 URL") : QStringLiteral("open %1 URLs").arg(request.urls.size());
    case InstanceRequest::Kind::droppedText:
        return QStringLiteral("open dropped text");
    }
    return {};
}

bool hasVisibleWindow()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [](const QWindow* window) { return window->isVisible(); });
}

// The running application's side of the delegate: what arrives from Qt, from signals and from
// later starts, turned into callbacks.
class Session {
public:
    explicit Session(BaseAppDelegate& delegate) : m_delegate(delegate)
    {
        m_confirmingResign.setSingleShot(true);
        m_confirmingResign.setInterval(std::chrono::milliseconds(100));
        QObject::connect(&m_confirmingResign, &QTimer::timeout, [this] { confirmResign(); });
    }

    platform::Notification notification(const char* name) const
    {
        return {QString::fromLatin1(name), QCoreApplication::instance(), {}};
    }

    void receiveFromAnotherStart(const InstanceRequest& request)
    {
        platform::systemLog(QStringLiteral("Another start asked to %1").arg(describe(request)));
        if (m_launched)
            deliver(request);
        else
            m_pending.append(request);
    }

    void didFinishLaunching(const QList<InstanceRequest>& ownRequests)
    {
        platform::startTrace::mark("did-finish begins");
        m_delegate.applicationDidFinishLaunching(notification("ApplicationDidFinishLaunching"));
        platform::startTrace::mark("did-finish ends");
        m_launched = true;
        for (const InstanceRequest& request : ownRequests + std::exchange(m_pending, {}))
            deliver(request);
    }

    void applicationStateChanged(Qt::ApplicationState state)
    {
        if (state == Qt::ApplicationActive) {
            m_confirmingResign.stop();
            if (std::exchange(m_active, true))
                return;
            m_delegate.applicationDidBecomeActive(notification("ApplicationDidBecomeActive"));
            return;
        }
        if (!m_active || m_confirmingResign.isActive())
            return;
        m_inactiveFor.start();
        confirmResign();
    }

    void startActiveState() { m_active = QGuiApplication::applicationState() == Qt::ApplicationActive; }

    // A quit the user asked for: Quit in a menu or the tray (QCoreApplication::quit()), the last
    // window closing. The delegate may keep the program running (changes not stored yet).
    void requestQuit()
    {
        if (m_terminated)
            return;
        m_delegate.applicationShouldTerminate([this, alive = std::weak_ptr<bool>(m_alive)](bool quit) {
            if (quit && alive.lock())
                terminate();
        });
    }

    // Every way of quitting ends here: a quit request the delegate let go on, a termination
    // signal. The termination steps run while the windows are still there, so the current window
    // can save its selection; Qt's own quit would close them first, and a window could refuse.
    void terminate()
    {
        willTerminate();
        QCoreApplication::exit(0);
    }

    bool hasTerminated() const { return m_terminated; }

    // Once, whichever way the event loop ends.
    void willTerminate()
    {
        if (std::exchange(m_terminated, true))
            return;
        m_delegate.applicationWillTerminate(notification("ApplicationWillTerminate"));
    }

private:
    // Qt's report that the program lost the keyboard can be a moment of passage: on a loaded
    // machine the keyboard's arrival at another of the program's windows (a new window, the
    // channel selector over it) can come after Qt has given up waiting for it. The program
    // resigns once another program holds the keyboard, or once nobody has held it for a while;
    // while one of its own windows holds it, it waits for Qt to catch up.
    void confirmResign()
    {
        switch (platform::keyboardHolder()) {
        case platform::KeyboardHolder::unknown:
        case platform::KeyboardHolder::anotherProgram:
            resign();
            return;
        case platform::KeyboardHolder::nobody:
            if (m_inactiveFor.elapsed() >= nobodyHoldsTheKeyboardFor.count()) {
                resign();
                return;
            }
            break;
        case platform::KeyboardHolder::thisProgram:
            break;
        }
        m_confirmingResign.start();
    }

    void resign()
    {
        m_active = false;
        m_delegate.applicationWillResignActive(notification("ApplicationWillResignActive"));
        m_delegate.applicationDidResignActive(notification("ApplicationDidResignActive"));
    }

    void deliver(const InstanceRequest& request)
    {
        switch (request.kind) {
        case InstanceRequest::Kind::reopen:
            m_delegate.applicationShouldHandleReopen(hasVisibleWindow());
            break;
        case InstanceRequest::Kind::openUrls:
            m_delegate.applicationOpenUrls(request.urls);
            break;
        case InstanceRequest::Kind::droppedText:
            m_delegate.droppedText(request.text);
            break;
        }
    }

    static constexpr std::chrono::milliseconds nobodyHoldsTheKeyboardFor{1000};

    BaseAppDelegate& m_delegate;
    QTimer m_confirmingResign;
    QElapsedTimer m_inactiveFor;
    bool m_launched = false;
    bool m_active = false;
    bool m_terminated = false;
    QList<InstanceRequest> m_pending;
    // A reply that comes after run() returned finds no session.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Turns the application's quit requests into the session's termination.
class QuitRequests : public QObject {
public:
    explicit QuitRequests(Session& session) : m_session(session) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        m_session.requestQuit();
        return true;
    }

private:
    Session& m_session;
};

} // namespace

int ApplicationRunner::run(BaseAppDelegate& delegate, const Options& options)
{
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    Q_ASSERT(application);
    const LaunchArguments arguments = LaunchArguments::parse(options.arguments, QDir::currentPath());
    Session session(delegate);

    // Before the socket appears: whoever sees it may already send a signal.
    platform::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &platform::TerminationSignals::received, [&session](int signalNumber) {
        // One already on its way: the quit under way stores, or keeps aside, what is not stored.
        if (session.hasTerminated())
            return;
        platform::systemLog(QStringLiteral("Quitting on %1").arg(platform::TerminationSignals::name(signalNumber)));
        session.terminate();
    });
    // Only when the main thread no longer answers: the settings are the one thing that can
    // still be written without it.
    terminationSignals.setLastWords([] {
        if (platform::UserDefaults* settings = platform::UserDefaults::madeStandardStore())
            settings->writeUnlessBusy();
    });

    const std::optional<QString> directory =
        options.runtimeDirectory ? options.runtimeDirectory : platform::privateRuntimeDirectory(runtimeFolderName);
    SingleInstance::Claim claim;
    if (directory) {
        claim = SingleInstance::claim(*directory, arguments.requestsForRunningInstance(),
                                      [&session](const InstanceRequest& request) { session.receiveFromAnotherStart(request); });
    }
    platform::startTrace::mark("single instance claimed");
    switch (claim.role) {
    case SingleInstance::Claim::Role::secondary:
        return 0;
    case SingleInstance::Claim::Role::failed:
        platform::systemLog(QStringLiteral("Another instance is running but did not take this start's request"));
        return 1;
    case SingleInstance::Claim::Role::alone:
        platform::systemLog(QStringLiteral("Running without the instance socket: later starts open a window of their own"));
        break;
    case SingleInstance::Claim::Role::primary:
        break;
    }

    if (options.beforeLaunch)
        options.beforeLaunch();

    // Every connection below has this context, so that none outlives run().
    QObject context;
    QObject::connect(application, &QCoreApplication::aboutToQuit, &context, [&session] { session.willTerminate(); });
    QuitRequests quitRequests(session);
    session.startActiveState();
    QObject::connect(application, &QGuiApplication::applicationStateChanged, &context,
                     [&session](Qt::ApplicationState state) { session.applicationStateChanged(state); });

    platform::startTrace::mark("will-finish begins");
    delegate.applicationWillFinishLaunching(session.notification("ApplicationWillFinishLaunching"));
    platform::startTrace::mark("will-finish ends");
    QTimer::singleShot(0, &context, [&session, own = arguments.ownRequests()] { session.didFinishLaunching(own); });
    const int exitCode = application->exec();

    // The engine releases the web profile with the application object; the pages using it, and
    // the windows holding them, go first, so that what they keep (cookies, storage) is written.
    delegate.releaseWindows();
    platform::deleteDueWidgets();
    return exitCode;
}

} // namespace lumivast
