/*
 * Checks a slider whose two knobs pick a span between a minimum and a maximum. Mouse events and
 * value setters go in; knob positions, values and the number of actions sent are compared with
 * figures worked out for a slider of 200 x 20. A setter turns a value into a rounded x, its share
 * of lineMaxWidh, while a drag turns an x back into a value by the formula of valueAt. Setters are
 * ignored between press and release, and a resize places the knobs anew until the first press.
 */
#include "LumivastStreamingAppKit/widgets/DoubleSlider.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "ControlEvents.h"
#include "support/TestArtifacts.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace lumivast;

namespace {

// The slider as a screen lays it out: 200 x 20, so knobSize 20 and lineMaxWidh 170, the knobs
// starting at 0 and 180.
struct Slider {
    Slider()
    {
        slider.resize(200, 20);
        slider.show();
        // Connected before a test touches the slider, so an action sent by a setter would be
        // counted too.
        QObject::connect(&slider, &DoubleSlider::action, [this] { ++actions; });
    }

    // A press at x, moves to each of the x's with the button held, a release at the last one.
    void drag(int from, const std::vector<int>& to)
    {
        test::mouse(&slider, QEvent::MouseButtonPress, QPoint(from, 10));
        for (int x : to)
            test::mouse(&slider, QEvent::MouseMove, QPoint(x, 10));
        // The release falls on the last move, or on the press point when there were no moves, so
        // it adds no distance of its own.
        test::mouse(&slider, QEvent::MouseButtonRelease, QPoint(to.empty() ? from : to.back(), 10));
    }

    DoubleSlider slider;
    int actions = 0;
};

// The value of a knob at x on this slider.
double valueAt(double x)
{
    // x is the knob's left edge; half of knobSize is added and 5 taken off. For x = 45 that leaves
    // 50 of the 170 points: 120 x 50 / 170 = 35.29, so 1935.29.
    return 1900 + 120 * (10 + x - 5) / 170;
}

} // namespace

