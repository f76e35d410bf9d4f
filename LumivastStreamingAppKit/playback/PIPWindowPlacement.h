#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <QList>

#include <optional>

namespace lumivast {

// Where picture-in-picture windows go, in y-up screen coordinates (see
// platform/windowing/WindowGeometry.h). Plain arithmetic, safe on any thread; the window manager
// (PIPWindowManagerService.h) runs it and records the results.

// The screen corner a picture-in-picture window snaps to.
enum class PIPDefaultPosition { topLeft, topRight, bottomLeft, bottomRight };

// The gap between stacked picture-in-picture windows.
constexpr double pipWindowPadding = 12;

// The frame of the first picture-in-picture window on a screen with this visible frame: the
// stored frame as platform::frameMovedOnto() brings it onto the visible frame (one off the
// screen comes in at the nearest edge with its own size); else (nothing stored, or a frame of no
// use) the default frame: the window's size with each side capped at a quarter of the visible
// frame's, from the origin, moved (not resized) into the visible frame, so that it starts in its
// bottom-left corner. Unless `restoresStoredSize` (the user asked for the size to be remembered),
// only the stored origin counts: the stored frame comes back at the default size.
platform::Rect firstPIPWindowFrame(const platform::Size& windowSize, const std::optional<platform::Rect>& storedFrame,
                                   const platform::Rect& visibleFrame, const platform::Size& minimumSize = {},
                                   bool restoresStoredSize = true);

// How a further window is placed against the reference frame (the oldest open window's).
enum class PIPVerticalPlacement {
    // 0: the reference sits at the bottom: above it, else in the columns beside it, rising.
    fromBottom = 0,
    // 1: the reference reaches the top: below it, else in the columns beside it, sinking.
    fromTop = 1,
    // 2: in between: below it, else above it, else in the columns beside it, rising from the
    // bottom of the visible frame.
    fromMiddle = 2,
};

// The first rule that applies: the reference's y is 0 or the visible frame's y, or its height
// exceeds its y: fromBottom. Its top is the visible frame's height, or within the padding of
// it: fromTop. Otherwise fromMiddle. Heights, not top edges, as the rules were laid down.
PIPVerticalPlacement pipVerticalPlacement(const platform::Rect& lastFrame, const platform::Rect& visibleFrame,
                                          double padding = pipWindowPadding);

// The frame, of the reference's size, that the placement chain finds for a further window
// among the recorded frames; none when every step fails. Each candidate makes one pass over
// the recorded frames in order, stepping on (by its height plus the padding) past each frame
// it overlaps at that moment; a frame earlier in the list is not tested again, so a result may
// overlap it. Above fits when its top stays below the visible frame's top, below when its y
// is not negative, a rising column when its top stays below the visible frame's height. The
// columns go left when the reference's width fits between its left edge and the visible
// frame's left edge, else right; they stop once they lie wholly outside the visible frame.
std::optional<platform::Rect> placedPIPWindowFrame(PIPVerticalPlacement placement, const platform::Rect& lastFrame,
                                                   const platform::Rect& visibleFrame, const QList<platform::Rect>& recorded,
                                                   double padding = pipWindowPadding);

// The origin that puts a window of `size` into a corner of the visible frame, flush with its
// edges.
platform::Point pipCornerOrigin(PIPDefaultPosition position, const platform::Size& size, const platform::Rect& visibleFrame);

// Where an accessory window of `accessory` size opened from `tool` (a picture-in-picture
// window's tool window; its parent is the picture-in-picture window, P) goes, so that it covers
// no other picture-in-picture window. `parentVisibleFrame` (V) is that of the parent's screen,
// `recorded` the frames of the open picture-in-picture windows, `padding` (p) their gap; m = 10.
// The default is the tool window's own placement of a child: below it when it fits there
// (platform::canBePlacedBelow), else above (platform::originRelativeTo).
//  1. One recorded window, or no parent or no screen for it: the default.
//  2. The default below: kept when it overlaps no recorded frame and its y lies above V's
//     bottom; otherwise centred over the parent, p above it, when P's top plus m and the
//     accessory's height stays below the top of the screen that wholly holds the parent;
//     otherwise 4.
//  3. The default above: kept when it overlaps no recorded frame and V's top lies above P's
//     bottom plus the accessory's height and m; otherwise 4.
//  4. Beside the parent, m from it, its top edge with P's (its bottom edge when it is taller):
//     on the left when it fits between the screen's left edge and P, else on the right when it
//     fits there; else where it is (none).
std::optional<platform::Point> pipAccessoryWindowOrigin(const platform::Size& accessory,
                                                        const platform::ReferenceWindow& tool,
                                                        const std::optional<platform::Rect>& parentVisibleFrame,
                                                        const QList<platform::Rect>& recorded,
                                                        double padding = pipWindowPadding);

} // namespace lumivast
