/*
 * Makes the video view first and then a player for it; the player's constructor takes its drawing
 * surface from that view.
 */
#include "Lumivast_Streaming/VLCBasedMediaService.h"

#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"

#include <QtGlobal>

namespace lumivast {

QWidget* VLCBasedMediaService::makeVideoView(const QRect& frame)
{
    return new VideoViewWrapperView(frame);
}

std::unique_ptr<MediaPlayer> VLCBasedMediaService::makeMediaPlayer(QWidget* videoView)
{
    // The cast also gives null for a null pointer, so a missing view stops the process too.
    if (!qobject_cast<VideoViewWrapperView*>(videoView))
        qFatal("VLCBasedMediaService: the video view was not made by makeVideoView()");
    return std::make_unique<VLCMediaPlayerAdapter>(videoView);
}

} // namespace lumivast
