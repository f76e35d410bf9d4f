#pragma once

namespace lumivast {

// What a main window is doing with its content; it only chooses the touch-bar layout.
enum class BrowserViewState {
    browse = 0,             // no video has played in the window yet; every window starts here
    browseVideoPlaying = 1, // a video has played; the window never goes back to `browse`
    watch = 2,              // set only through the "BrowserViewState" notification
};

} // namespace lumivast
