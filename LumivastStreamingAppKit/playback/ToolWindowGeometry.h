#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <optional>

namespace lumivast {

// Where a tool window sits relative to the window it belongs to.
enum class WindowPosition { above, below };

// The frame rules of tool windows and their accessory windows, in y-up screen coordinates
// (see platform/windowing/WindowGeometry.h). Plain arithmetic; ToolWindow.h applies it to windows.

// The margin between a window and its tool window.
constexpr double toolWindowMargin = 10;

struct ToolWindowPlacement {
    platform::Rect frame;
    WindowPosition position = WindowPosition::below;
    bool operator==(const ToolWindowPlacement&) const = default;
};

// The tool window of a parent window `parent` whose content fits `fitting`. It is never
// narrower than the parent; a wider one extends to the left when the parent does not touch the
// left edge of the visible frame. It goes `margin` below the parent when there is room for
// it and twice the margin above the visible frame's bottom, else `margin` above the parent when
// it stays below the visible frame's top; else (a parent as tall as the screen) over the
// parent's lower part, `margin` above the bottom of the parent or of the visible frame, whichever
// is higher, and moved sideways into the visible frame (reported as below).
// `visibleFrame` is that of the parent's screen; without one every test that needs it fails.
ToolWindowPlacement toolWindowFrame(const platform::Rect& parent, const platform::Size& fitting,
                                    const std::optional<platform::Rect>& visibleFrame,
                                    double margin = toolWindowMargin);

// The origin of an accessory window of size `accessory` opened from tool window `tool`:
// centred on the anchoring control `anchor`, and shifted by the offset of the controls' row
// `rootStack` in the tool window when that row is narrower than the tool window; 4 below the
// anchor when the tool window sits below its parent and there is room under it, else 4 above.
// `anchor` is the control's frame in its row, converted to the screen through the tool window
// as if it were in the window's own coordinates: the row's offset is what the shift adds.
platform::Point accessoryWindowOrigin(const platform::Rect& anchor, const platform::Rect& rootStack,
                                      const platform::Rect& tool, const platform::Size& accessory,
                                      WindowPosition toolPosition, const std::optional<platform::Rect>& visibleFrame);

// A frame grown by dx on the left and right and by dy at the bottom and top.
platform::Rect grownFrame(const platform::Rect& frame, double dx, double dy);
// Whether the point lies in the frame: left and bottom edges in, right and top edges out.
bool frameContainsPoint(const platform::Rect& frame, const platform::Point& point);

} // namespace lumivast
