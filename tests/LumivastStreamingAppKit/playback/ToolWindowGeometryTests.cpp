#include "LumivastStreamingAppKit/playback/ToolWindowGeometry.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Rect;

namespace {

const Rect visible{0, 40, 1920, 1000};

TEST(ToolWindowGeometry, placesTheToolWindowUnderOrOverItsParent)
{
    struct Case {
        const char* name;
        Rect parent;
        platform::Size fitting;
        std::optional<Rect> visibleFrame;
        ToolWindowPlacement expected;
    };
    const Case cases[] = {
        // Wider content off the left edge extends to the left, 10 under the parent.
        {"wide content, room below", {300, 240, 600, 400}, {800, 80}, visible, {{100, 150, 800, 80}, WindowPosition::below}},
        // Touching the visible frame's left edge, it extends to the right instead.
        {"wide content at the left edge", {0, 240, 600, 400}, {800, 80}, visible, {{0, 150, 800, 80}, WindowPosition::below}},
        {"parent wider than the content", {300, 240, 600, 400}, {400, 80}, visible, {{300, 150, 600, 80}, WindowPosition::below}},
        // 80 + 20 above the visible bottom is not enough: 10 over the parent's top.
        {"no room below", {300, 140, 600, 400}, {400, 80}, visible, {{300, 550, 600, 80}, WindowPosition::above}},
        {"just room below", {300, 140.5, 600, 400}, {400, 80}, visible, {{300, 50.5, 600, 80}, WindowPosition::below}},
        {"no screen", {300, 240, 600, 400}, {800, 80}, std::nullopt, {{300, 650, 800, 80}, WindowPosition::above}},
        // Just room above: its top on the visible frame's top.
        {"just room above", {300, 140, 600, 810}, {400, 80}, visible, {{300, 960, 600, 80}, WindowPosition::above}},
        // No room on either side: over the parent's lower edge, on the screen.
        {"parent filling the screen", visible, {400, 44}, visible, {{0, 50, 1920, 44}, WindowPosition::below}},
        {"parent beyond every edge", {-500, -500, 3000, 3000}, {400, 44}, visible, {{0, 50, 3000, 44}, WindowPosition::below}},
        {"parent up to the top", {1500, 140, 600, 900}, {800, 80}, visible, {{1120, 150, 800, 80}, WindowPosition::below}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(toolWindowFrame(c.parent, c.fitting, c.visibleFrame), c.expected);
    }
}

TEST(ToolWindowGeometry, centresAnAccessoryOnItsAnchor)
{
    struct Case {
        const char* name;
        Rect anchor;
        Rect rootStack;
        Rect tool;
        platform::Size accessory;
        WindowPosition position;
        std::optional<Rect> visibleFrame;
        platform::Point expected;
    };
    const Rect tool{100, 150, 800, 80};
    const Case cases[] = {
        {"under the anchor", {300, 160, 40, 30}, {100, 150, 800, 80}, tool, {60, 100}, WindowPosition::below, visible, {290, 56}},
        // 100 points free under a tool window below its parent, for an accessory 120 high.
        {"no room under it", {300, 160, 40, 30}, {100, 150, 800, 80}, {100, 140, 800, 80}, {60, 120},
         WindowPosition::below, visible, {290, 194}},
        {"tool window above its parent", {300, 160, 40, 30}, {100, 150, 800, 80}, tool, {60, 100}, WindowPosition::above,
         visible, {290, 194}},
        // A narrower row of controls shifts it by the row's offset in the tool window.
        {"narrow row", {300, 160, 40, 30}, {250, 150, 500, 80}, tool, {60, 100}, WindowPosition::below, visible, {440, 56}},
        {"no screen", {300, 160, 40, 30}, {100, 150, 800, 80}, tool, {60, 100}, WindowPosition::below, std::nullopt, {290, 194}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessoryWindowOrigin(c.anchor, c.rootStack, c.tool, c.accessory, c.position, c.visibleFrame), c.expected);
    }
}

TEST(ToolWindowGeometry, graceFramesCountTheirLeftAndBottomEdgesOnly)
{
    const Rect frame = grownFrame({100, 100, 200, 100}, 10, 10);
    EXPECT_EQ(frame, (Rect{90, 90, 220, 120}));
    EXPECT_TRUE(frameContainsPoint(frame, {90, 90}));
    EXPECT_TRUE(frameContainsPoint(frame, {309.5, 209.5}));
    EXPECT_FALSE(frameContainsPoint(frame, {310, 150}));
    EXPECT_FALSE(frameContainsPoint(frame, {150, 210}));
    EXPECT_FALSE(frameContainsPoint(frame, {89.9, 150}));
}

} // namespace
