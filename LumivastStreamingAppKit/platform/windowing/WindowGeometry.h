#pragma once

#include "LumivastStreamingAppKit/platform/windowing/Rect.h"

#include <QList>

#include <optional>

namespace lumivast::platform {

// Window-frame rules in y-up screen coordinates: points, the origin at the bottom-left corner
// of the primary screen, y growing upwards, so a frame's y is its bottom edge. Windows, tool
// windows, picture-in-picture and preferences compute their frames here, as plain arithmetic
// that tests check with the documented numbers; WindowPlacement.h applies the results to Qt
// windows. The two coordinate systems meet in one place only: flippedFrame().

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

inline double minX(const Rect& r) { return r.x; }
inline double maxX(const Rect& r) { return r.x + r.width; }
inline double minY(const Rect& r) { return r.y; }
inline double maxY(const Rect& r) { return r.y + r.height; }

// Converts a frame between y-up coordinates and Qt's global ones (y growing downwards, the
// primary screen's top edge at 0 on the usual desktop): y_qt = primaryScreenHeight - (y + height);
// x, width and height stay. The conversion is its own inverse, so the same call goes either way.
// It is a mirror image: as long as screens and windows all pass through it, distances and
// containment stay true even on a desktop whose primary screen does not start at 0.
Rect flippedFrame(const Rect& frame, double primaryScreenHeight);
// A point is a frame of no size.
Point flippedPoint(const Point& point, double primaryScreenHeight);

// Whether `inner` lies wholly inside `outer` (touching edges count).
bool contains(const Rect& outer, const Rect& inner);

// The index of the first screen, in the order given, whose frame wholly contains the window's
// frame; none when no screen does (a window straddling two screens has none).
std::optional<qsizetype> containingScreenIndex(const Rect& windowFrame, const QList<Rect>& screenFrames);

// A window size relative to a screen's visible frame: a value greater than 1 is taken as
// points, 1 or less as a fraction of the visible width (or height). The result is capped at
// 1200 × 800 points.
Size sizeRelativeToScreen(double width, double height, const Rect& visibleFrame);

// A frame of the given size centred in the visible frame.
Rect centredFrame(const Size& size, const Rect& visibleFrame);

// The window an accessory window is placed against, with the window it belongs to (its
// parent) and the frame of the screen that wholly holds that parent, when one does.
struct ReferenceWindow {
    Rect frame;
    std::optional<Rect> parentFrame;
    std::optional<Rect> parentScreenFrame;
};

// Whether a window of this frame fits below the reference window: 10 points under it stay
// above the bottom of the parent's screen (0 without parent or screen), and the parent's
// bottom lies above the reference's bottom (0 without parent).
bool canBePlacedBelow(const Rect& window, const ReferenceWindow& reference);

// Origin for a window centred horizontally on the reference window, 10 points below it, or 10
// points above it — above the parent instead when the parent reaches higher than the
// reference's bottom.
Point originRelativeTo(const Rect& window, const ReferenceWindow& reference, bool below);

// The frame of a main window's channel selector, 594 x 610: centred on the main window's
// content (its frame without the window manager's title bar, where its toolbar starts), the
// top edge 48 points below the content's top edge, clear of the toolbar; in full screen at
// that top edge itself. Given the room it may take (the visible frame of the screen, or the
// main window when the selector is a part of it), it is shortened to end at the room's bottom
// edge, to minimumChannelSelectorHeight at the least: on a small screen it stays under the
// toolbar rather than rise over it.
constexpr double channelSelectorHeight = 610;
constexpr double minimumChannelSelectorHeight = 320;
Rect channelSelectorFrame(const Rect& mainContentFrame, bool fullScreen, const std::optional<Rect>& room = std::nullopt);

// Origin for a child window of the given size hanging from a view: `viewOnScreen` is the
// view's frame in screen coordinates, `windowFrame` the frame of the view's window. The child's
// top edge lies `childGap` points below the view; it is centred on the view, moved back inside
// the window's left and right edges where it would reach past them.
constexpr double childGap = 6;
Point originBesideView(const Size& child, const Rect& viewOnScreen, const Rect& windowFrame);

// What the main window keeps while the user drags it by its content.
struct WindowDragState {
    bool isDragging = false;
    // Where in the window the current drag began; empty when no drag runs.
    std::optional<Point> initialLocation;

