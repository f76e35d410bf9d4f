#pragma once

namespace lumivast::platform {

// Whether a video view hands the media library a window of the display server to draw and scale
// the pictures in by itself: on X11. Elsewhere (the offscreen platform has no such windows) the
// pictures come through memory and the view paints them. Widgets cannot be drawn over such a
// window from the same top-level window, so what overlays the video becomes a window of its own.
// Needs the application object.
bool videoDrawsIntoNativeWindow();

} // namespace lumivast::platform
