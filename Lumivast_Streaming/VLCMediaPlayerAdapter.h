#pragma once

#include "LumivastStreamingAppKit/playback/MediaService.h"
#include "Lumivast_Streaming/VideoViewWrapperView.h"
#include "Lumivast_Streaming/vlc/Player.h"

#include <QPointer>

#include <memory>

namespace lumivast {

// The native player: a MediaPlayer over a libVLC player that draws into a
// VideoViewWrapperView. The view and the adapter refer to each other weakly; the adapter
// owns its player.
//
// Jumps never leave the medium: with fewer seconds left than asked, forward() and
// setPostion(1.0) land one whole second before the end, and do nothing with under two seconds
// left (the jump would not move forward). The end of a medium shows as the player pausing with "00:00" left: the delegate then
// hears playerDidReachEnd() and, right after, playerStateDidChange(). Delegate calls come on
// the main thread. A medium loaded with loadMedia() that libVLC cannot open or decode (its error,
// or its end, or a pause nobody asked for, before its time first moved) is told once, by
// playerDidFail().
class VLCMediaPlayerAdapter final : public MediaPlayer,
                                    public VideoViewWrapperDelegate,
                                    private vlc::PlayerDelegate {
public:
    // A player over the program's libVLC instance, drawing into `videoView`'s surface when it
    // is a VideoViewWrapperView. Without libVLC the adapter has no player.
    explicit VLCMediaPlayerAdapter(QWidget* videoView);
    // With the given player (or none).
    VLCMediaPlayerAdapter(QWidget* videoView, std::unique_ptr<vlc::Player> player);
    // Stops a playing player before releasing it.
    ~VLCMediaPlayerAdapter() override;
    VLCMediaPlayerAdapter(const VLCMediaPlayerAdapter&) = delete;
    VLCMediaPlayerAdapter& operator=(const VLCMediaPlayerAdapter&) = delete;

    vlc::Player* adapatedVLCMediaPlayer() const { return m_player.get(); }
    VideoViewWrapperView* videoViewWrapperView() const { return m_videoViewWrapperView; }

    platform::WeakReference<MediaPlayerDelegate> delegate() const override { return m_delegate; }
    void setDelegate(platform::WeakReference<MediaPlayerDelegate> delegate) override;
    bool isPlaying() const override;
    QString time() const override;
    QString remainingTime() const override;
    float position() const override;
    // A position that is not a number is ignored.
    void setPostion(float position) override;
    void play() override;
    void pause() override;
    void stop() override;
    void setVolume(std::int32_t volume) override;
    void loadMedia(const platform::Url& url) override;
    void rewind(std::int32_t seconds) override;
    void forward(std::int32_t seconds) override;
    void setValue(double value, ContentSetting setting) override;

    vlc::Player* videoPlayer() const override { return m_player.get(); }

private:
    void mediaPlayerStateChanged(const vlc::PlayerNotification& notification) override;
    void mediaPlayerTimeChanged(const vlc::PlayerNotification& notification) override;
    // To one whole second before the end of what `remaining` leaves.
    void jumpToLastSecond(const vlc::Time& remaining);

    std::unique_ptr<vlc::Player> m_player;
    QPointer<VideoViewWrapperView> m_videoViewWrapperView;
    platform::WeakReference<MediaPlayerDelegate> m_delegate;
    // A medium was loaded and its time has not moved yet.
    bool m_awaitingPlayback = false;
    // pause() was called since the medium was loaded.
    bool m_pauseAsked = false;
};

} // namespace lumivast
