/*
 * Checks that a widget's alpha is kept within 0 and 1, and that an animation towards a new alpha
 * calls its completion unless a later change takes its place. The animations run on the event
 * loop, so the tests keep it running while they wait.
 */
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include "support/EventLoop.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <gtest/gtest.h>

using namespace lumivast::platform;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

TEST(ViewAlpha, anOpaqueWidgetCarriesNoEffectAndValuesAreHeldWithinZeroAndOne)
{
    QWidget widget;
    EXPECT_EQ(viewAlpha(&widget), 1);
    setViewAlpha(&widget, 0.4);
    EXPECT_DOUBLE_EQ(viewAlpha(&widget), 0.4);
    EXPECT_NE(qobject_cast<QGraphicsOpacityEffect*>(widget.graphicsEffect()), nullptr);
    setViewAlpha(&widget, -1);
    EXPECT_EQ(viewAlpha(&widget), 0);
    setViewAlpha(&widget, 1.5);
    EXPECT_EQ(viewAlpha(&widget), 1);
    EXPECT_EQ(widget.graphicsEffect(), nullptr) << "full alpha paints without the offscreen picture";
}

TEST(ViewAlpha, anAnimationEndsWithItsCompletionUnlessAnotherChangeReplacesIt)
{
    QWidget widget;
    int completions = 0;
    animateViewAlpha(&widget, 0, 100, QEasingCurve::Linear, [&] { ++completions; });
    EXPECT_TRUE(isAnimatingViewAlpha(&widget));
    ASSERT_TRUE(runMainQueueUntil([&] { return completions == 1; }));
    EXPECT_EQ(viewAlpha(&widget), 0);
    EXPECT_FALSE(isAnimatingViewAlpha(&widget));

    int replaced = 0;
    // Replaced at once by the next call, so its completion must stay silent while the second one's
    // runs.
    animateViewAlpha(&widget, 1, 100, QEasingCurve::Linear, [&] { ++replaced; });
    animateViewAlpha(&widget, 0.5, 100, QEasingCurve::Linear, [&] { ++completions; });
    ASSERT_TRUE(runMainQueueUntil([&] { return completions == 2; }));
    EXPECT_DOUBLE_EQ(viewAlpha(&widget), 0.5);

    animateViewAlpha(&widget, 1, 100, QEasingCurve::Linear, [&] { ++replaced; });
    setViewAlpha(&widget, 0.2);
    // Longer than the 100 ms animation, so a completion that was still pending would have been
    // counted by now.
    runMainQueueFor(250);
    EXPECT_EQ(replaced, 0);
    EXPECT_DOUBLE_EQ(viewAlpha(&widget), 0.2);
}
