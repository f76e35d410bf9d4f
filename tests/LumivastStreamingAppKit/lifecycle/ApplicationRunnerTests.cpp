#include "LumivastStreamingAppKit/lifecycle/ApplicationRunner.h"

#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/SingleInstance.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QCloseEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>

using namespace lumivast;
using platform::Url;

namespace {

// Writes down every callback; a hook may act on one (the name it was called for is given).
class RecordingDelegate : public BaseAppDelegate {
public:
    void applicationWillFinishLaunching(const platform::Notification& notification) override
    {
        record("willFinish", notification);
    }
    void applicationDidFinishLaunching(const platform::Notification& notification) override
    {
        record("didFinish", notification);
    }
    void applicationWillTerminate(const platform::Notification& notification) override
    {
        record("willTerminate", notification);
    }
    void applicationDidBecomeActive(const platform::Notification& notification) override
    {
        record("didBecomeActive", notification);
    }
    void applicationWillResignActive(const platform::Notification& notification) override
    {
        record("willResignActive", notification);
    }
    void applicationDidResignActive(const platform::Notification& notification) override
    {
        record("didResignActive", notification);
    }
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override
    {
        act(QStringLiteral("reopen ") + (hasVisibleWindows ? "visible" : "hidden"));
        return true;
    }
    void applicationOpenUrls(const QList<Url>& urls) override
    {
        QStringList texts;
        for (const Url& url : urls)
            texts << url.absoluteString();
        act("open " + texts.join(' '));
    }
    void droppedText(const QString& text) override { act("text " + text); }
    void applicationShouldTerminate(std::function<void(bool terminate)> reply) override
    {
        ++terminationsAsked;
        if (shouldTerminate)
            shouldTerminate(std::move(reply));
        else
            reply(true);
    }

    QStringList calls;
    // Answers should-terminate; true at once when none.
    std::function<void(std::function<void(bool)>)> shouldTerminate;
    int terminationsAsked = 0;
    std::function<void(const QString& call)> hook;

private:
    void record(const char* call, const platform::Notification& notification)
    {
        EXPECT_EQ(notification.object, QCoreApplication::instance());
        act(QString::fromLatin1(call));
    }
    void act(const QString& call)
    {
        calls << call;
        if (hook)
            hook(call);
    }
};

class ApplicationRunnerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Should the runner fail to end, the test still does.
        QTimer::singleShot(30000, &guard, [] { QCoreApplication::exit(99); });
    }

    int run(const QStringList& arguments)
    {
        return ApplicationRunner::run(delegate, {QStringList{"lumivast-streaming"} + arguments, folder.path(), {}});
    }

    // What a second start does, on a thread of its own so that the running one can answer.
    std::future<SingleInstance::Claim> startAgain(const QList<InstanceRequest>& requests)
    {
        return std::async(std::launch::async,
                          [path = folder.path(), requests] { return SingleInstance::claim(path, requests, nullptr); });
    }

    QTemporaryDir folder;
    QObject guard;
    RecordingDelegate delegate;
    QStringList log;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::systemLog, [this](const QString& line) { log << line; }};
};

} // namespace

TEST_F(ApplicationRunnerTest, terminationSignalsQuitCleanlyThroughWillTerminate)
{
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        const QString name = signalNumber == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name.toStdString());
        delegate.calls.clear();
        log.clear();
        delegate.hook = [signalNumber](const QString& call) {
            if (call.startsWith("open"))
                std::raise(signalNumber);
        };

        EXPECT_EQ(run({"https://a.example/"}), 0);
        EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "open https://a.example/", "willTerminate"}));
        EXPECT_EQ(log, QStringList{"Quitting on " + name});

        // Nothing is left behind: the socket is gone and the signal has its old handler again.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(SingleInstance::socketFileName)));
        struct sigaction action {};
        ::sigaction(signalNumber, nullptr, &action);
        EXPECT_EQ(action.sa_handler, SIG_DFL);
    }
}

