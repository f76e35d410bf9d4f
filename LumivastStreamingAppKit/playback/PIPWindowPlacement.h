#pragma once

#include "LumivastStreamingAppKit/platform/WindowGeometry.h"

#include <QList>

#include <optional>

namespace lumivast {

// Where picture-in-picture windows go, in y-up screen coordinates (see
// platform/WindowGeometry.h). Plain arithmetic, safe on any thread; the window manager
// (PIPWindowManagerService.h) runs it and records the results.

// The gap between stacked picture-in-picture windows.
constexpr double pipWindowPadding = 12;

// The frame of the first picture-in-picture window on a screen with this visible frame: the
// stored frame as platform::restorableFrame() bounds it to the visible frame and the window's
// minimum size; else (nothing stored, or a frame of no use) the window's size with each side
// capped at a quarter of the visible frame's, from the origin, moved (not resized) into the
// visible frame, so that it starts in its bottom-left corner.
platform::Rect firstPIPWindowFrame(const platform::Size& windowSize, const std::optional<platform::Rect>& storedFrame,
                                   const platform::Rect& visibleFrame, const platform::Size& minimumSize = {});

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

} // namespace lumivast
