/*
 * Checks the window arithmetic on plain numbers, with no real window or screen involved:
 * rectangles, points and optional screens go in, and frames, origins or yes-or-no answers come
 * out. Apart from dragging, a test pushes a table of cases through one function, with a trace that
 * names the failing row. The drag tests differ in that they pass one WindowDragState through
 * successive dragFrame calls, so there the order of events decides the result.
 */
#include "LumivastStreamingAppKit/platform/WindowGeometry.h"

#include <gtest/gtest.h>

using namespace lumivast::platform;

namespace {

// Both sides of a comparison go through the same toString, so rectangles are equal here when their
// printed forms are, and a failure shows readable coordinates.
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
    // The new y is primaryHeight - y - height, so the third row gives 900 - 1000 - 200 = -300.
    // Applying the same formula to the result leads back to the start, which is why the loop
    // checks both directions.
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
    // A point has no height to subtract, so y becomes 900 - 0 and x stays.
    EXPECT_EQ(flippedPoint({5, 0}, 900), (Point{5, 900}));
}

TEST(WindowGeometry, containingScreenIsTheFirstThatHoldsTheWholeFrame)
{
    // The third screen repeats the first, so an answer of 0 shows that the lowest matching index
    // wins.
    const QList<Rect> screens{{0, 0, 1440, 900}, {1440, 0, 1920, 1080}, {0, 0, 1440, 900}};
    struct Case {
        const char* name;
        Rect window;
        std::optional<qsizetype> screen;
    };
    // Touching the screen's edges still counts as inside, but crossing one does not: 1040 + 800 =
    // 1840 passes the first screen's right edge at 1440, and 500 + 600 = 1100 passes its top at
    // 900.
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
    // Width and height are judged separately: in {0.5, 1} the width is 0.5 * 1440 = 720, while the
    // full height of 877 is cut to 800. The cap is 1200 by 800 and applies to points and fractions
    // alike.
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
        // Fractions such as 0.8 * 877 are not exact in binary, so the sizes are compared with a
        // tolerance for rounding.
        EXPECT_DOUBLE_EQ(size.width, c.expected.width);
        EXPECT_DOUBLE_EQ(size.height, c.expected.height);
    }
    // A screen smaller than the cap gives its own full size.
    EXPECT_EQ(sizeRelativeToScreen(1, 1, {0, 0, 1000, 700}), (Size{1000, 700}));
    // Half the spare room goes on either side: 100 + (1000 - 400) / 2 = 400 and 50 + (700 - 300) /
    // 2 = 250.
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
    // x centres the window on the reference: 100 + (500 - 300) / 2 = 200, or 50 when the reference
    // is just 200 wide. A gap of 10 is kept vertically: below gives 500 - 100 - 10 = 390, above
    // gives 540 + 10 = 550. A parent whose top is higher, at 300 + 600 = 900, takes over and gives
    // 910.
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
    // The window would start at the reference's y - 100 - 10, which has to lie strictly above the
    // screen's bottom: 410 - 110 = 300 fails against a bottom of 300, while 120 - 110 = 10 passes
    // against 0. The parent's bottom must also be higher than the reference's, so a missing parent
    // means no.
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

TEST(WindowGeometry, aChildBesideAViewIsPlacedByTheViewAndItsWindow)
{
    // x = 40 + 100 / 2 + 800 - 200; y = 300 + 600 - 150 - 48
    EXPECT_EQ(originBesideView({200, 150}, {40, 300, 100, 30}, {0, 0, 800, 600}), (Point{690, 702}));
}

TEST(WindowGeometry, aDragFollowsThePointerFromWhereItBegan)
{
    const Rect visible{0, 0, 1440, 877};
    WindowDragState state;
    Rect frame{100, 200, 800, 600};

    // The first event records where the pointer took hold and leaves the origin as it was.
    DragStep step = dragFrame(state, frame, {50, 40}, visible);
    EXPECT_TRUE(state.isDragging);
    EXPECT_EQ(state.initialLocation, (Point{50, 40}));
    EXPECT_FALSE(step.passOn);
    EXPECT_EQ(step.origin, (Point{100, 200}));

    // The new origin is the passed frame's origin plus the pointer's distance from the first
    // location: 100 + 30 and 200 - 10. The test never moves frame itself, so the next step is
    // again measured from (100, 200).
    step = dragFrame(state, frame, {80, 30}, visible);
    EXPECT_EQ(step.origin, (Point{130, 190}));
    EXPECT_EQ(state.initialLocation, (Point{50, 40})) << "the first event's location is kept";

    // Only the top edge is held: y = 200 + (140 - 40) would put the top at 900, above 877.
    step = dragFrame(state, frame, {40, 140}, visible);
    // The highest y allowed is 877 - 600 = 277; x is unaffected by this limit and follows to 100 -
    // 10 = 90.
    EXPECT_EQ(step.origin, (Point{90, 277}));
    // Sideways and downwards the window may leave the screen.
    step = dragFrame(state, {-300, 10, 800, 600}, {20, 20}, visible);
    EXPECT_EQ(step.origin, (Point{-330, -10}));
}

TEST(WindowGeometry, aDragEventOnTheWindowsEdgeEndsTheDragAndGoesOn)
{
    const Rect visible{0, 0, 1440, 877};
    // A coordinate of 0 or less on either axis counts as the edge.
    const Point edges[] = {{0, 10}, {10, 0}, {-5, 10}, {10, -5}};
    for (const Point& location : edges) {
        SCOPED_TRACE(std::to_string(location.x) + ", " + std::to_string(location.y));
        WindowDragState state;
        // This event starts a drag, so that the next one has something to end.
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
    // A drag is already under way, so the checks below can tell a state left alone from one that
    // was reset or begun again.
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
    // The largest origin that fits is 1440 - 800 = 640 across and 877 - 600 = 277 up; the smallest
    // is the visible frame's own corner, (0, 23). When the frame is too large to meet both limits,
    // the right and top edges win: 1440 - 2000 = -560 and 877 - 1000 = -123.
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
