/*
 * Checks which clicks reach an overlay's onClick, which of them still reach the content beneath,
 * and how the overlay fades in, fades out and goes away. Presses are sent to the top-level window
 * so that they are delivered as real ones would be, and a recorder under the overlay lists those
 * that get through. The regular type watches presses in its window and lets them pass, while the
 * pip type takes complete clicks on its own area. The regular type must be in a window by the time
 * its click handling is installed, or it does not fire.
 */
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "ControlEvents.h"
#include "support/EventLoop.h"

#include <QPointer>

#include <gtest/gtest.h>

using namespace lumivast;
using lumivast::platform::ScopedLogSink;
using lumivast::test::colorNear;
using lumivast::test::mouseInWindow;
using lumivast::test::runMainQueueUntil;

namespace {

// A shown window whose content records the presses that reach it.
struct Window {
    Window()
    {
        top.resize(300, 200);
        content = new test::PressRecorder(&top);
        content->setGeometry(top.rect());
        top.show();
    }
    QWidget top;
    test::PressRecorder* content;
};

// A null frame, the default, covers the whole content. The content becomes the parent and owns the
// overlay. The counter is held by reference, so it must outlive the last click sent. Handling is
// installed last, once the overlay has its parent.
WindowOverlayView* overlayOver(QWidget* content, WindowOverlayType type, int& clicks, QRect frame = {})
{
    auto* overlay = new WindowOverlayView(frame.isNull() ? content->rect() : frame, type, content);
    overlay->setupAppearance();
    overlay->show();
    overlay->onClick = [&clicks](WindowOverlayView&) { ++clicks; };
    overlay->installClickHandling();
    return overlay;
}

// Sends both halves at the same point, which the pip type needs for a click; the regular type
// already counts the press.
void click(QWidget* topLevel, QPoint at, Qt::MouseButton button)
{
    mouseInWindow(topLevel, QEvent::MouseButtonPress, at, button);
    mouseInWindow(topLevel, QEvent::MouseButtonRelease, at, button);
}

} // namespace

TEST(WindowOverlayView, regularCallsOnClickOncePerPressInItsWindowAndLetsThePressThrough)
{
    Window main;
    Window other;
    int clicks = 0;
    WindowOverlayView* overlay = overlayOver(main.content, WindowOverlayType::regular, clicks);

    click(&main.top, QPoint(150, 100), Qt::RightButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(main.content->presses, QList<Qt::MouseButton>{Qt::RightButton});

    click(&main.top, QPoint(10, 10), Qt::LeftButton);
    click(&main.top, QPoint(10, 10), Qt::MiddleButton);
    EXPECT_EQ(clicks, 3);

    // A second window at the same position shows that the overlay goes by its window and not by
    // coordinates alone.
    click(&other.top, QPoint(150, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    EXPECT_EQ(other.content->presses.size(), 1);

    // The second call finds the monitor already gone and must do nothing.
    overlay->removeMouseDownMonitor();
    overlay->removeMouseDownMonitor();
    click(&main.top, QPoint(150, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 3);
    // Right, left, middle and this last left press: the content got the four of them, whether or
    // not the overlay was listening.
    EXPECT_EQ(main.content->presses.size(), 4);
}

TEST(WindowOverlayView, regularInstalledBeforeItIsInAWindowNeverFiresButStillFadesIn)
{
    Window main;
    int clicks = 0;
    // Made without a parent, so there is no window to watch when the handling is installed below.
    auto* overlay = new WindowOverlayView(main.content->rect(), WindowOverlayType::regular);
    overlay->setupAppearance();
    EXPECT_EQ(overlay->alpha(), 0);
    overlay->onClick = [&clicks](WindowOverlayView&) { ++clicks; };
    overlay->installClickHandling();
    overlay->setParent(main.content);
    // Shown after setParent, because Qt hides a widget when it gets a new parent.
    overlay->show();
    EXPECT_TRUE(runMainQueueUntil([&] { return overlay->alpha() == 1.0; }));

    click(&main.top, QPoint(150, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(main.content->presses.size(), 1);
}

TEST(WindowOverlayView, pipFiresForClicksOnItselfOnly)
{
    Window main;
    int clicks = 0;
    // Covers the left half of the 300 px window, so x 50 is on the overlay and x 250 is beside it.
    WindowOverlayView* overlay = overlayOver(main.content, WindowOverlayType::pip, clicks, QRect(0, 0, 150, 200));

    click(&main.top, QPoint(50, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(main.content->presses.isEmpty());

    click(&main.top, QPoint(250, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(main.content->presses.size(), 1);

    // Pressed on it, released elsewhere: no click.
    mouseInWindow(&main.top, QEvent::MouseButtonPress, QPoint(50, 100), Qt::LeftButton);
    mouseInWindow(&main.top, QEvent::MouseButtonRelease, QPoint(250, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    overlay->removeClickRecognizer();
    click(&main.top, QPoint(50, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    // With the recognizer installed but no callback set, a click must pass without a call.
    overlay->onClick = nullptr;
    overlay->installClickHandling();
    click(&main.top, QPoint(50, 100), Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(WindowOverlayView, fadesOutAndIsRemovedWithItsLineOnStandardOutput)
{
    QStringList lines;
    // Set up before the window, so that it is still listening when the overlay is destroyed and
    // writes its line.
    ScopedLogSink output(ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines.append(line); });

    Window main;
    int clicks = 0;
    // A QPointer turns null when its object is deleted, which lets the test wait for the removal
    // without touching a dead overlay.
    QPointer<WindowOverlayView> overlay = overlayOver(main.content, WindowOverlayType::regular, clicks);
    ASSERT_TRUE(runMainQueueUntil([&] { return overlay->alpha() == 1.0; }));

    overlay->removeMouseDownMonitor();
    bool faded = false;
    // The callback runs at the end of the fade and starts the removal itself; the overlay does not
    // go away just because its alpha is 0.
    overlay->animateAlpha(0, [&, view = overlay.data()] {
        faded = true;
        view->removeAfterFade();
    });
    // No events have run yet, so the callback must not have been called from within animateAlpha.
    EXPECT_FALSE(faded);
    ASSERT_TRUE(runMainQueueUntil([&] { return overlay.isNull(); }));
    EXPECT_TRUE(faded);
    EXPECT_TRUE(main.content->children().isEmpty());
    EXPECT_EQ(lines, QStringList{"[Window] deinit window overlay"});
}