    // Ending a drag forgets where it began, so the next one starts afresh.
    void setDragging(bool dragging)
    {
        isDragging = dragging;
        if (!dragging)
            initialLocation.reset();
    }
};

// What one mouse-dragged event does to the window.
struct DragStep {
    // The window's new frame origin; empty when it stays.
    std::optional<Point> origin;
    // The event goes on to the default drag handling.
    bool passOn = false;
};

// One mouse-dragged event at `location` (in the window: from its frame's bottom-left corner,
// y up). A location not right of and above that corner ends the drag and passes the event on.
// Otherwise the drag runs: the first event's location is kept, and the window follows the
// pointer's offset from it, except that its top edge never rises above the main screen's
// visible frame (it may leave the screen sideways or downwards while dragged). Without a main
// screen the event is swallowed and nothing changes.
DragStep dragFrame(WindowDragState& state, const Rect& frame, const Point& location,
                   const std::optional<Rect>& mainScreenVisibleFrame);

// The frame moved into the visible frame, size unchanged; a window larger than the visible
// frame ends aligned with its right and top edges.
Rect constrainedFrame(const Rect& frame, const Rect& visibleFrame);

// How far each new window opens right of and below one whose top-left corner it would share.
inline constexpr double cascadeOffset = 24;
// Where a new window asking for `frame` opens among the frames of the windows already open:
// while its top-left corner lies less than the offset from that of one of them, moved right and
// down by cascadeOffset, as desktop programs open their windows; one that would then reach past
// the visible frame's right or bottom edge starts again at its top-left corner. Near counts as
// on: a window manager may move a window by its title bar's height from where it was put.
Rect cascadedFrame(const Rect& frame, const QList<Rect>& openFrames, const Rect& visibleFrame);

// The index of the frame, in the order given, that shares the largest area with `frame` (the
// first of equals); none when it overlaps none of them (touching edges do not count).
std::optional<qsizetype> mostOverlappedFrameIndex(const Rect& frame, const QList<Rect>& frames);

// The frame moved into the visible frame (constrainedFrame), first cut to the visible frame's
// size where it is larger, its top edge kept. When it then covers `anchor` (the
// control or view it opens from), it goes clear of the anchor, as far from it as it was asked to
// be: on the side it was asked for (below or above the anchor) if it fits there, else on the
// other side, else on the side with more room, shortened to it.
Rect placedFrame(const Rect& wanted, const Rect& visibleFrame, const std::optional<Rect>& anchor = std::nullopt);

// The index of the frame, in the order given, nearest to `frame`: the one it overlaps most, else
// the one the shortest distance away (the first of equals); none without frames.
std::optional<qsizetype> nearestFrameIndex(const Rect& frame, const QList<Rect>& frames);

// A frame stored in an earlier run, brought onto the visible frame: none when a number is not
// finite or the width or height is below `minimumSize` (and never below one point); otherwise
// shrunk to the visible frame (never below the minimum) and moved into it, so that a frame off
// the screen comes in at the nearest edge with its own size.
std::optional<Rect> frameMovedOnto(const Rect& stored, const Size& minimumSize, const Rect& visibleFrame);

// Where a window opens again at a frame stored in an earlier run, on screens of these visible
// frames. None, so that the window takes its default frame, when the stored frame is no use:
// a number that is not finite, a width or height below `minimumSize` (and never below one
// point), or no overlap with any visible frame. Otherwise the frame is shrunk to the visible
// frame it overlaps most (never below the minimum) and moved onto it, so that the window lies
// on that screen; a frame that already does is returned unchanged.
std::optional<Rect> restorableFrame(const Rect& stored, const Size& minimumSize, const QList<Rect>& visibleFrames);

} // namespace lumivast::platform
