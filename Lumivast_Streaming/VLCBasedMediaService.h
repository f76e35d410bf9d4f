#pragma once

#include "LumivastStreamingAppKit/playback/MediaService.h"

namespace lumivast {

// The media service of the program: VideoViewWrapperViews and VLCMediaPlayerAdapters over
// libVLC. Keeps nothing; every call makes a new view or player.
class VLCBasedMediaService final : public MediaService {
public:
    QWidget* makeVideoView(const QRect& frame) override;
    // Stops the process when `videoView` is no view of makeVideoView(): that is a programming
    // error of the caller.
    std::unique_ptr<MediaPlayer> makeMediaPlayer(QWidget* videoView) override;
};

} // namespace lumivast
