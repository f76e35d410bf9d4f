/*
 * Checks how the dock service turns requests to hide or show the program's taskbar entry into
 * window-system calls, and what they do to quitting and window activation. The service works
 * through a shared ApplicationActivation, which passes calls on to a window system; the fixture
 * keeps both, so its tests read the outcome from a recorder. Requests take effect only after a
 * wait, so the tests run the main queue until the effect shows. The last test uses the X11 window
 * system in place of the recorder and watches the activation policy instead.
 */
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"

#include "support/EventLoop.h"
#include "support/RecordingWindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <memory>

using namespace lumivast;
using platform::ActivationPolicy;
using test::runMainQueueFor;
using test::runMainQueueUntil;

namespace {

// A shown main window and a tool window of the program, with the window-system calls recorded.
class ApplicationDockServiceTest : public testing::Test {
protected:
    // The recorded calls are cleared last, so that nothing recorded while the two windows came up
    // counts towards a test.
    void SetUp() override
    {
        window.resize(400, 300);
        window.show();
        tool.show();
        ASSERT_TRUE(runMainQueueUntil([&] { return window.isVisible() && tool.isVisible(); }));
        windowSystem->calls.clear();
    }

    // This setting belongs to the whole application and outlives the fixture. A test that stops
    // while it is off would otherwise leave it off for the tests that follow.
    void TearDown() override { QApplication::setQuitOnLastWindowClosed(true); }

    // Waits until the service has applied a policy, and reports how long that took.
    qint64 waitForWindowSystem()
    {
        QElapsedTimer elapsed;
        elapsed.start();
        // Any recorded call for the window ends the wait, so this returns at once if an earlier
        // call is still in the list. A timeout marks the test as failed but still returns the
        // time.
        EXPECT_TRUE(runMainQueueUntil([&] { return !windowSystem->skipTaskbarCalls(&window).isEmpty(); }));
        return elapsed.elapsed();
    }

    QWidget window;
    // Being declared after its parent, the tool window is destroyed first and leaves the parent's
    // child list, so the parent does not try to delete a member.
    QWidget tool{&window, Qt::Tool};
    std::shared_ptr<test::RecordingWindowSystem> windowSystem = std::make_shared<test::RecordingWindowSystem>();
    // Members are initialised in the order they are declared: the recorder, then the activation
    // that uses it, then the service that uses the activation.
    std::shared_ptr<platform::ApplicationActivation> activation =
        std::make_shared<platform::ApplicationActivation>(windowSystem);
    BaseApplicationDockService service{activation};
};

} // namespace

TEST_F(ApplicationDockServiceTest, twoCallsWithinTheWaitApplyOnlyTheLastOnce)
{
    struct Case {
        bool first;
        bool last;
    };
    // Both cases run on the same service, so the second starts from the shown state that the first
    // one left.
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.last ? "show, then hide" : "hide, then show");
        windowSystem->calls.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        service.setDockIconHidden(c.first);
        runMainQueueFor(50);
        if (!windowSystem->skipTaskbarCalls(&window).isEmpty())
            GTEST_SKIP() << "the machine stalled for the whole wait, so the first call was applied before the second came";
        service.setDockIconHidden(c.last);

        EXPECT_TRUE(runMainQueueUntil([&] { return !windowSystem->skipTaskbarCalls(&window).isEmpty(); }));
        // With requests at 0 and 50 ms, a wait of 150 ms that starts again ends at 200 ms or
        // later. One that ran on from the first request would end at about 150 ms and fail here.
        EXPECT_GE(elapsed.elapsed(), 150 + 50) << "the wait starts again with the second call";
        // Runs well past another full wait, so that a second application of the policy would show
        // up in the list.
        runMainQueueFor(400);
        EXPECT_EQ(windowSystem->skipTaskbarCalls(&window), QList<bool>{c.last}) << "applied once";
        EXPECT_EQ(activation->activationPolicy(), c.last ? ActivationPolicy::accessory : ActivationPolicy::regular);
        EXPECT_TRUE(QApplication::quitOnLastWindowClosed()) << "without a tray item, whatever the taskbar";
        EXPECT_TRUE(windowSystem->skipTaskbarCalls(&tool).isEmpty()) << "tool windows are not main windows";
    }
}

TEST_F(ApplicationDockServiceTest, hidingKeepsTheProgramInTheTrayWithItsWindowInFront)
{
    // Another window was active and is gone: nothing is active now.
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(runMainQueueUntil([&] { return QApplication::activeWindow() == &other; }));
    }
    runMainQueueFor(50);
    // If the window were already active, the check at the end would pass without the service
    // having raised anything.
    ASSERT_NE(QApplication::activeWindow(), &window);

    service.setDockIconHidden(true);
    EXPECT_GE(waitForWindowSystem(), 150);
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&window), QList<bool>{true});
    // Hidden from the taskbar but with a tray item, the program must stay alive when its last
    // window closes.
    activation->setStatusItemShown(true);
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
    activation->setStatusItemShown(false);
    EXPECT_TRUE(runMainQueueUntil([&] { return QApplication::activeWindow() == &window; }));
}

TEST_F(ApplicationDockServiceTest, theStateThatAlreadyAppliesIsAppliedAgain)
{
    service.setDockIconHidden(false);
    waitForWindowSystem();
    service.setDockIconHidden(false);
    // The first call stays in the list, so waiting for any call would end at once. Only a second
    // entry shows that the repeated request was applied.
    EXPECT_TRUE(runMainQueueUntil([&] { return windowSystem->skipTaskbarCalls(&window).size() == 2; }));
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&window), (QList<bool>{false, false}));
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(ApplicationDockServiceTest, mainWindowsShownWhileHiddenLeaveTheTaskbarToo)
{
    service.setDockIconHidden(true);
    waitForWindowSystem();

    QWidget later;
    QWidget laterTool{&later, Qt::Tool};
    later.show();
    laterTool.show();
    // The main queue is not run by the test between showing the window and this check, so the call
    // must be made while the window is being shown.
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&later), QList<bool>{true});
    EXPECT_TRUE(windowSystem->skipTaskbarCalls(&laterTool).isEmpty());

    service.setDockIconHidden(false);
    EXPECT_TRUE(runMainQueueUntil([&] { return windowSystem->skipTaskbarCalls(&later).size() == 2; }));
    EXPECT_EQ(windowSystem->skipTaskbarCalls(&later), (QList<bool>{true, false}));
    QWidget afterwards;
    afterwards.show();
    // In the shown state a new window needs no call at all, not even one with false.
    EXPECT_TRUE(windowSystem->skipTaskbarCalls(&afterwards).isEmpty());
}

TEST(ApplicationDockService, theDesktopsOwnWindowSystemIsSafeWithoutX11)
{
    QWidget window;
    window.show();
    // What the service makes for itself, kept here to see the setting applied.
    const auto activation = std::make_shared<platform::ApplicationActivation>(std::make_shared<platform::X11WindowSystem>());
    BaseApplicationDockService service(activation);
    service.setDockIconHidden(true);
    // The wait, the policy and the raising that follows it, on no X11 display.
    EXPECT_TRUE(runMainQueueUntil([&] { return activation->activationPolicy() == ActivationPolicy::accessory; }));
    EXPECT_TRUE(service.isDockHidden());
    EXPECT_TRUE(window.isVisible());
    // No fixture resets the application-wide setting here, so the test does it itself.
    QApplication::setQuitOnLastWindowClosed(true);
}
