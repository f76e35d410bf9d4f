/*
 * Drives a presentation and its dismissal on a shown window and separates what holds at once from
 * what arrives later. A click from Presenting goes through the window's own choice of target, so
 * it lands on whichever widget lies on top, and RecordingDelegate keeps the animator's
 * notifications in order. Fades and layout finish on the event loop, so final geometry and opacity
 * are polled with runMainQueueUntil, while delegate calls are checked straight after the call that
 * causes them.
 */
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include "ControlEvents.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <QDir>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

using namespace lumivast;
using test::runMainQueueUntil;

namespace {

// Tests declare it before the animator, which is handed a weak reference, so it outlives the
// animator. The widget is kept with the name because a dismissal reports the presenting screen,
// not the presented one.
class RecordingDelegate : public PresentationAnimatorDelegate {
public:
    void presentationAnimatorDidPresent(QWidget* controller) override { calls.append({"presented", controller}); }
    void presentationAnimatorWillDismiss(QWidget* controller) override { calls.append({"dismissing", controller}); }

    QList<std::pair<QString, QWidget*>> calls;
};

// A light panel standing for the presented screen.
class Panel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xe1, 0xe1, 0xe1)); }
};

// A shown presenting screen that records the presses reaching it.
struct Presenting {
    Presenting()
    {
        top.resize(400, 300);
        screen = new test::PressRecorder(&top);
        screen->setGeometry(top.rect());
        screen->setAutoFillBackground(true);
        // mouseInWindow needs a native window handle, and a widget that was not shown may have
        // none.
        top.show();
    }
    void click(QPoint at)
    {
        test::mouseInWindow(&top, QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(&top, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    QWidget top;
    test::PressRecorder* screen;
};

} // namespace

TEST(ChannelSelectorPresentationAnimator, laysThePresentedScreenOverTheDimmedPresentingOneWithItsInsets)
{
    struct Case {
        const char* name;
        std::optional<PresentationInsets> insets;
        QRect expected;
    };
    // On the 400 by 300 screen the given insets leave 400 - 20 - 40 = 340 by 300 - 10 - 30 = 260
    // at (20, 10). Without insets the height is 300 - 2 - 68 = 230.
    const Case cases[] = {
        {"given insets: top 10, left 20, bottom 30, right 40", PresentationInsets{10, 20, 30, 40}, QRect(20, 10, 340, 260)},
        {"no insets: top 2 and bottom 68", std::nullopt, QRect(0, 2, 400, 230)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Presenting presenting;
        RecordingDelegate delegate;
        ChannelSelectorPresentationAnimator animator(c.insets, delegate.weakReference());
        auto* presented = new Panel;
        animator.animatePresentation(presented, presenting.screen);

        ASSERT_EQ(delegate.calls.size(), 1);
        EXPECT_EQ(delegate.calls[0], std::make_pair(QString("presented"), static_cast<QWidget*>(presented)));
        QWidget* background = animator.backgroundView();
        EXPECT_EQ(background->parentWidget(), presenting.screen);
        EXPECT_EQ(background->geometry(), presenting.screen->rect());
        EXPECT_LT(platform::viewAlpha(background), 1) << "it fades in";
        ASSERT_TRUE(runMainQueueUntil([&] { return presented->geometry() == c.expected; }));
        ASSERT_TRUE(runMainQueueUntil([&] { return platform::viewAlpha(background) == 1; }));

        // The insets hold when the presenting screen changes size.
        presenting.screen->resize(500, 400);
        EXPECT_EQ(background->geometry(), QRect(0, 0, 500, 400));
        // The origin stays and the size grows with the screen: 500 - 20 - 40 = 440 wide and 400 -
        // 10 - 30 = 360 high.
        const QRect grown = c.expected.adjusted(0, 0, 100, 100);
        EXPECT_TRUE(runMainQueueUntil([&] { return presented->geometry() == grown; }));
    }
}

TEST(ChannelSelectorPresentationAnimator, theDimmedAreaSwallowsClicks)
{
    Presenting presenting;
    presenting.click(QPoint(5, 5));
    ASSERT_EQ(presenting.screen->presses.size(), 1) << "without a presentation the click arrives";

    ChannelSelectorPresentationAnimator animator(PresentationInsets{10, 20, 30, 40}, {});
    animator.animatePresentation(new Panel, presenting.screen);
    ASSERT_TRUE(runMainQueueUntil([&] { return platform::viewAlpha(animator.backgroundView()) == 1; }));
    // Both points miss the panel, which spans x 20 to 359 and y 10 to 269, so they hit the dimmed
    // strip around it. The count must stay at the one press made before the presentation.
    presenting.click(QPoint(5, 5));
    presenting.click(QPoint(390, 290));
    EXPECT_EQ(presenting.screen->presses.size(), 1);

    presenting.top.grab().save(
        QDir(test::testArtifactsFolder("windows")).filePath("ChannelSelectorPresentationAnimator.png"));
}

TEST(ChannelSelectorPresentationAnimator, dismissalTellsTheDelegateAtOnceAndRemovesBothAfterTheFade)
{
    Presenting presenting;
    RecordingDelegate delegate;
    ChannelSelectorPresentationAnimator animator(std::nullopt, delegate.weakReference());
    // A QPointer turns null if the animator deletes the panel, which lets the ownership check
    // below fail cleanly instead of reading freed memory.
    QPointer<Panel> presented = new Panel;
    animator.animatePresentation(presented, presenting.screen);
    ASSERT_TRUE(runMainQueueUntil([&] { return platform::viewAlpha(animator.backgroundView()) == 1; }));

    animator.animateDismissal(presented, presenting.screen);
    ASSERT_EQ(delegate.calls.size(), 2);
    EXPECT_EQ(delegate.calls[1], std::make_pair(QString("dismissing"), static_cast<QWidget*>(presenting.screen)));
    EXPECT_EQ(animator.backgroundView()->parentWidget(), presenting.screen) << "still fading";

    ASSERT_TRUE(runMainQueueUntil([&] { return animator.backgroundView()->parentWidget() == nullptr; }));
    EXPECT_FALSE(animator.backgroundView()->isVisible());
    ASSERT_TRUE(presented) << "the presented screen belongs to its owner";
    EXPECT_EQ(presented->parentWidget(), nullptr);
    EXPECT_FALSE(presented->isVisible());
    presenting.click(QPoint(5, 5));
    EXPECT_EQ(presenting.screen->presses.size(), 1) << "clicks arrive again";
    // After the fade the panel has no parent left to delete it.
    delete presented;
}