// Each row: the signal that ends the program, and the one that comes again while will-terminate
// still stores what the user changed (a second Ctrl-C, the session's SIGTERM after the terminal's
// SIGHUP). The program lives on until will-terminate is done ("kept": what it stores or keeps
// aside is there), ends with 0 and gives every signal its old handler back. Each row runs in a
// process of its own, which a signal that is not handled ends.
TEST_F(ApplicationRunnerTest, everyEndingSignalAndAnyAgainWhileQuittingLetWillTerminateFinish)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* what;
        int first;
        int again; // 0: none
        const char* name;
    };
    const Row rows[] = {
        {"a SIGTERM", SIGTERM, 0, "SIGTERM"},
        {"Ctrl-C", SIGINT, 0, "SIGINT"},
        {"a terminal closed", SIGHUP, 0, "SIGHUP"},
        {"SIGTERM again while quitting", SIGTERM, SIGTERM, "SIGTERM"},
        {"Ctrl-C again while quitting", SIGINT, SIGINT, "SIGINT"},
        {"SIGHUP again while quitting", SIGHUP, SIGHUP, "SIGHUP"},
        {"the session's SIGTERM after the terminal's SIGHUP", SIGHUP, SIGTERM, "SIGHUP"},
        {"a closed terminal after Ctrl-C", SIGINT, SIGHUP, "SIGINT"},
    };
    const auto endWith = [this](const Row& row) {
        delegate.hook = [this, &row](const QString& call) {
            if (call.startsWith("open")) {
                std::raise(row.first);
            } else if (call == "willTerminate") {
                if (row.again)
                    std::raise(row.again);
                delegate.calls << "kept";
            }
        };
        EXPECT_EQ(run({"https://a.example/"}), 0);
        EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "open https://a.example/", "willTerminate", "kept"}));
        EXPECT_EQ(log, QStringList{QStringLiteral("Quitting on ") + row.name});
        for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
            struct sigaction action {};
            ::sigaction(signalNumber, nullptr, &action);
            EXPECT_EQ(action.sa_handler, SIG_DFL) << signalNumber;
        }
        std::fflush(nullptr);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EXIT(endWith(row), ::testing::ExitedWithCode(0), "");
    }
}

TEST_F(ApplicationRunnerTest, aQuitRequestRunsWillTerminateOnceWhileTheWindowsAreStillOpen)
{
    // A window that would refuse to close must not keep the program either.
    class Stubborn : public QWidget {
    protected:
        void closeEvent(QCloseEvent* event) override { event->ignore(); }
    };
    Stubborn window;
    bool shownAtTermination = false;
    delegate.hook = [&](const QString& call) {
        if (call == "didFinish") {
            window.show();
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        } else if (call == "willTerminate") {
            shownAtTermination = window.isVisible();
        }
    };

    EXPECT_EQ(run({}), 0);
    // Showing the window may make the application active meanwhile.
    delegate.calls.removeAll("didBecomeActive");
    EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "willTerminate"}));
    EXPECT_TRUE(shownAtTermination);
    EXPECT_TRUE(log.isEmpty());
}

// A quit the user asks for waits for the delegate's answer, which may keep the program running;
// a signal does not ask.
TEST_F(ApplicationRunnerTest, aQuitRequestGoesOnOnlyOnceTheDelegateLetsIt)
{
    // The first quit is answered a moment later with "keep running", and the user quits again;
    // the second is answered, later still, with "quit".
    delegate.shouldTerminate = [this](std::function<void(bool)> reply) {
        const bool first = delegate.terminationsAsked == 1;
        QTimer::singleShot(50, [reply, first] {
            reply(!first);
            if (first)
                QTimer::singleShot(50, [] { QCoreApplication::quit(); });
        });
    };
    int askedAtTermination = 0;
    delegate.hook = [&](const QString& call) {
        if (call == "didFinish")
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        else if (call == "willTerminate")
            askedAtTermination = delegate.terminationsAsked;
    };

    EXPECT_EQ(run({}), 0);
    delegate.calls.removeAll("didBecomeActive");
    EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "willTerminate"}));
    EXPECT_EQ(askedAtTermination, 2) << "the program ended before the second answer";

    // A signal cannot ask.
    delegate.calls.clear();
    delegate.terminationsAsked = 0;
    delegate.hook = [](const QString& call) {
        if (call == "didFinish")
            std::raise(SIGTERM);
    };
    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "willTerminate"}));
    EXPECT_EQ(delegate.terminationsAsked, 0);
}

TEST_F(ApplicationRunnerTest, whatTheProgramStartsEarlyRunsOnceBeforeWillFinish)
{
    delegate.hook = [](const QString& call) {
        if (call == "didFinish")
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    };
    int runs = 0;
    const ApplicationRunner::Options options{{"lumivast-streaming"}, folder.path(), [&] {
                                                 ++runs;
                                                 delegate.calls << "beforeLaunch";
                                             }};

    EXPECT_EQ(ApplicationRunner::run(delegate, options), 0);
    EXPECT_EQ(runs, 1);
    delegate.calls.removeAll("didBecomeActive");
    EXPECT_EQ(delegate.calls, (QStringList{"beforeLaunch", "willFinish", "didFinish", "willTerminate"}));
}

