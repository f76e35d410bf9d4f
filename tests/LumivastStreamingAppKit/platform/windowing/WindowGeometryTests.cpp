/*
 * Checks the window placement arithmetic with plain numbers, so no window is opened. Frames are
 * mostly y-up: a rect's y is its bottom edge and y + height its top, and flippedFrame converts to
 * and from y-down coordinates. Most tests run a table of named cases through one function. Two
 * functions work as a pair, nearestFrameIndex choosing the screen that frameMovedOnto then moves a
 * frame onto, and dragFrame carries its state from one event to the next.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumivast::platform;

namespace {

// Frames are compared as text, so a failure prints both of them readably.
std::string text(const Rect& rect)
{
    return rect.toString().toStdString();
}

} // namespace

TEST(WindowGeometry, flippingMirrorsAboutThePrimaryScreenAndIsItsOwnInverse)
{
    struct Case {
        Rect yUp;
        double primaryHeight;
        Rect qt;
    };
    // The new y is primaryHeight - y - height: 900 - 0 - 50 = 850, and the same sum on 850 gives 0
    // again. For the screen above, 900 - 1000 - 200 = -300.
    const Case cases[] = {
        {{0, 0, 100, 50}, 900, {0, 850, 100, 50}},       // bottom-left corner of the primary screen
        {{10, 850, 100, 50}, 900, {10, 0, 100, 50}},     // touching its top edge
        {{-1440, 1000, 300, 200}, 900, {-1440, -300, 300, 200}}, // a screen above and left of it
        {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(text(c.yUp));
        EXPECT_EQ(text(flippedFrame(c.yUp, c.primaryHeight)), text(c.qt));
        EXPECT_EQ(text(flippedFrame(c.qt, c.primaryHeight)), text(c.yUp));
    }
    // A point has no height to subtract, so y = 0 becomes 900.
    EXPECT_EQ(flippedPoint({5, 0}, 900), (Point{5, 900}));
}

TEST(WindowGeometry, containingScreenIsTheFirstThatHoldsTheWholeFrame)
{
    const QList<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {0, 0, 1440, 900}};
    struct Case {
        const char* name;
        Rect window;
        std::optional<qsizetype> screen;
    };
    // A frame that shares its edges with the screen is still inside. One that crosses an edge
    // belongs to no screen, even where another screen continues there: 1040 to 1840 crosses the
    // border at 1440.
    const Case cases[] = {
        {"inside the first", {100, 100, 800, 600}, 0},
        {"exactly the first (the later copy is not asked)", {0, 0, 1440, 900}, 0},
        {"inside the second", {1500, 100, 800, 600}, 1},
        {"half on each", {1040, 100, 800, 600}, std::nullopt},
        {"sticking out at the top", {100, 500, 800, 600}, std::nullopt},
        {"off every screen", {-900, 100, 800, 600}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(containingScreenIndex(c.window, screens), c.screen);
    }
    EXPECT_EQ(containingScreenIndex({0, 0, 1, 1}, {}), std::nullopt);
}

TEST(WindowGeometry, sizeRelativeToTheScreenTakesPointsOrFractionsAndIsCapped)
{
    const Rect visible{0, 23, 1440, 877};
    struct Case {
        double width;
        double height;
        Size expected;
    };
    // Each dimension is judged by itself. Up to 1 it is a fraction of the visible frame, 0.8 x
    // 1440 = 1152 and 0.8 x 877 = 701.6, and the result is then capped at 1200 x 800. So {0.5, 1}
    // gives 720 uncapped and 877 capped to 800.
    const Case cases[] = {
        {0.8, 0.8, {1152, 701.6}},
        {2000, 900, {1200, 800}},
        {1, 1, {1200, 800}},   // 1 is the whole visible frame, then capped
        {0.5, 1, {720, 800}},
        {640, 480, {640, 480}},
        {1.5, 2, {1.5, 2}},    // above 1 is points, however small
        {0, 0, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Size size = sizeRelativeToScreen(c.width, c.height, visible);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width);
        EXPECT_DOUBLE_EQ(size.height, c.expected.height);
    }
    EXPECT_EQ(sizeRelativeToScreen(1, 1, {0, 0, 1000, 700}), (Size{1000, 700}));
    // Half the spare room goes on each side: 100 + (1000 - 400) / 2 = 400 and 50 + (700 - 300) / 2
    // = 250.
    EXPECT_EQ(text(centredFrame({400, 300}, {100, 50, 1000, 700})), text({400, 250, 400, 300}));
}

TEST(WindowGeometry, accessoryWindowOriginIsCentredBelowOrAboveTheReference)
{
    const Rect window{0, 0, 300, 100};
    struct Case {
        const char* name;
        ReferenceWindow reference;
        bool below;
        Point expected;
    };
    // A gap of 10 separates the windows. Below, y = 500 - 100 - 10 = 390; above, y = 540 + 10 =
    // 550, or 900 + 10 = 910 when the parent's top is the higher one. Centring gives x = 100 +
    // (500 - 300) / 2 = 200, and a reference narrower than the window moves x left of it, to 50.
    const Case cases[] = {
        {"below", {{100, 500, 500, 40}, std::nullopt, std::nullopt}, true, {200, 390}},
        {"above, no parent", {{100, 500, 500, 40}, std::nullopt, std::nullopt}, false, {200, 550}},
        {"above the parent that reaches higher",
         {{100, 500, 500, 40}, Rect{0, 300, 900, 600}, Rect{0, 0, 1440, 900}}, false, {200, 910}},
        {"above the reference when the parent lies lower",
         {{100, 500, 500, 40}, Rect{0, 100, 900, 300}, std::nullopt}, false, {200, 550}},
        {"wider than the reference", {{100, 500, 200, 40}, std::nullopt, std::nullopt}, true, {50, 390}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(originRelativeTo(window, c.reference, c.below), c.expected);
    }
}

TEST(WindowGeometry, aWindowFitsBelowOnlyAboveTheParentScreensBottomAndUnderTheParent)
{
    const Rect window{0, 0, 300, 100};
    struct Case {
        const char* name;
        ReferenceWindow reference;
        bool fits;
    };
    // The placed window must end up strictly above the screen's bottom: from a reference at 410 it
    // would land at 410 - 100 - 10 = 300, right on the bottom at 300, and is refused. At 120 it
    // lands at 10, above 0, and fits. The parent's bottom must also lie higher than the
    // reference's, and without a parent the answer is no.
    const Case cases[] = {
        {"room below, parent bottom above the reference's",
         {{100, 500, 500, 40}, Rect{0, 520, 900, 300}, Rect{0, 0, 1440, 900}}, true},
        {"exactly 10 points short of the screen bottom",
         {{100, 410, 500, 40}, Rect{0, 520, 900, 300}, Rect{0, 300, 1440, 900}}, false},
        {"parent on no single screen counts the bottom as 0",
         {{100, 120, 500, 40}, Rect{0, 130, 900, 300}, std::nullopt}, true},
        {"parent bottom below the reference's", {{100, 500, 500, 40}, Rect{0, 400, 900, 300}, std::nullopt}, false},
        {"no parent", {{100, 500, 500, 40}, std::nullopt, std::nullopt}, false},
        {"no parent, reference below the origin", {{100, -50, 500, 40}, std::nullopt, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canBePlacedBelow(window, c.reference), c.fits);
    }
}

TEST(WindowGeometry, aChildHangsCentredBelowAViewAndStaysWithinItsWindowsSides)
{
    struct Case {
        const char* name;
        Rect view;
        Point expected;
    };
    // A 200 x 150 child in an 800 x 600 window at (100, 100); y grows upwards: the child's top
    // edge (y + 150) lies 6 below the view's bottom edge.
    const Case cases[] = {
        {"in the middle", {400, 600, 100, 30}, {350, 444}},
        {"near the left edge", {110, 600, 40, 30}, {100, 444}},
        {"near the right edge", {860, 600, 32, 30}, {700, 444}},
        {"a view wider than the child", {200, 500, 400, 30}, {300, 344}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The child is centred on the view, then held between x = 100 and 900 - 200 = 700. Near
        // the left edge centring gives 110 + 20 - 100 = 30, which becomes 100; near the right it
        // gives 776, which becomes 700. Vertically, 600 - 6 - 150 = 444.
        EXPECT_EQ(originBesideView({200, 150}, c.view, {100, 100, 800, 600}), c.expected);
    }
}

TEST(WindowGeometry, aDragFollowsThePointerFromWhereItBegan)
{
    const Rect visible{0, 0, 1440, 877};
    WindowDragState state;
    Rect frame{100, 200, 800, 600};

    // The first event records where the pointer went down and leaves the window where it is.
    DragStep step = dragFrame(state, frame, {50, 40}, visible);
    EXPECT_TRUE(state.isDragging);
    EXPECT_EQ(state.initialLocation, (Point{50, 40}));
    EXPECT_FALSE(step.passOn);
    EXPECT_EQ(step.origin, (Point{100, 200}));

    // The origin moves by the pointer's distance from the recorded location: 100 + (80 - 50) = 130
    // and 200 + (30 - 40) = 190.
    step = dragFrame(state, frame, {80, 30}, visible);
    EXPECT_EQ(step.origin, (Point{130, 190}));
    EXPECT_EQ(state.initialLocation, (Point{50, 40})) << "the first event's location is kept";

    // Only the top edge is held: y = 200 + (140 - 40) would put the top at 900, above 877.
    step = dragFrame(state, frame, {40, 140}, visible);
    // Held at the top, y is 877 - 600 = 277, while x still follows the pointer: 100 + (40 - 50) =
    // 90.
    EXPECT_EQ(step.origin, (Point{90, 277}));
    // Sideways and downwards the window may leave the screen.
    step = dragFrame(state, {-300, 10, 800, 600}, {20, 20}, visible);
    EXPECT_EQ(step.origin, (Point{-330, -10}));
}

TEST(WindowGeometry, aDragEventOnTheWindowsEdgeEndsTheDragAndGoesOn)
{
    const Rect visible{0, 0, 1440, 877};
    // Zero already counts as the edge, and one coordinate at or below it is enough.
    const Point edges[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -5}};
    for (const Point& location : edges) {
        SCOPED_TRACE(std::to_string(location.x) + ", " + std::to_string(location.y));
        WindowDragState state;
        // Starts a drag first, so that there is state for the edge event to clear.
        dragFrame(state, {100, 200, 800, 600}, {50, 40}, visible);
        const DragStep step = dragFrame(state, {100, 200, 800, 600}, location, visible);
        EXPECT_TRUE(step.passOn);
        EXPECT_FALSE(step.origin) << "the window does not move";
        EXPECT_FALSE(state.isDragging);
        EXPECT_FALSE(state.initialLocation) << "the next drag starts afresh";
    }
}

TEST(WindowGeometry, withoutAMainScreenADragEventIsSwallowed)
{
    WindowDragState state;
    // Set up as if in the middle of a drag, to show that the event leaves the state alone as well
    // as the window.
    state.isDragging = true;
    state.initialLocation = Point{5, 5};
    const DragStep step = dragFrame(state, {100, 200, 800, 600}, {50, 40}, std::nullopt);
    EXPECT_FALSE(step.passOn);
    EXPECT_FALSE(step.origin);
    EXPECT_TRUE(state.isDragging);
    EXPECT_EQ(state.initialLocation, (Point{5, 5}));
}

TEST(WindowGeometry, constrainingKeepsTheFrameInTheVisibleFrame)
{
    const Rect visible{0, 23, 1440, 854}; // maxX 1440, maxY 877
    struct Case {
        const char* name;
        Rect frame;
        Rect expected;
    };
    // When a frame is too large for both sides to fit, the right and top edges win: x = 1440 -
    // 2000 = -560 and y = 877 - 1000 = -123. With a smaller frame the same edges give 1440 - 800 =
    // 640 and 877 - 600 = 277.
    const Case cases[] = {
        {"inside stays", {100, 100, 800, 600}, {100, 100, 800, 600}},
        {"50 points past the left edge moves right by 50", {-50, 100, 800, 600}, {0, 100, 800, 600}},
        {"past the right edge", {1000, 100, 800, 600}, {640, 100, 800, 600}},
        {"below the bottom", {100, -300, 800, 600}, {100, 23, 800, 600}},
        {"past the top", {100, 500, 800, 600}, {100, 277, 800, 600}},
        {"larger than the visible frame aligns right and top", {-100, -100, 2000, 1000}, {-560, -123, 2000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(constrainedFrame(c.frame, visible)), text(c.expected));
    }
}

TEST(WindowGeometry, aStoredFrameIsRestoredOnlyWhenUsableShrunkToAndMovedOntoTheScreenItOverlapsMost)
{
    // A 1440 x 900 primary screen with a panel at the bottom, and a 1920 x 1080 screen on its
    // right, its bottom 100 points higher.
    const Rect primary{0, 23, 1440, 877};
    const Rect right{1440, 100, 1920, 1080};
    const QList<Rect> screens{primary, right};
    const Size minimum{400, 300};
    // Comparisons with NaN are false, so a check written as "too small" or "too far" would not
    // catch it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Rect stored;
        std::optional<Rect> expected;
    };
    // The screen is chosen by overlapping area, not by where the origin lies. The frame at 1300
    // has 140 points of its width on the primary and 660 on the right screen. The one 6e9 wide
    // covers 1440 x 500 = 720000 of the primary but 1920 x 450 = 864000 of the right one. Touching
    // an edge or a corner is an overlap of zero, which restores nothing.
    const Case cases[] = {
        {"inside stays to the point", {100.5, 200, 800, 600}, Rect{100.5, 200, 800, 600}},
        {"exactly the minimum", {100, 100, 400, 300}, Rect{100, 100, 400, 300}},
        {"partly off the left edge comes onto it", {-300, 200, 800, 600}, Rect{0, 200, 800, 600}},
        {"mostly on the right screen goes there", {1300, 400, 800, 600}, Rect{1440, 400, 800, 600}},
        {"on the right screen above the primary stays", {2000, 880, 800, 300}, Rect{2000, 880, 800, 300}},
        {"larger than every screen takes the one it overlaps most", {0, 0, 1e9, 1e9}, right},
        {"taller than its screen is shrunk and moved up", {100, -500, 800, 5000}, Rect{100, 23, 800, 877}},
        {"beyond int on both sides lands on the wider screen", {-3e9, 50, 6e9, 500}, Rect{1440, 100, 1920, 500}},
        {"off every screen", {5000, 5000, 800, 600}, std::nullopt},
        {"off by a corner that touches only", {-800, -577, 800, 600}, std::nullopt},
        {"under the panel only", {100, -300, 800, 323}, std::nullopt},
        {"beyond int far away", {3e9, 3e9, 800, 600}, std::nullopt},
        {"not a number", {nan, 100, 800, 600}, std::nullopt},
        {"infinite size", {0, 0, infinity, 600}, std::nullopt},
        {"no size", {100, 100, 0, 0}, std::nullopt},
        {"negative size", {900, 700, -800, -600}, std::nullopt},
        {"narrower than the minimum", {100, 100, 399, 600}, std::nullopt},
        {"lower than the minimum", {100, 100, 800, 299.5}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Rect> restored = restorableFrame(c.stored, minimum, screens);
        EXPECT_EQ(restored ? text(*restored) : "none", c.expected ? text(*c.expected) : "none");
    }

    // A screen smaller than the minimum keeps the minimum, on its top-right corner.
    EXPECT_EQ(restorableFrame({0, 0, 800, 600}, minimum, {Rect{0, 0, 320, 240}}), (Rect{-80, -60, 400, 300}));
    // Without any minimum, a point is the least a window can be.
    EXPECT_FALSE(restorableFrame({10, 10, 0.5, 0.5}, {}, screens));
    // Exactly one point is still accepted, where half a point was not.
    EXPECT_EQ(restorableFrame({10, 30, 1, 1}, {}, screens), (Rect{10, 30, 1, 1}));
    // With no screens there is nothing to overlap, so even a good frame is refused.
    EXPECT_FALSE(restorableFrame({10, 30, 800, 600}, minimum, {}));
}

TEST(WindowGeometry, aPlacedFrameLiesOnTheVisibleFrameAndClearOfItsAnchor)
{
    // A 1440 x 900 screen with a 28-point panel along its top.
    const Rect visible{0, 0, 1440, 872};
    const Rect button{1000, 100, 30, 24}; // near the bottom
    struct Case {
        const char* name;
        Rect wanted;
        std::optional<Rect> anchor;
        Rect placed;
    };
    // The gap asked for is kept when the frame changes sides: its top at 80 was 20 below the
    // button at 100, so it goes 20 above the button's top, to 124 + 20 = 144. If neither side has
    // room, the larger one is filled: 872 - 124 = 748 above against 100 below, and for the button
    // at 700, 700 below against 148 above.
    const Case cases[] = {
        {"inside, clear of its anchor: as asked", {500, 300, 200, 150}, button, {500, 300, 200, 150}},
        {"past the left edge", {-120, 300, 200, 150}, std::nullopt, {0, 300, 200, 150}},
        {"past the bottom", {500, -40, 200, 150}, std::nullopt, {500, 0, 200, 150}},
        {"past the top-right corner", {1400, 800, 200, 150}, std::nullopt, {1240, 722, 200, 150}},
        // Below its button where the screen ends: over the button instead, as far from it.
        {"no room below the anchor", {920, -100, 200, 180}, button, {920, 144, 200, 180}},
        // Asked over its button but reaching down onto it: clear of it, over it.
        {"asked over the anchor, overlapping it", {1000, 50, 120, 200}, button, {1000, 124, 120, 200}},
        {"no room on either side: the larger, shortened", {900, 0, 200, 860}, button, {900, 124, 200, 748}},
        {"no room on either side, more below", {900, 500, 200, 860}, Rect{1000, 700, 30, 24}, {900, 0, 200, 700}},
        {"taller than the visible frame: cut to it, from the top", {200, 100, 594, 900}, std::nullopt, {200, 0, 594, 872}},
        {"wider than the visible frame", {-50, 100, 1600, 200}, std::nullopt, {0, 100, 1440, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(placedFrame(c.wanted, visible, c.anchor)), text(c.placed));
    }
}

TEST(WindowGeometry, aNewWindowOpensRightOfAndBelowTheWindowsWhoseCornerItWouldShare)
{
    const Rect visible{0, 0, 1440, 872};
    const Rect stored{200, 272, 800, 500}; // top-left corner at (200, 772), y-up
    const Rect lowRight{640, 0, 800, 500};
    struct Case {
        const char* name;
        Rect asked;
        QList<Rect> open;
        Rect placed;
    };
    // One step is 24 points right and 24 down, so {200, 272} becomes {224, 248}. Top-left corners
    // less than a step apart count as shared, whatever the sizes: a top at 751 is 21 from 772 and
    // counts, one at 796 is 24 away and does not. The step repeats while the new corner is taken
    // too, which gives {248, 224} with two windows open. At the lower right, 640 + 24 + 800 = 1464
    // would pass 1440, so the window goes to x = 0 and y = 872 - 500 = 372.
    const Case cases[] = {
        {"no other window", stored, {}, stored},
        {"another window elsewhere", stored, {{600, 100, 800, 500}}, stored},
        {"on the window it was opened from", stored, {stored}, {224, 248, 800, 500}},
        {"a few points off it still counts", stored, {{205, 270, 700, 502}}, {224, 248, 800, 500}},
        // Put there, then moved down by its title bar by the window manager.
        {"a title bar's height below it still counts", stored, {{200, 251, 800, 500}}, {224, 248, 800, 500}},
        {"a whole step off it is free", stored, {{176, 296, 800, 500}}, stored},
        {"two open, at the stored frame and one step on", stored, {stored, {224, 248, 800, 500}}, {248, 224, 800, 500}},
        // A step on would reach past the right and bottom edges: at the top-left corner instead.
        {"at the bottom-right corner", lowRight, {lowRight}, {0, 372, 800, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(cascadedFrame(c.asked, c.open, visible)), text(c.placed));
    }
}

TEST(WindowGeometry, aStoredFrameOffTheScreenComesInAtTheNearestEdgeWithItsOwnSize)
{
    const QList<Rect> screens{{0, 0, 1440, 872}, {1440, 0, 1920, 1080}};
    struct Case {
        const char* name;
        Rect stored;
        qsizetype screen;
        Rect frame;
    };
    // The last frame lies 128 points above the first screen (1000 - 872) and 140 left of the
    // second (1440 - 1300), so the first is nearer. Being larger than that screen, it is also cut
    // to its size. The far right one ends flush with the second screen: 3360 - 480 = 2880.
    const Case cases[] = {
        {"far left of the first", {-5000, 300, 480, 270}, 0, {0, 300, 480, 270}},
        {"below the first, left of the second", {900, -3000, 480, 270}, 0, {900, 0, 480, 270}},
        {"far right of the second", {9000, 500, 480, 270}, 1, {2880, 500, 480, 270}},
        {"above the first, larger than it", {-300, 1000, 1600, 1000}, 0, {0, 0, 1440, 872}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<qsizetype> nearest = nearestFrameIndex(c.stored, screens);
        // Stops here if no screen was found, since the index is dereferenced next.
        ASSERT_TRUE(nearest);
        EXPECT_EQ(*nearest, c.screen);
        // Unlike restorableFrame, which gives up a frame that overlaps no screen, this brings it
        // in. The 160 x 90 minimum is below every size in the table, so it changes none of them.
        const std::optional<Rect> moved = frameMovedOnto(c.stored, {160, 90}, screens[*nearest]);
        ASSERT_TRUE(moved);
        EXPECT_EQ(text(*moved), text(c.frame));
    }
    // Without screens there is no nearest one.
    EXPECT_FALSE(nearestFrameIndex({0, 0, 10, 10}, {}));
}
