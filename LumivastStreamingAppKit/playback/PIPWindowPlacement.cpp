/*
 * Works out where picture-in-picture windows and their accessory windows go, from the rectangles
 * passed in alone, without touching a window or keeping state. The first window gets its frame
 * from a stored frame or a default size. For a further one, pipVerticalPlacement() names a chain,
 * and placedPIPWindowFrame() tries its steps until one yields a frame. Each step builds a
 * candidate of the reference's size, lets steppedPast() move it beyond occupied frames and then
 * tests it against the screen. Coordinates are y-up, so a rectangle's y is its bottom edge.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowPlacement.h"

#include <algorithm>

namespace lumivast {

using platform::maxX;
using platform::maxY;
using platform::minX;
using platform::minY;
using platform::Rect;

namespace {

// Tells real frames from empty ones: a rectangle with a zero or negative side occupies nothing, so
// it can neither block a candidate nor be blocked.
bool hasArea(const Rect& r)
{
    return r.width > 0 && r.height > 0;
}

// Overlapping with some area; touching edges do not count.
bool intersects(const Rect& a, const Rect& b)
{
    // The area tests are needed because a rectangle of zero width inside another one would pass
    // all four edge comparisons.
    return hasArea(a) && hasArea(b) && a.x < maxX(b) && b.x < maxX(a) && a.y < maxY(b) && b.y < maxY(a);
}

// One pass over the recorded frames: each one the candidate overlaps moves it by `step`.
Rect steppedPast(Rect candidate, const QList<Rect>& recorded, double step)
{
    // With height 100 and padding 12 the step is 112. Against frames recorded at y 0, 112 and 224,
    // a candidate starting at 112 goes to 224, then to 336.
    for (const Rect& frame : recorded) {
        if (intersects(candidate, frame))
            candidate.y += step;
    }
    return candidate;
}

// Starts one slot above the reference, leaving exactly the padding between them, and climbs by the
// same slot height. The screen test comes last, on the position after all steps.
std::optional<Rect> above(const Rect& reference, const Rect& visibleFrame, const QList<Rect>& recorded, double padding)
{
    const double h = reference.height;
    const Rect candidate = steppedPast({reference.x, reference.y + h + padding, reference.width, h}, recorded, h + padding);
    // On a visible frame from y 0 to 900, a reference at y 0 of height 200 with padding 12 gives
    // 212, then 424 and 636 if those are taken. The next, 848, would end at 1048 and is refused.
    if (minY(visibleFrame) + visibleFrame.height > maxY(candidate))
        return candidate;
    return std::nullopt;
}

// Mirrors above() with a negative step. The limit is y 0, and 0 itself still fits: from a
// reference at y 500 of height 200 with padding 12, the slots are 288 and 76, while -136 is
// refused.
std::optional<Rect> below(const Rect& reference, const QList<Rect>& recorded, double padding)
{
    const double h = reference.height;
    const Rect candidate = steppedPast({reference.x, reference.y - padding - h, reference.width, h}, recorded, -(padding + h));
    if (candidate.y >= 0)
        return candidate;
    return std::nullopt;
}

enum class Column { rising, sinking };

// Walks away from the reference one column at a time and, within each, moves up or down past
// occupied frames. The first column whose candidate fits wins, so nearer columns are preferred.
std::optional<Rect> beside(const Rect& reference, const Rect& visibleFrame, const QList<Rect>& recorded, double padding,
                           Column direction)
{
    const double w = reference.width;
    const double h = reference.height;
    // Without width the columns would never leave the screen.
    if (w <= 0)
        return std::nullopt;
    // A reference at x 0 of width 320 on a screen starting at 0 has no room on its left (0 >=
    // -320), so the columns go right. With padding 12 they begin at 332, 664, 996 and so on.
    const bool toTheRight = minX(visibleFrame) >= reference.x - w;
    const double columnStep = toTheRight ? w + padding : -(w + padding);
    const double step = direction == Column::rising ? h + padding : -(padding + h);
    for (double x = reference.x + columnStep; x < maxX(visibleFrame) && x + w > minX(visibleFrame); x += columnStep) {
        // Each column starts again at the reference's y, whatever height the previous column's
        // candidate had reached.
        const Rect candidate = steppedPast({x, reference.y, w, h}, recorded, step);
        const bool fits = direction == Column::rising ? visibleFrame.height > maxY(candidate) : candidate.y >= 0;
        if (fits)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

// Prefers the stored frame and falls back to the default when there is none or frameMovedOnto()
// gives no result.
Rect firstPIPWindowFrame(const platform::Size& windowSize, const std::optional<Rect>& storedFrame, const Rect& visibleFrame,
                         const platform::Size& minimumSize, bool restoresStoredSize)
{
    const Rect& v = visibleFrame;
    // On a 1440 by 900 visible frame the caps are 360 and 225. A 640 by 360 window becomes 360 by
    // 225, while one of 300 by 200 keeps its size. The sides are capped separately, so the aspect
    // ratio can change.
    const platform::Size defaultSize{std::min(windowSize.width, 0.25 * v.width), std::min(windowSize.height, 0.25 * v.height)};
    if (storedFrame) {
        Rect stored = *storedFrame;
        // The size is replaced before the frame is moved, so that the move works with the size the
        // window will really get.
        if (!restoresStoredSize) {
            stored.width = defaultSize.width;
            stored.height = defaultSize.height;
        }
        if (const std::optional<Rect> restored = platform::frameMovedOnto(stored, minimumSize, visibleFrame))
            return *restored;
    }
    // Starting from the origin, each axis moves just far enough to lie inside. A visible frame
    // starting at y 80 lifts the window to 80, and a screen from x -1440 to 0 gives a 360 wide
    // window x -360.
    Rect frame{0, 0, defaultSize.width, defaultSize.height};
    if (frame.x < minX(v))
        frame.x = minX(v);
    else if (maxX(frame) > minX(v) + v.width)
        frame.x = minX(v) + v.width - frame.width;
    if (frame.y < minY(v))
        frame.y = minY(v);
    else if (maxY(frame) > minY(v) + v.height)
        frame.y = minY(v) + v.height - frame.height;
    return frame;
}

// The order of the tests matters: a tall window low on the screen counts as fromBottom even if it
// also reaches the top. With visible height 900, y 0 and padding 12, a window of height 200 is
// fromBottom at y 150, fromTop at y 690 (890 + 12 > 900) and fromMiddle at y 400.
PIPVerticalPlacement pipVerticalPlacement(const Rect& lastFrame, const Rect& visibleFrame, double padding)
{
    const Rect& r = lastFrame;
    if (r.y == 0 || r.y == visibleFrame.y || r.height > r.y)
        return PIPVerticalPlacement::fromBottom;
    if (r.y + r.height == visibleFrame.height || r.y + r.height + padding > visibleFrame.height)
        return PIPVerticalPlacement::fromTop;
    return PIPVerticalPlacement::fromMiddle;
}

// Returns the first frame found and records nothing. The result depends on the order of
// `recorded`, so the caller should pass the frames in the order it keeps them.
std::optional<Rect> placedPIPWindowFrame(PIPVerticalPlacement placement, const Rect& lastFrame, const Rect& visibleFrame,
                                         const QList<Rect>& recorded, double padding)
{
    switch (placement) {
    case PIPVerticalPlacement::fromBottom:
        if (auto frame = above(lastFrame, visibleFrame, recorded, padding))
            return frame;
        return beside(lastFrame, visibleFrame, recorded, padding, Column::rising);
    case PIPVerticalPlacement::fromTop:
        if (auto frame = below(lastFrame, recorded, padding))
            return frame;
        return beside(lastFrame, visibleFrame, recorded, padding, Column::sinking);
    case PIPVerticalPlacement::fromMiddle: {
        if (auto frame = below(lastFrame, recorded, padding))
            return frame;
        if (auto frame = above(lastFrame, visibleFrame, recorded, padding))
            return frame;
        // Both directions in the reference's own column have failed here, so the columns beside it
        // are searched from the bottom of the visible frame instead of from the reference's
        // height.
        const Rect fromTheBottom{lastFrame.x, minY(visibleFrame), lastFrame.width, lastFrame.height};
        return beside(fromTheBottom, visibleFrame, recorded, padding, Column::rising);
    }
    }
    return std::nullopt;
}

// The point returned is the window's bottom-left corner, so the right and top corners subtract its
// size. For a 320 by 180 window on a 1440 by 875 frame at (0, 25), topRight is (1120, 720).
platform::Point pipCornerOrigin(PIPDefaultPosition position, const platform::Size& size, const Rect& visibleFrame)
{
    const double left = minX(visibleFrame);
    const double right = maxX(visibleFrame) - size.width;
    const double bottom = minY(visibleFrame);
    const double top = maxY(visibleFrame) - size.height;
    switch (position) {
    case PIPDefaultPosition::topLeft:
        return {left, top};
    case PIPDefaultPosition::topRight:
        return {right, top};
    case PIPDefaultPosition::bottomLeft:
        return {left, bottom};
    case PIPDefaultPosition::bottomRight:
        return {right, bottom};
    }
    return {left, bottom};
}

// No value means that no suitable place was found and the accessory should stay where it is; the
// tool window's usual placement is returned as a point like any other.
std::optional<platform::Point> pipAccessoryWindowOrigin(const platform::Size& accessory, const platform::ReferenceWindow& tool,
                                                        const std::optional<Rect>& parentVisibleFrame,
                                                        const QList<Rect>& recorded, double padding)
{
    constexpr double margin = 10;
    const Rect window{0, 0, accessory.width, accessory.height};
    const bool below = platform::canBePlacedBelow(window, tool);
    const platform::Point placement = platform::originRelativeTo(window, tool, below);
    if (recorded.size() == 1 || !tool.parentFrame || !parentVisibleFrame)
        return placement;
    const Rect& parent = *tool.parentFrame;
    const Rect& visible = *parentVisibleFrame;
    const Rect placed{placement.x, placement.y, accessory.width, accessory.height};
    // Tests the default position against every recorded frame, the parent's own included when it
    // is listed.
    const bool overlapsNone = std::none_of(recorded.cbegin(), recorded.cend(), [&](const Rect& frame) { return intersects(placed, frame); });

    if (below) {
        if (overlapsNone && placement.y > minY(visible))
            return placement;
        if (tool.parentScreenFrame && maxY(parent) + margin + accessory.height < maxY(*tool.parentScreenFrame))
            return platform::Point{parent.x + parent.width / 2 - accessory.width / 2, maxY(parent) + padding};
    } else if (overlapsNone && maxY(visible) > parent.y + accessory.height + margin) {
        return placement;
    }

    // The last resort is beside the parent, left before right. Without a screen frame for the
    // parent neither side can be checked, so there is no result.
    const std::optional<Rect>& screen = tool.parentScreenFrame;
    double x = 0;
    if (screen && minX(*screen) < parent.x - accessory.width - margin)
        x = parent.x - accessory.width - margin;
    else if (screen && maxX(*screen) > maxX(parent) + accessory.width + margin)
        x = maxX(parent) + margin;
    else
        return std::nullopt;
    // Aligns the tops unless that would put the accessory's bottom below the parent's. For a
    // parent at y 300 of height 200, a height of 120 gives y 380, and a height of 260 gives 300
    // instead of 240.
    return platform::Point{x, std::max(maxY(parent) - accessory.height, parent.y)};
}

} // namespace lumivast
