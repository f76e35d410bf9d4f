/*
 * Checks the geometry behind picture-in-picture placement with plain rectangles, without opening a
 * window. The functions cover a first window's frame, the direction in which to look for a further
 * one, the search along that direction, the corner positions and the place of an accessory panel.
 * Each gets its inputs as arguments and hands back a value, so the tests are mostly tables of
 * named cases. Coordinates start at the bottom left and y grows upwards. The fixed visible frame
 * reaches from y 23 to y 900, which gives most of the expected numbers.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumivast;
using platform::Rect;

namespace {

// Takes an optional so that a search without a result can be compared too, as the word none. A
// plain Rect converts to it by itself.
std::string text(const std::optional<Rect>& rect)
{
    return rect ? rect->toString().toStdString() : "none";
}

// A screen with a menu bar: the visible frame starts 23 points up.
const Rect visible{0, 23, 1440, 877};

} // namespace

TEST(PIPWindowPlacement, theFirstWindowTakesTheStoredFrameOrAQuarterOfTheScreenMovedIntoIt)
{
    struct Case {
        const char* name;
        platform::Size window;
        std::optional<Rect> stored;
        // The expected result. Its origin is the bottom-left corner, so a window at the top of the
        // screen has a y of 900 less its height.
        Rect frame;
    };
    // The default takes at most a quarter of each dimension, 1440 / 4 = 360 and 877 / 4 = 219.25,
    // without keeping the window's proportions. A stored frame that sticks out is moved and not
    // shrunk: at the right edge x becomes 1440 - 480 = 960, at the top y becomes 900 - 270 = 630.
    const Case cases[] = {
        {"no stored frame", {1280, 720}, std::nullopt, {0, 23, 360, 219.25}},
        {"a small window keeps its size", {300, 100}, std::nullopt, {0, 23, 300, 100}},
        {"stored inside", {1280, 720}, Rect{500, 400, 480, 270}, {500, 400, 480, 270}},
        {"stored partly off the right edge", {1280, 720}, Rect{1200, 400, 480, 270}, {960, 400, 480, 270}},
        {"stored above the top", {1280, 720}, Rect{100, 800, 480, 270}, {100, 630, 480, 270}},
        {"stored off the left and bottom", {1280, 720}, Rect{-50, 0, 480, 270}, {0, 23, 480, 270}},
        // A damaged preference reads as the zero rectangle; a window of no size would vanish.
        {"stored without area", {1280, 720}, Rect{}, {0, 23, 360, 219.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(firstPIPWindowFrame(c.window, c.stored, visible)), text(c.frame));
    }
}

TEST(PIPWindowPlacement, aStoredFrameOfNoUseGivesTheDefaultAndOneTooLargeOrOffTheScreenIsBroughtOntoIt)
{
    // The smallest size a stored frame may have. Each dimension counts by itself: 320 by 89 is
    // refused although it is wide enough, while exactly 160 by 90 is kept.
    const platform::Size minimum{160, 90};
    const Rect byDefault{0, 23, 360, 219.25};
    struct Case {
        const char* name;
        Rect stored;
        Rect frame;
    };
    // Two different outcomes: a frame with an unusable size is dropped for the default, but one
    // that is too large or out of sight is repaired. A width of 2000 is cut to 1440, which forces
    // x to 0, while the y of 300 and the height of 270 already fit and stay.
    const Case cases[] = {
        {"larger than the screen", {-100, -100, 5000, 3000}, visible},
        {"wider than the screen, on its right half", {1000, 300, 2000, 270}, {0, 300, 1440, 270}},
        {"one point square", {500, 400, 1, 1}, byDefault},
        {"below the minimum height", {500, 400, 320, 89}, byDefault},
        // Off the screen: in at the nearest edge, with its own size.
        {"off the screen", {-2000, 400, 480, 270}, {0, 400, 480, 270}},
        {"off the screen, below and right", {3000, -900, 480, 270}, {960, 23, 480, 270}},
        {"not finite", {500, 400, std::numeric_limits<double>::infinity(), 270}, byDefault},
        {"the minimum", {500, 400, 160, 90}, {500, 400, 160, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(firstPIPWindowFrame({1280, 720}, c.stored, visible, minimum)), text(c.frame));
    }
}

TEST(PIPWindowPlacement, theVerticalDecisionLooksAtWhereTheReferenceSits)
{
    struct Case {
        Rect reference;
        PIPVerticalPlacement placement;
    };
    // The second row stands on the bottom edge with a height of 20, less than its y of 23, so the
    // edge alone decides it. In the third row the height of 200 exceeds the y of 100. In the fifth
    // the top is at 870, 7 short of the visible frame's height of 877, and still counts as the
    // top.
    const Case cases[] = {
        {{0, 0, 300, 200}, PIPVerticalPlacement::fromBottom},
        {{100, 23, 300, 20}, PIPVerticalPlacement::fromBottom}, // on the visible frame's bottom edge
        {{100, 100, 300, 200}, PIPVerticalPlacement::fromBottom}, // taller than its y
        {{100, 677, 300, 200}, PIPVerticalPlacement::fromTop},
        {{100, 670, 300, 200}, PIPVerticalPlacement::fromTop}, // within the padding of the top
        {{100, 400, 300, 200}, PIPVerticalPlacement::fromMiddle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.reference));
        EXPECT_EQ(pipVerticalPlacement(c.reference, visible), c.placement);
    }
}

TEST(PIPWindowPlacement, eachChainTriesItsStepsInOrderAroundTheRecordedWindows)
{
    struct Case {
        const char* name;
        PIPVerticalPlacement placement;
        Rect reference;
        // The frames already taken, in the order they were recorded. The search walks them in this
        // order, so swapping two entries can change the result.
        QList<Rect> recorded;
        // Empty when no step of the chain finds a place; the caller then has to choose a frame by
        // other means.
        std::optional<Rect> frame;
    };
    const Rect bottom{1000, 23, 400, 225};
    const Rect bottomLeft{100, 23, 400, 225};
    const Rect top{100, 677, 300, 200};
    const Rect middle{100, 400, 300, 200};
    // A step is the reference's size plus 12. From the bottom, y goes 23, 260, 497, and the next,
    // 734, would end at 959, above the screen. The column to the left is at 1000 - 412 = 588 and
    // the one after it at 176. From x 100 the left column would start at -312, so the search turns
    // right to 512. Sinking from the top, y goes 677, 465, 253, 41.
    const Case cases[] = {
        {"above the reference", PIPVerticalPlacement::fromBottom, bottom, {bottom}, Rect{1000, 260, 400, 225}},
        {"above the windows stacked on it", PIPVerticalPlacement::fromBottom, bottom,
         {bottom, {1000, 260, 400, 225}}, Rect{1000, 497, 400, 225}},
        {"no room above: the column to the left", PIPVerticalPlacement::fromBottom, bottom,
         {bottom, {1000, 260, 400, 225}, {1000, 497, 400, 225}}, Rect{588, 23, 400, 225}},
        {"no room above nor on the left: the column to the right", PIPVerticalPlacement::fromBottom, bottomLeft,
         {bottomLeft, {100, 260, 400, 225}, {100, 497, 400, 225}}, Rect{512, 23, 400, 225}},
        {"a full column: the next one", PIPVerticalPlacement::fromBottom, bottom,
         {bottom, {1000, 260, 400, 225}, {1000, 497, 400, 225},
          {588, 23, 400, 225}, {588, 260, 400, 225}, {588, 497, 400, 225}},
         Rect{176, 23, 400, 225}},
        // One pass in list order: the window above is checked before the candidate moves onto it.
        {"an earlier record is not tested again", PIPVerticalPlacement::fromBottom, bottom,
         {bottom, {1000, 497, 400, 225}, {1000, 260, 400, 225}}, Rect{1000, 497, 400, 225}},
        {"below the top reference", PIPVerticalPlacement::fromTop, top, {top}, Rect{100, 465, 300, 200}},
        {"no room below: the column beside, sinking", PIPVerticalPlacement::fromTop, top,
         {top, {100, 465, 300, 200}, {100, 253, 300, 200}, {100, 41, 300, 200}}, Rect{412, 677, 300, 200}},
        {"below the middle reference", PIPVerticalPlacement::fromMiddle, middle, {middle}, Rect{100, 188, 300, 200}},
        {"no room below: above", PIPVerticalPlacement::fromMiddle, middle,
         {middle, {100, 188, 300, 200}}, Rect{100, 612, 300, 200}},
        {"neither: the column beside, from the bottom", PIPVerticalPlacement::fromMiddle, middle,
         {middle, {100, 188, 300, 200}, {100, 612, 300, 200}}, Rect{412, 23, 300, 200}},
        // Its top is already above the height of the visible frame: no column can ever fit.
        {"a rising search that cannot fit ends", PIPVerticalPlacement::fromBottom, {100, 700, 300, 200},
         {{100, 700, 300, 200}}, std::nullopt},
        {"a reference without width finds no column", PIPVerticalPlacement::fromBottom, {100, 700, 0, 200},
         {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result has the reference's size in each row that finds a place, so the size of the
        // new window is not an input.
        EXPECT_EQ(text(placedPIPWindowFrame(c.placement, c.reference, visible, c.recorded)), text(c.frame));
    }
}

TEST(PIPWindowPlacement, aCornerPutsTheWindowFlushIntoThatCornerOfTheVisibleFrame)
{
    struct Case {
        PIPDefaultPosition position;
        platform::Point origin;
    };
    // The right corners have x at 1440 - 480 = 960, the top ones y at 23 + 877 - 270 = 630. The
    // bottom ones start at 23, not at 0, because the visible frame counts and not the whole
    // screen.
    const Case cases[] = {
        {PIPDefaultPosition::bottomRight, {960, 23}},
        {PIPDefaultPosition::bottomLeft, {0, 23}},
        {PIPDefaultPosition::topLeft, {0, 630}},
        {PIPDefaultPosition::topRight, {960, 630}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.position));
        EXPECT_EQ(pipCornerOrigin(c.position, {480, 270}, visible), c.origin);
    }
}

TEST(PIPWindowPlacement, anAccessoryWindowAvoidsTheOtherPictureInPictureWindows)
{
    const Rect screen{0, 0, 1440, 900};
    const platform::Size panel{300, 200};
    // A picture-in-picture window with its tool window 10 below it, or 10 above it.
    const auto below = [&](Rect parent) {
        return platform::ReferenceWindow{{parent.x, parent.y - 50, parent.width, 40}, parent, screen};
    };
    const auto above = [&](Rect parent) {
        return platform::ReferenceWindow{{parent.x, platform::maxY(parent) + 10, parent.width, 40}, parent, screen};
    };
    const Rect middle{500, 400, 400, 225};
    const Rect high{500, 600, 400, 225};
    const Rect highLeft{100, 600, 400, 225};
    const Rect highWide{100, 600, 1200, 225};
    const Rect low{500, 100, 400, 225};
    struct Case {
        const char* name;
        platform::ReferenceWindow tool;
        QList<Rect> others; // besides the parent
        // Empty means that no place was found and the panel stays where it is.
        std::optional<platform::Point> origin;
    };
    // Under the tool window of the middle parent, x is 500 + 200 - 150 = 550 and y is 350 - 10 -
    // 200 = 140; over the parent, y is 625 + 12 = 637. For the high parent that would be 837, too
    // high for a panel of 200, so it goes to the left at 500 - 10 - 300 = 190, with its top level
    // with the parent's. A panel that belongs above its tool window goes straight to the sides
    // when blocked.
    const Case cases[] = {
        {"one window: under the tool window", below(middle), {}, platform::Point{550, 140}},
        {"below, free", below(middle), {{1000, 600, 300, 200}}, platform::Point{550, 140}},
        {"below, blocked: over the parent", below(middle), {{600, 100, 300, 200}}, platform::Point{550, 637}},
        {"below and over blocked: left of the parent", below(high), {{600, 300, 300, 200}}, platform::Point{190, 625}},
        {"no room on the left: right of it", below(highLeft), {{150, 300, 300, 200}}, platform::Point{510, 625}},
        {"no room on either side: where it is", below(highWide), {{550, 300, 300, 200}}, std::nullopt},
        {"above, free", above(low), {{1000, 600, 300, 200}}, platform::Point{550, 385}},
        {"above, blocked: left of the parent", above(low), {{550, 400, 300, 200}}, platform::Point{190, 125}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parent is in the list as well, as a recorded window would be, so the rows also show
        // that its own entry does not get in the way.
        QList<Rect> recorded{*c.tool.parentFrame};
        recorded.append(c.others);
        EXPECT_EQ(pipAccessoryWindowOrigin(panel, c.tool, visible, recorded), c.origin);
    }

    // A tool window of no picture-in-picture window (above it, then: no parent reaches below it),
    // or one whose window is on no screen, places its panel as it would anyway.
    platform::ReferenceWindow orphan = below(middle);
    orphan.parentFrame.reset();
    orphan.parentScreenFrame.reset();
    // These frames cover both places expected below, so the results can only come out this way if
    // the recorded windows are left out of account.
    const QList<Rect> blocking{middle, {0, 0, 1440, 800}};
    // Without a parent the panel goes above the tool window: 350 + 40 + 10 = 400.
    EXPECT_EQ(pipAccessoryWindowOrigin(panel, orphan, visible, blocking), (platform::Point{550, 400}));
    // Without a visible frame the panel keeps its usual place under the tool window, at 140, even
    // though a recorded window covers it.
    EXPECT_EQ(pipAccessoryWindowOrigin(panel, below(middle), std::nullopt, blocking), (platform::Point{550, 140}));
}
