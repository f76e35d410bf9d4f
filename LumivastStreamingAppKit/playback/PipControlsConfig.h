#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"

namespace lumivast {

// What the play/pause button of the overlay controls and of the control bar offers.
struct PipControlsConfig {
    enum class PlayPauseButtonState {
        play,   // the video is paused
        pause,  // the video plays
        hidden, // there is no video
    };

    static PipControlsConfig from(const ContentViewerVideoState& state)
    {
        if (state.isPlaying())
            return {PlayPauseButtonState::pause};
        if (state.isPaused())
            return {PlayPauseButtonState::play};
        return {PlayPauseButtonState::hidden};
    }

    PlayPauseButtonState playPauseButtonState = PlayPauseButtonState::hidden;

    bool operator==(const PipControlsConfig&) const = default;
};

// Whether the content settings panel shows over the picture-in-picture window; while it does,
// the overlay controls stay as they are.
enum class PipContentSettingState { visible, notVisible };

} // namespace lumivast