TEST(DoubleSlider, startsWithTheKnobsAtBothEndsAndTheDocumentedValues)
{
    Slider s;
    EXPECT_EQ(s.slider.knobSize(), 20);
    EXPECT_EQ(s.slider.lineMaxWidh(), 170);
    EXPECT_EQ(s.slider.leftKnob()->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(s.slider.rightKnob()->geometry(), QRect(180, 0, 20, 20));
    EXPECT_EQ(s.slider.minValue(), 1900);
    EXPECT_EQ(s.slider.maxValue(), 2020);
    EXPECT_EQ(s.slider.firstValue(), 0) << "not minValue";
    EXPECT_EQ(s.slider.secondValue(), 2020);
    EXPECT_NEAR(s.slider.valueAt(45), 1935.29, 0.01);
    EXPECT_EQ(std::trunc(s.slider.valueAt(45)), 1935) << "what the filter screen reads";
}

TEST(DoubleSlider, dragsMoveTheKnobsAndSendTheActionOnEveryStep)
{
    // The expected x is the knob's x at the press plus the pointer's distance from the press, held
    // between 0 and 170 and stopped by the other knob. Pressed at 190 and moved to 140, the right
    // knob goes from 180 to 130.
    struct Case {
        const char* name;
        std::function<void(DoubleSlider&)> setUp;
        int press;
        std::vector<int> moves;
        // A knob held at an end gives minValue or maxValue itself, not the formula's result:
        // valueAt(0) is 1903.53 and valueAt(170) is 2023.53.
        double first;
        double second;
        int leftX;
        int rightX;
    };
    const Case cases[] = {
        {"left knob to 45", {}, 10, {30, 55}, valueAt(45), 2020, 45, 180},
        {"left knob below the start gives minValue, not 0", {}, 10, {-5}, 1900, 2020, 0, 180},
        {"right knob past the end gives maxValue", {}, 190, {195}, 0, 2020, 0, 170},
        // The right knob starts 10 points beyond the track's end.
        {"right knob a little to the left lands at the track's end", {}, 190, {185}, 0, 2020, 0, 170},
        {"only the right knob: firstValue stays 0", {}, 190, {140}, 0, valueAt(130), 0, 130},
        {"right knob across the left one stops there with its value",
         [](DoubleSlider& slider) {
             // 1950 lies at rint(50 / 120 x 170) = 71 and 2000 at rint(100 / 120 x 170) = 142. The
             // drag asks for 142 - 110 = 32, so the left knob stops it at 71. The value is the
             // left knob's own 1950, where valueAt(71) would give 1953.65.
             slider.setFirstValue(1950);
             slider.setSecondValue(2000);
         },
         150, {40}, 1950, 1950, 71, 71},
        {"left knob across the right one stops there with its value",
         [](DoubleSlider& slider) {
             // The press at 80 is on the left knob, which covers 71 to 91. Another 120 points
             // would take it to 191, so it stops at 142.
             slider.setFirstValue(1950);
             slider.setSecondValue(2000);
         },
         80, {200}, 2000, 2000, 142, 142},
        {"equal values, dragged right: the right knob moves",
         [](DoubleSlider& slider) {
             // Both knobs lie at 71, so the direction of the drag decides which one moves. The
             // press at 150 is off both, yet the 20 points still count: 71 + 20 = 91.
             slider.setFirstValue(1950);
             slider.setSecondValue(1950);
         },
         150, {170}, 1950, valueAt(91), 71, 91},
        {"equal values, dragged left: the left knob moves",
         [](DoubleSlider& slider) {
             slider.setFirstValue(1950);
             slider.setSecondValue(1950);
         },
         60, {40}, valueAt(51), 1950, 51, 71},
        {"equal values at maxValue: dragging right moves nothing, left moves the left knob",
         [](DoubleSlider& slider) {
             // Both knobs lie at 170. The step to 195 has no room on the right and must not settle
             // which knob moves; the next one takes the left knob to 170 + (100 - 180) = 90,
             // counted from the press and not from 195.
             slider.setFirstValue(2020);
             slider.setSecondValue(2020);
         },
         180, {195, 100}, valueAt(90), 2020, 90, 170},
        {"a drag between the knobs moves nothing", {}, 100, {120, 140, 90}, 0, 2020, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slider s;
        // An empty std::function tests as false, so the rows with {} skip this; calling it would
        // throw std::bad_function_call.
        if (c.setUp)
            c.setUp(s.slider);
        s.drag(c.press, c.moves);
        EXPECT_NEAR(s.slider.firstValue(), c.first, 0.001);
        EXPECT_NEAR(s.slider.secondValue(), c.second, 0.001);
        EXPECT_EQ(s.slider.leftKnob()->x(), c.leftX);
        EXPECT_EQ(s.slider.rightKnob()->x(), c.rightX);
        EXPECT_EQ(s.actions, int(c.moves.size())) << "one action per drag step, none for press or release";
    }
}

TEST(DoubleSlider, settersPlaceTheKnobsExceptDuringADragAndNeverYieldNaN)
{
    Slider s;
    s.slider.setFirstValue(1960);
    s.slider.setSecondValue(2010);
    EXPECT_EQ(s.slider.leftKnob()->x(), 85); // rint(60 / 120 x 170)
    EXPECT_EQ(s.slider.rightKnob()->x(), 156); // rint(110 / 120 x 170) = rint(155.8)

    // A press without any move is enough to have the setters ignored until the release.
    test::mouse(&s.slider, QEvent::MouseButtonPress, QPoint(100, 10));
    s.slider.setFirstValue(1900);
    EXPECT_EQ(s.slider.firstValue(), 1960) << "ignored while the user drags";
    test::mouse(&s.slider, QEvent::MouseButtonRelease, QPoint(100, 10));
    s.slider.setFirstValue(1900);
    EXPECT_EQ(s.slider.firstValue(), 1900);
    EXPECT_EQ(s.slider.leftKnob()->x(), 0);

    // No scale: both knobs at 0 with minValue.
    s.slider.setMinValue(2000);
    // With equal bounds the span is 0, and a share of it would be a division by zero.
    s.slider.setMaxValue(2000);
    s.slider.setFirstValue(2000);
    s.slider.setSecondValue(2010);
    EXPECT_EQ(s.slider.firstValue(), 2000);
    EXPECT_EQ(s.slider.secondValue(), 2000);
    EXPECT_EQ(s.slider.leftKnob()->x(), 0);
    EXPECT_EQ(s.slider.rightKnob()->x(), 0);

    // No track: a slider as wide as it is high.
    Slider narrow;
    // lineMaxWidh is 30 less than the width at this height (200 gives 170, 300 gives 270), so a
    // width of 20 leaves nothing to divide by.
    narrow.slider.resize(20, 20);
    EXPECT_EQ(narrow.slider.valueAt(5), 1900);
    narrow.drag(5, {15});
    EXPECT_FALSE(std::isnan(narrow.slider.firstValue()));
    EXPECT_FALSE(std::isnan(narrow.slider.secondValue()));
    narrow.slider.setFirstValue(1950);
    EXPECT_EQ(narrow.slider.leftKnob()->x(), 0);
}

TEST(DoubleSlider, valuesOutsideTheRangeLeaveTheKnobsOnTheTrack)
{
    constexpr int smallest = std::numeric_limits<int>::min();
    constexpr int largest = std::numeric_limits<int>::max();
    // As a double this literal rounds to 2^63, one past the largest signed 64-bit integer, so it
    // cannot be converted back to that type.
    constexpr double year64 = 9223372036854775807.0; // the largest 64-bit year, as the sheet hands it on
    struct Row {
        const char* name;
        double minValue;
        double maxValue;
        int first;
        int second;
        double firstExpected;
        double secondExpected;
    };
    // Values are held between the smaller and the larger bound, whichever setter gave them: in the
    // reversed range 1800 becomes 1900 and 2100 becomes 2020.
    const Row rows[] = {
        {"years within the range", 1900, 2020, 1960, 2010, 1960, 2010},
        {"years 3000 and 99999", 1900, 2020, 3000, 99999, 2020, 2020},
        {"years 0 and -5", 1900, 2020, 0, -5, 1900, 1900},
        {"the outermost ints", 1900, 2020, smallest, largest, 1900, 2020},
        {"a reversed range", 2020, 1900, 1800, 2100, 1900, 2020},
        {"bounds at the ends of 64 bits", -year64, year64, smallest, largest, smallest, largest},
        {"an upper bound at the end of 64 bits", 1900, year64, 1990, largest, 1990, largest},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Slider s;
        s.slider.resize(262, 20);
        s.slider.setMinValue(row.minValue);
        s.slider.setMaxValue(row.maxValue);
        s.slider.setFirstValue(row.first);
        s.slider.setSecondValue(row.second);
        EXPECT_EQ(s.slider.firstValue(), row.firstExpected);
        EXPECT_EQ(s.slider.secondValue(), row.secondExpected);
        for (const QXCustomKnob* knob : {s.slider.leftKnob(), s.slider.rightKnob()}) {
            EXPECT_GE(knob->x(), 0);
            EXPECT_LE(knob->x() + knob->width(), s.slider.width());
        }
    }
}

TEST(DoubleSlider, untilTheFirstPressANewSizePlacesTheKnobsAgain)
{
    // Values given while the slider still has Qt's initial size.
    DoubleSlider slider;
    slider.setFirstValue(1960);
    slider.setSecondValue(2010);
    slider.resize(200, 20);
    slider.show();
    EXPECT_EQ(slider.leftKnob()->x(), 85);
    EXPECT_EQ(slider.rightKnob()->x(), 156);

    DoubleSlider untouched;
    // No value is set here, so the knobs keep their starting places through both sizes, the right
    // one at 200 - 20 = 180.
    untouched.setMinValue(1950);
    untouched.resize(300, 20);
    untouched.show();
    untouched.resize(200, 20);
    EXPECT_EQ(untouched.leftKnob()->x(), 0);
    EXPECT_EQ(untouched.rightKnob()->x(), 180);

    // After a drag the knobs stay where the user left them.
    test::mouse(&untouched, QEvent::MouseButtonPress, QPoint(190, 10));
    test::mouse(&untouched, QEvent::MouseButtonRelease, QPoint(190, 10));
    // The press and release without a move already count as the user's choice: the track grows to
    // 270 while the right knob stays at 180.
    untouched.resize(300, 20);
    EXPECT_EQ(untouched.rightKnob()->x(), 180);
    EXPECT_EQ(untouched.lineMaxWidh(), 270);
}

TEST(DoubleSlider, drawsTheTrackTheSelectionAndTheKnobs)
{
    Slider s;
    // 1940 puts the left knob at rint(56.67) = 57 and 2000 the right one at 142. So x = 100 lies
    // between the knobs, and x = 170 lies past the right one, which ends at 162.
    s.slider.setFirstValue(1940);
    s.slider.setSecondValue(2000);
    const QImage image = test::painted(s.slider);
    // The picture is for looking at; the result of save is not checked, so a failed write does not
    // fail the test.
    image.save(QDir(test::testArtifactsFolder("windows")).filePath("DoubleSlider.png"));

    // The chosen span's own blue (0.231, 0.6, 0.988) between the knobs, track colour outside
    // them, white knob faces.
    EXPECT_TRUE(test::colorNear(test::pixel(image, 100, 10), QColor(59, 153, 252), 3));
    EXPECT_TRUE(test::colorNear(test::pixel(image, 170, 10), style::rangeSlider::standard().line, 3));
    EXPECT_TRUE(test::colorNear(test::pixel(image, s.slider.leftKnob()->x() + 10, 10), Qt::white));
    EXPECT_EQ(test::pixel(image, 100, 2).alpha(), 0) << "nothing above the track";
}
