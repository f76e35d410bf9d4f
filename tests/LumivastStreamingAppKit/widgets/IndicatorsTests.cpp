/*
 * Checks the busy indicator and the progress bar by what they paint, where they place their parts
 * and when they animate. Colours are read from grabbed or painted images and compared with the
 * style or the palette, so the tests follow the look in use. Anything timed runs through the main
 * queue: a test waits for a visible result, or lets a fixed time pass to show that nothing
 * happens. The progress bar takes its fraction in one call and moves in a second, and filling up
 * exactly starts a delayed hide that a new fraction must call off.
 */
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/ProgressIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "ControlEvents.h"
#include "support/EventLoop.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QVariantAnimation>

#include <functional>

#include <gtest/gtest.h>

using namespace lumivast;
using lumivast::test::colorNear;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

namespace {

// A 300 x 4 bar in a shown window.
struct ShownBar {
    // At 300 px wide, a fraction times 300 is the expected width in pixels. The window owns the
    // bar, so the raw pointer lives as long as this struct.
    ShownBar()
    {
        window.resize(320, 40);
        bar = new ProgressIndicatorView(&window);
        bar->setGeometry(0, 10, 300, 4);
        window.show();
    }
    // Runs the bar's animation to the end.
    bool animateTo(qreal fraction, int width)
    {
        bar->setProgress(fraction);
        bar->animateProgress();
        // Waits for the width and not for a set time, and gives false if that width is not reached
        // in time. A bar that already has the width satisfies it at once.
        return runMainQueueUntil([&] { return bar->progressRect().width() == width; }, 5000);
    }
    QWidget window;
    ProgressIndicatorView* bar;
};

// An opaque ground seen through a translucent colour laid over it.
QColor over(const QColor& top, const QColor& ground)
{
    // The usual blend: the top colour weighted by its alpha plus the ground weighted by the rest.
    // Black at alpha 0.4 over white gives 0.6 in each channel.
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + ground.redF() * (1 - a)),
                            float(top.greenF() * a + ground.greenF() * (1 - a)),
                            float(top.blueF() * a + ground.blueF() * (1 - a)));
}

QColor accent(const QWidget& widget)
{
    return widget.palette().color(QPalette::Highlight);
}

} // namespace

TEST(CircularIndicatorView, dimsTheWholeViewUnlessItsBackgroundIsHidden)
{
    const style::BusyIndicator& look = style::busyIndicator::standard();
    const QColor white(255, 255, 255);
    // The dimming over white.
    const QColor dimmed = over(look.dimming, white);
    // If the dimming did not darken white, the cases below could not tell a shown background from
    // a hidden one.
    ASSERT_LT(dimmed.lightness(), white.lightness());
    struct Case {
        const char* name;
        std::optional<bool> hidden;
        QColor corner;
    };
    // A value never set counts the same as false: the background is dimmed.
    const Case cases[] = {{"never set", std::nullopt, dimmed}, {"shown", false, dimmed}, {"hidden", true, white}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget stage;
        stage.setAutoFillBackground(true);
        QPalette palette = stage.palette();
        palette.setColor(QPalette::Window, white);
        stage.setPalette(palette);
        stage.resize(400, 300);
        auto* indicator = new CircularIndicatorView(&stage);
        indicator->setGeometry(stage.rect());
        indicator->setBackgroundIsHidden(c.hidden);
        indicator->setStyle(IndicatorStyle::light);
        // The stage is grabbed, not the indicator, so that the translucent dimming is blended over
        // the stage's white.
        const QImage image = stage.grab().toImage();
        EXPECT_TRUE(colorNear(image.pixelColor(5, 5), c.corner));
        // The panel is painted either way.
        EXPECT_TRUE(colorNear(image.pixelColor(indicator->panelRect().left() + 10, indicator->panelRect().bottom() - 10),
                              look.lightPanel));
    }
}

