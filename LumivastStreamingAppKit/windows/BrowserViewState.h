#pragma once

namespace lumivast {

// What a main window shows.
enum class BrowserViewState {
    browse,
    browseVideoPlaying,
    watch,
};

} // namespace lumivast