TEST_F(ApplicationRunnerTest, laterStartsReachTheDelegateOnceItHasLaunched)
{
    std::future<SingleInstance::Claim> early;
    std::future<SingleInstance::Claim> withUrl;
    std::future<SingleInstance::Claim> withNothing;
    delegate.hook = [&](const QString& call) {
        if (call == "willFinish") {
            // A start that comes while this one is still launching is heard now, answered after
            // did-finish.
            early = startAgain({InstanceRequest::droppedText("https://early.example/")});
            EXPECT_TRUE(test::runMainQueueUntil([&] { return early.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
            EXPECT_EQ(delegate.calls, QStringList{"willFinish"});
        } else if (call == "text https://early.example/") {
            withUrl = startAgain({InstanceRequest::openUrls({*Url::fromString("https://late.example/")})});
        } else if (call == "open https://late.example/") {
            withNothing = startAgain({InstanceRequest::reopen()});
        } else if (call.startsWith("reopen")) {
            QCoreApplication::exit(0);
        }
    };

    EXPECT_EQ(run({"--text", "own text"}), 0);
    ASSERT_TRUE(early.valid() && withUrl.valid() && withNothing.valid());
    EXPECT_EQ(early.get().role, SingleInstance::Claim::Role::secondary);
    EXPECT_EQ(withUrl.get().role, SingleInstance::Claim::Role::secondary);
    EXPECT_EQ(withNothing.get().role, SingleInstance::Claim::Role::secondary);
    EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "text own text", "text https://early.example/",
                                           "open https://late.example/", "reopen hidden", "willTerminate"}));
    EXPECT_EQ(log, (QStringList{"Another start asked to open dropped text", "Another start asked to open 1 URL",
                                "Another start asked to reopen"}));
}

TEST_F(ApplicationRunnerTest, focusComingAndGoingMakesTheApplicationActiveAndInactive)
{
    QWidget window;
    delegate.hook = [&window](const QString& call) {
        if (call == "didFinish") {
            window.show();
            window.activateWindow();
        } else if (call == "didBecomeActive") {
            // Offscreen windows never lose the focus: the platform's report that another
            // application took it is sent by hand.
            emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        } else if (call == "didResignActive") {
            emit qApp->applicationStateChanged(Qt::ApplicationHidden);
            QCoreApplication::exit(0);
        }
    };
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        GTEST_SKIP() << "an earlier test of this process left the application active, which offscreen stays for good";

    EXPECT_EQ(run({}), 0);
    EXPECT_EQ(delegate.calls, (QStringList{"willFinish", "didFinish", "didBecomeActive", "willResignActive",
                                           "didResignActive", "willTerminate"}));
}

// Run on an X server by the StoredWindowFramesOnXServer test; skipped elsewhere.
TEST_F(ApplicationRunnerTest, onAnXServerTheApplicationStaysActiveWhileItsOwnWindowHoldsTheKeyboard)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    // Another program: a connection and a window of its own.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t otherWindow = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, otherWindow, screen->root, 600, 400, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(other, otherWindow);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr)); // mapped once answered

    QWidget window;
    window.resize(240, 120);
    bool qtGaveUpWhileTheWindowHeldTheKeyboard = false;
    const auto anotherProgramTakesTheKeyboard = [&] {
        qtGaveUpWhileTheWindowHeldTheKeyboard = QGuiApplication::applicationState() != Qt::ApplicationActive;
        delegate.calls << "another program takes the keyboard";
        xcb_set_input_focus(other, XCB_INPUT_FOCUS_POINTER_ROOT, otherWindow, XCB_CURRENT_TIME);
        xcb_flush(other);
    };
    delegate.hook = [&](const QString& call) {
        if (call == "didFinish") {
            window.show();
            window.activateWindow();
            // Once Qt has the window active, Qt is told it lost the keyboard, with nothing after:
            // what a late arrival at another of the program's windows looks like to Qt. The
            // server's keyboard stays with the window.
            auto* poll = new QTimer(&guard);
            QObject::connect(poll, &QTimer::timeout, &guard, [&, poll] {
                if (!window.isActiveWindow())
                    return;
                poll->stop();
                auto* connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
                xcb_focus_out_event_t lost{};
                lost.response_type = XCB_FOCUS_OUT;
                lost.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
                lost.event = xcb_window_t(window.winId());
                lost.mode = XCB_NOTIFY_MODE_NORMAL;
                xcb_send_event(connection, 0, lost.event, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&lost));
                xcb_flush(connection);
                // Well past Qt's own wait for the keyboard's arrival.
                QTimer::singleShot(1500, &guard, anotherProgramTakesTheKeyboard);
            });
            poll->start(50);
        } else if (call == "didResignActive") {
            QCoreApplication::exit(0);
        }
    };

    EXPECT_EQ(run({}), 0);
    xcb_disconnect(other);
    const qsizetype taken = delegate.calls.indexOf("another program takes the keyboard");
    ASSERT_GE(taken, 0) << "resigned while its own window held the keyboard: " << delegate.calls.join(", ").toStdString();
    EXPECT_TRUE(qtGaveUpWhileTheWindowHeldTheKeyboard) << "Qt never thought the keyboard lost: the test shows nothing";
    EXPECT_EQ(delegate.calls.indexOf("willResignActive"), taken + 1) << delegate.calls.join(", ").toStdString();
}