TEST(CircularIndicatorView, placesA250By150PanelWithTheArcAboveItsCentreAndTheMessageBelow)
{
    CircularIndicatorView indicator;
    indicator.resize(500, 400);
    indicator.setMessage(QStringLiteral("Clearing Data..."));
    EXPECT_EQ(indicator.panelRect().size(), QSize(250, 150));
    EXPECT_EQ(indicator.panelRect().center(), indicator.rect().center());
    EXPECT_EQ(indicator.indicatorRect().size(), QSize(100, 100));
    EXPECT_EQ(indicator.indicatorRect().center().x(), indicator.panelRect().center().x());
    // A tolerance of 1 for centres that fall between whole pixels.
    EXPECT_NEAR(indicator.indicatorRect().center().y(), indicator.panelRect().center().y() - 30, 1);

    const QLabel* label = indicator.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Clearing Data...");
    EXPECT_EQ(label->width(), 200);
    // QRect::bottom() is the last row inside the rectangle, so the 1 steps out of it and the 2 is
    // the gap to the label.
    EXPECT_EQ(label->y(), indicator.indicatorRect().bottom() + 1 + 2);
    indicator.setMessage(std::nullopt);
    EXPECT_EQ(label->text(), "");

    // The two styles paint the panel differently; before a style is set it is not painted.
    const style::BusyIndicator& look = style::busyIndicator::standard();
    ASSERT_NE(look.darkPanelBottom, look.lightPanel);
    const QPoint insidePanel(indicator.panelRect().left() + 4, indicator.panelRect().bottom() - 4);
    // With the dimming off, an alpha above 0 at the probe can only come from the panel.
    indicator.setBackgroundIsHidden(true);
    EXPECT_EQ(test::painted(indicator).pixelColor(insidePanel).alpha(), 0);
    indicator.setStyle(IndicatorStyle::dark);
    const QImage dark = test::painted(indicator);
    // Near its bottom edge, the dark gradient is still about its bottom colour.
    EXPECT_TRUE(colorNear(dark.pixelColor(insidePanel), look.darkPanelBottom, 3));
    // Square corners in the dark style, rounded ones in the light.
    EXPECT_EQ(dark.pixelColor(indicator.panelRect().topLeft()).alpha(), 255);
    indicator.setStyle(IndicatorStyle::light);
    const QImage light = test::painted(indicator);
    EXPECT_TRUE(colorNear(light.pixelColor(insidePanel), look.lightPanel));
    EXPECT_EQ(light.pixelColor(indicator.panelRect().topLeft()).alpha(), 0);
}

