/*
 * Computes window positions by plain arithmetic on the rectangles passed in; only a drag keeps
 * state between calls, in an object the caller holds. The placing functions take y as growing
 * upwards, so a frame's origin is its lower left corner and moving down subtracts. Several of them
 * end in constrainedFrame(), which pushes a frame inside the visible area without resizing it.
 * Restoring a stored frame first picks the screen it overlaps most.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <algorithm>
#include <cmath>

namespace lumivast::platform {

Rect flippedFrame(const Rect& frame, double primaryScreenHeight)
{
    // The origin changes from the bottom edge to the top edge, hence the height in the sum. On a
    // screen 1000 high, a frame at y 100 and 300 high goes to 600, and flipping that gives 100
    // again.
    return {frame.x, primaryScreenHeight - (frame.y + frame.height), frame.width, frame.height};
}

Point flippedPoint(const Point& point, double primaryScreenHeight)
{
    const Rect flipped = flippedFrame({point.x, point.y, 0, 0}, primaryScreenHeight);
    return {flipped.x, flipped.y};
}

bool contains(const Rect& outer, const Rect& inner)
{
    return minX(inner) >= minX(outer) && maxX(inner) <= maxX(outer) && minY(inner) >= minY(outer)
        && maxY(inner) <= maxY(outer);
}

std::optional<qsizetype> containingScreenIndex(const Rect& windowFrame, const QList<Rect>& screenFrames)
{
    // A window reaching across two screens lies wholly in neither and gets no index.
    for (qsizetype i = 0; i < screenFrames.size(); ++i) {
        if (contains(screenFrames[i], windowFrame))
            return i;
    }
    return std::nullopt;
}

Size sizeRelativeToScreen(double width, double height, const Rect& visibleFrame)
{
    // Values up to 1 are shares of the visible frame, larger ones are points: on a frame 1440
    // wide, 0.5 gives 720 and 900 stays 900. The caps come last, so 1 gives 1200 there.
    const double points = width > 1 ? width : visibleFrame.width * width;
    const double heightPoints = height > 1 ? height : visibleFrame.height * height;
    return {std::min(points, 1200.0), std::min(heightPoints, 800.0)};
}

Rect centredFrame(const Size& size, const Rect& visibleFrame)
{
    return {visibleFrame.x + (visibleFrame.width - size.width) / 2,
            visibleFrame.y + (visibleFrame.height - size.height) / 2, size.width, size.height};
}

bool canBePlacedBelow(const Rect& window, const ReferenceWindow& reference)
{
    const double screenBottom =
        reference.parentFrame && reference.parentScreenFrame ? minY(*reference.parentScreenFrame) : 0;
    const double parentBottom = reference.parentFrame ? minY(*reference.parentFrame) : 0;
    // Below needs both room for the window with its gap of 10 and a reference whose bottom is
    // lower than its parent's. With the screen bottom at 0, a reference at 300 and a window 200
    // high, 90 is left; a parent bottom at 400 then allows it.
    return minY(reference.frame) - window.height - 10 > screenBottom && parentBottom > minY(reference.frame);
}

Point originRelativeTo(const Rect& window, const ReferenceWindow& reference, bool below)
{
    const Rect& a = reference.frame;
    const double x = minX(a) + a.width * 0.5 - window.width * 0.5;
    if (below)
        return {x, minY(a) - window.height - 10};
    // Above, the window also clears the parent when that reaches higher than the reference's
    // bottom edge.
    if (reference.parentFrame && maxY(*reference.parentFrame) > minY(a))
        return {x, maxY(*reference.parentFrame) + 10};
    return {x, maxY(a) + 10};
}

Rect channelSelectorFrame(const Rect& mainContentFrame, bool fullScreen, const std::optional<Rect>& room)
{
    constexpr double width = 594;
    const double top = fullScreen ? maxY(mainContentFrame) : maxY(mainContentFrame) - 48;
    double height = channelSelectorHeight;
    // The height is what lies between the top and the room's bottom edge, within the two limits.
    // At the lower limit the frame may reach below the room.
    if (room)
        height = std::clamp(top - minY(*room), minimumChannelSelectorHeight, channelSelectorHeight);
    return {mainContentFrame.x + mainContentFrame.width * 0.5 - width * 0.5, top - height, width, height};
}

Point originBesideView(const Size& child, const Rect& viewOnScreen, const Rect& windowFrame)
{
    // Measured from the view's own place on screen: offsets taken from the window's size alone
    // put the child beyond the window's right edge and above its top, off the screen for a
    // window near the top.
    const double centred = minX(viewOnScreen) + viewOnScreen.width * 0.5 - child.width * 0.5;
    // The left limit is applied last and wins: a child 500 wide on a window from 0 to 400 starts
    // at 0, not at -100.
    const double x = std::max(minX(windowFrame), std::min(centred, maxX(windowFrame) - child.width));
    return {x, minY(viewOnScreen) - childGap - child.height};
}

DragStep dragFrame(WindowDragState& state, const Rect& frame, const Point& location,
                   const std::optional<Rect>& mainScreenVisibleFrame)
{
    if (!mainScreenVisibleFrame)
        return {};
    // A location at or below zero on either axis ends the drag and yields no new origin.
    if (location.x <= 0 || location.y <= 0) {
        state.setDragging(false);
        return {std::nullopt, true};
    }
    state.setDragging(true);
    if (!state.initialLocation)
        state.initialLocation = location;
    const Point& initial = *state.initialLocation;

    // The frame moves by the distance from the first recorded location: from (50, 20) to (60, 25)
    // adds 10 and 5.
    const double x = frame.x + (location.x - initial.x);
    double y = frame.y + (location.y - initial.y);
    // Only the top edge is held inside the visible frame; the window may go past the other sides.
    if (y + frame.height > maxY(*mainScreenVisibleFrame))
        y = maxY(*mainScreenVisibleFrame) - frame.height;
    return {Point{x, y}, false};
}

Rect constrainedFrame(const Rect& frame, const Rect& visibleFrame)
{
    double x = std::max(frame.x, minX(visibleFrame));
    // For a frame larger than the visible one the second test wins on both axes, keeping the right
    // and top edges inside: 500 wide in 0 to 400 gives x -100.
    if (x + frame.width > maxX(visibleFrame))
        x = maxX(visibleFrame) - frame.width;
    double y = std::max(frame.y, minY(visibleFrame));
    if (y + frame.height > maxY(visibleFrame))
        y = maxY(visibleFrame) - frame.height;
    return {x, y, frame.width, frame.height};
}

Rect cascadedFrame(const Rect& frame, const QList<Rect>& openFrames, const Rect& visibleFrame)
{
    const auto taken = [&](const Rect& candidate) {
        return std::any_of(openFrames.begin(), openFrames.end(), [&](const Rect& open) {
            // Top left corners are compared, not origins, so windows of different heights still
            // count as stacked. Both distances must be under the offset.
            return std::abs(open.x - candidate.x) < cascadeOffset && std::abs(maxY(open) - maxY(candidate)) < cascadeOffset;
        });
    };
    Rect placed = frame;
    bool wrapped = false;
    // Each open window takes at most one step; a frame free of all of them is found within that.
    for (qsizetype step = 0; step <= openFrames.size() && taken(placed); ++step) {
        placed.x += cascadeOffset;
        placed.y -= cascadeOffset;
        // Past the right or bottom edge the cascade starts again at the top left of the visible
        // frame. This happens once, so that the steps after it cannot return to the same place
        // over and over.
        if ((maxX(placed) > maxX(visibleFrame) || minY(placed) < minY(visibleFrame)) && !wrapped) {
            wrapped = true;
            placed.x = minX(visibleFrame);
            placed.y = maxY(visibleFrame) - placed.height;
        }
    }
    return placed;
}

namespace {

// Sharing some area; touching edges do not count.
bool overlaps(const Rect& a, const Rect& b)
{
    return minX(a) < maxX(b) && minX(b) < maxX(a) && minY(a) < maxY(b) && minY(b) < maxY(a);
}

} // namespace

std::optional<qsizetype> mostOverlappedFrameIndex(const Rect& frame, const QList<Rect>& frames)
{
    std::optional<qsizetype> best;
    double bestArea = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const Rect& other = frames[i];
        const double width = std::min(maxX(frame), maxX(other)) - std::max(minX(frame), minX(other));
        const double height = std::min(maxY(frame), maxY(other)) - std::max(minY(frame), minY(other));
        if (width <= 0 || height <= 0)
            continue;
        const double area = width * height;
        // Strictly greater, so the earlier of two equal overlaps is kept.
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

Rect placedFrame(const Rect& asked, const Rect& visibleFrame, const std::optional<Rect>& anchor)
{
    // What lay beyond the visible frame would be out of reach (a small screen, under a panel).
    Rect wanted = asked;
    if (wanted.height > visibleFrame.height) {
        // The top edge stays where it was asked for: 1000 high at y 0 in a frame 800 high becomes
        // 800 high at y 200.
        wanted.y += wanted.height - visibleFrame.height;
        wanted.height = visibleFrame.height;
    }
    wanted.width = std::min(wanted.width, visibleFrame.width);
    const Rect placed = constrainedFrame(wanted, visibleFrame);
    if (!anchor || !overlaps(placed, *anchor))
        return placed;
    // First clear of the anchor on the side asked for, then on the other side.
    const bool below = minY(wanted) + wanted.height / 2 < minY(*anchor) + anchor->height / 2;
    // The gap comes from the frame asked for, before the screen pushed it. Say the anchor spans y
    // 100 to 120, the window 10 to 90 and the visible frame 30 to 300: the window is pushed to 30
    // and overlaps. The gap is 10, underneath gives 10 and is pushed to 30 again, so the window
    // goes over the anchor, at 130.
    const double gap = std::max(0.0, below ? minY(*anchor) - maxY(wanted) : minY(wanted) - maxY(*anchor));
    const double underneath = minY(*anchor) - gap - wanted.height;
    const double over = maxY(*anchor) + gap;
    for (const double y : {below ? underneath : over, below ? over : underneath}) {
        const Rect clear = constrainedFrame({wanted.x, y, wanted.width, wanted.height}, visibleFrame);
        if (!overlaps(clear, *anchor))
            return clear;
    }
    // Room on neither side: the side with more, the frame shortened to it.
    const double roomUnder = underneath + wanted.height - minY(visibleFrame);
    const double roomOver = maxY(visibleFrame) - over;
    // Were the visible frame in that example 30 to 180, there would be 60 under and 50 over, so
    // the window would become 60 high at y 30 and keep its gap of 10.
    const double height = std::max(roomUnder, roomOver);
    if (height <= 0)
        return placed;
    const double y = roomUnder >= roomOver ? minY(visibleFrame) : over;
    return constrainedFrame({wanted.x, y, wanted.width, height}, visibleFrame);
}

std::optional<qsizetype> nearestFrameIndex(const Rect& frame, const QList<Rect>& frames)
{
    if (const std::optional<qsizetype> overlapped = mostOverlappedFrameIndex(frame, frames))
        return overlapped;
    std::optional<qsizetype> nearest;
    double nearestDistance = 0;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const Rect& other = frames[i];
        // An axis on which the frames share a stretch counts as 0. A frame 30 to the right and 40
        // higher is hypot(30, 40) = 50 away.
        const double dx = std::max({0.0, minX(other) - maxX(frame), minX(frame) - maxX(other)});
        const double dy = std::max({0.0, minY(other) - maxY(frame), minY(frame) - maxY(other)});
        const double distance = std::hypot(dx, dy);
        if (!nearest || distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

std::optional<Rect> frameMovedOnto(const Rect& stored, const Size& minimumSize, const Rect& visibleFrame)
{
    // NaN has to be caught here, since it makes the size comparisons below false and would pass
    // them.
    if (!std::isfinite(stored.x) || !std::isfinite(stored.y) || !std::isfinite(stored.width) || !std::isfinite(stored.height))
        return std::nullopt;
    // A window of less than a point cannot be seen, let alone grabbed.
    const double minimumWidth = std::max(minimumSize.width, 1.0);
    const double minimumHeight = std::max(minimumSize.height, 1.0);
    if (stored.width < minimumWidth || stored.height < minimumHeight)
        return std::nullopt;
    // The minimum size wins over the visible frame: a minimum width of 500 on 400 visible stays
    // 500, and constrainedFrame() then keeps the right edge in view.
    const Rect shrunk{stored.x, stored.y, std::max(std::min(stored.width, visibleFrame.width), minimumWidth),
                      std::max(std::min(stored.height, visibleFrame.height), minimumHeight)};
    return constrainedFrame(shrunk, visibleFrame);
}

std::optional<Rect> restorableFrame(const Rect& stored, const Size& minimumSize, const QList<Rect>& visibleFrames)
{
    const std::optional<qsizetype> screen = mostOverlappedFrameIndex(stored, visibleFrames);
    // A frame that overlaps none of the screens is not moved to another one; the caller gets
    // nothing.
    if (!screen)
        return std::nullopt;
    return frameMovedOnto(stored, minimumSize, visibleFrames[*screen]);
}

} // namespace lumivast::platform
