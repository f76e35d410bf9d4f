/*
 * Computes positions for floating bars and their pop-ups as plain functions on y-up rectangles,
 * keeping no state between calls. The frame and side that toolWindowFrame() picks are meant to
 * feed accessoryWindowOrigin(), which opens downwards only from a bar placed below. The last two
 * functions support pointer hit tests.
 */
#include "LumivastStreamingAppKit/playback/ToolWindowGeometry.h"

#include <algorithm>

namespace lumivast {

using platform::maxX;
using platform::maxY;
using platform::minX;
using platform::minY;

ToolWindowPlacement toolWindowFrame(const platform::Rect& parent, const platform::Size& fitting,
                                    const std::optional<platform::Rect>& visibleFrame, double margin)
{
    const bool extendsLeft = fitting.width > parent.width && visibleFrame && minX(parent) > minX(*visibleFrame);
    const double x = extendsLeft ? maxX(parent) - fitting.width : minX(parent);
    const double width = parent.width <= fitting.width ? fitting.width : parent.width;
    // With height 40, margin 10 and a visible bottom of 0, a parent bottom of 61 passes and puts
    // the bar at 11 to 51; 60 fails.
    if (visibleFrame && minY(parent) > fitting.height + 2 * margin + minY(*visibleFrame))
        return {{x, minY(parent) - margin - fitting.height, width, fitting.height}, WindowPosition::below};
    const platform::Rect above{x, maxY(parent) + margin, width, fitting.height};
    // Without a visible frame the bar always ends up here, since the test for below needs one.
    if (!visibleFrame || maxY(above) <= maxY(*visibleFrame))
        return {above, WindowPosition::above};
    // A parent as tall as the screen leaves no room on either side: the bar goes over the
    // parent's lower edge rather than off the screen, where nobody could reach it.
    const platform::Rect& v = *visibleFrame;
    // The outer min is applied last, so the bar's top never passes the visible top.
    const double insideY = std::min(std::max(minY(parent), minY(v)) + margin, maxY(v) - fitting.height);
    // The outer max wins when the bar is wider than the screen, keeping its left edge visible.
    const double insideX = std::max(minX(v), std::min(x, maxX(v) - width));
    return {{insideX, insideY, width, fitting.height}, WindowPosition::below};
}

platform::Point accessoryWindowOrigin(const platform::Rect& anchor, const platform::Rect& rootStack,
                                      const platform::Rect& tool, const platform::Size& accessory,
                                      WindowPosition toolPosition, const std::optional<platform::Rect>& visibleFrame)
{
    double x = minX(anchor) + anchor.width * 0.5 - accessory.width * 0.5;
    if (rootStack.width < tool.width)
        x += minX(rootStack) - minX(tool);
    const bool under = toolPosition == WindowPosition::below && visibleFrame
                       && minY(tool) > accessory.height + minY(*visibleFrame);
    // The origin is the bottom edge, so going below subtracts the accessory's own height as well
    // as the gap.
    const double y = under ? minY(anchor) - accessory.height - 4 : minY(anchor) + anchor.height + 4;
    return {x, y};
}

platform::Rect grownFrame(const platform::Rect& frame, double dx, double dy)
{
    return {frame.x - dx, frame.y - dy, frame.width + 2 * dx, frame.height + 2 * dy};
}

bool frameContainsPoint(const platform::Rect& frame, const platform::Point& point)
{
    // A frame of zero width or height contains no point.
    return point.x >= minX(frame) && point.x < maxX(frame) && point.y >= minY(frame) && point.y < maxY(frame);
}

} // namespace lumivast