TEST(CircularIndicatorView, turnsItsArcOnceStartedAndSwallowsClicks)
{
    test::PressRecorder window;
    window.resize(400, 300);
    auto* indicator = new CircularIndicatorView(&window);
    indicator->setGeometry(window.rect());
    window.show();

    // Two equal pictures 100 ms apart show that the arc stands still until it is started, which
    // also makes this picture a fixed reference for the turning below.
    const QImage before = indicator->grab().toImage();
    runMainQueueFor(100);
    EXPECT_EQ(indicator->grab().toImage(), before);

    indicator->startAnimating();
    EXPECT_TRUE(indicator->isAnimating());
    EXPECT_TRUE(runMainQueueUntil([&] { return indicator->grab().toImage() != before; }, 3000));

    // The panel begins at about x 75 in this 400 px window, so the click lands beside it: the
    // whole view takes clicks, not just the panel.
    test::mouseInWindow(&window, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    test::mouseInWindow(&window, QEvent::MouseButtonRelease, QPoint(20, 20), Qt::LeftButton);
    EXPECT_TRUE(window.presses.isEmpty());
}

// A hidden indicator would wake the main thread sixty times a second for nothing to see.
TEST(CircularIndicatorView, turnsOnlyWhileShownAndAskedToAndAgainWhenShownAgain)
{
    QWidget window;
    window.resize(300, 200);
    auto* indicator = new CircularIndicatorView(&window);
    indicator->setGeometry(window.rect());
    window.show();
    // The rotation is looked up as a child object because its running state shows directly whether
    // it is at work, which a picture of a hidden widget could not.
    auto* rotation = indicator->findChild<QVariantAnimation*>();
    ASSERT_TRUE(rotation);
    const auto turning = [&] { return rotation->state() == QAbstractAnimation::Running; };

    // animating is what the owner asked for and turns is whether the rotation really runs; they
    // differ while the indicator cannot be seen. A step starts from the state the one before it
    // left, so their order matters.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool animating;
        bool turns;
    };
    const Step steps[] = {
        {"started", [&] { indicator->startAnimating(); }, true, true},
        {"hidden", [&] { indicator->hide(); }, true, false},
        {"shown again", [&] { indicator->show(); }, true, true},
        {"its window hidden", [&] { window.hide(); }, true, false},
        {"its window shown", [&] { window.show(); }, true, true},
        {"stopped", [&] { indicator->stopAnimating(); }, false, false},
        {"hidden and shown once stopped", [&] { indicator->hide(); indicator->show(); }, false, false},
        {"started while hidden", [&] { indicator->hide(); indicator->startAnimating(); }, true, false},
        {"then shown", [&] { indicator->show(); }, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(indicator->isAnimating(), step.animating);
        EXPECT_EQ(turning(), step.turns);
    }
}

TEST(ProgressIndicatorView, growsToTheFractionOverAThirdOfASecondAndStaysBelowOne)
{
    ShownBar shown;
    ProgressIndicatorView* bar = shown.bar;
    EXPECT_EQ(bar->progressRect(), QRect(0, 0, 0, 4));

    bar->setProgress(0.5);
    EXPECT_EQ(bar->progressRect().width(), 0); // setting only stores
    QElapsedTimer clock;
    // The clock starts before the animation does. Only a lower limit is checked, well under the
    // nominal duration, because a busy machine can make the run longer but not shorter.
    clock.start();
    bar->animateProgress();
    ASSERT_TRUE(runMainQueueUntil([&] { return bar->progressRect().width() == 150; }, 5000));
    EXPECT_GE(clock.elapsed(), 150);
    EXPECT_EQ(bar->progressRect(), QRect(0, 0, 150, 4));

    const QImage image = test::painted(*bar);
    // Columns 0 to 149 are filled, so 149 is the last coloured one; 151 is clear of the edge on
    // the other side.
    EXPECT_TRUE(colorNear(image.pixelColor(149, 2), accent(*bar)));
    EXPECT_EQ(image.pixelColor(151, 2).alpha(), 0);

    // 0.999 rounds to 300 px and looks full, and 1.2 gives 360 px, wider than the bar. Neither may
    // hide it, so the fraction decides about hiding and not the width.
    for (const qreal fraction : {0.999, 1.2}) {
        SCOPED_TRACE(fraction);
        const int target = int(std::lround(300 * fraction));
        ASSERT_TRUE(shown.animateTo(fraction, target));
        // Long enough for a hide to have come, had one been set going.
        runMainQueueFor(700);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->progressRect().width(), target);
    }
}

TEST(ProgressIndicatorView, hidesItselfAfterFillingExactlyAndANewFractionCancelsThat)
{
    ShownBar shown;
    ProgressIndicatorView* bar = shown.bar;
    ASSERT_TRUE(shown.animateTo(1.0, 300));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(runMainQueueUntil([&] { return bar->isHidden(); }, 5000));
    EXPECT_GE(clock.elapsed(), 150);
    // The width must be back at 0 for the next load. The second animateTo below depends on it too,
    // since a bar still 300 px wide would end that wait at once.
    EXPECT_EQ(bar->progressRect().width(), 0);

    // The owner shows it again for the next load, which starts before the hide would come.
    bar->show();
    ASSERT_TRUE(shown.animateTo(1.0, 300));
    // Set as soon as the bar is full, while its hide is still pending.
    bar->setProgress(0.1);
    bar->animateProgress();
    // Covers both the run to the new width and the time at which the old hide would have struck.
    // The bar then stands at 0.1 of 300, which is 30 px.
    runMainQueueFor(900);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->progressRect().width(), 30);
}
