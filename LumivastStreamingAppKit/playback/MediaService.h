#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>

class QWidget;

namespace lumivast {

// Hears a MediaPlayer's events, on the main thread: a player whose media library reports on
// its own threads queues them there first, since the delegate updates views directly.
class MediaPlayerDelegate : public platform::WeaklyReferenced<MediaPlayerDelegate> {
public:
    virtual ~MediaPlayerDelegate() = default;

    // After every change of the playback state; `event` is the media library's own report.
    virtual void playerStateDidChange(const platform::Notification& event) = 0;
    // Each time the playback time advances.
    virtual void playerTimeDidChange(const platform::Notification& event) = 0;
    // Playback ran to the end; a state change follows right after.
    virtual void playerDidReachEnd() = 0;
    // The medium could not be opened or decoded: nothing of it plays.
    virtual void playerDidFail() = 0;
};

// Plays one local medium into the video view it was made for. Without an underlying
// media-library player it ignores every control and reports empty texts, position 0.0 and
// not playing. Destroying a playing player stops it. Main thread only.
class MediaPlayer {
public:
    virtual ~MediaPlayer() = default;

    // Held weakly; none at first.
    virtual platform::WeakReference<MediaPlayerDelegate> delegate() const = 0;
    virtual void setDelegate(platform::WeakReference<MediaPlayerDelegate> delegate) = 0;

    // False without media, and while paused or stopped.
    virtual bool isPlaying() const = 0;
    // Clock texts of the media library; "" when there is nothing to report. The remaining
    // time reads "00:00" once playback has run to the end.
    virtual QString time() const = 0;
    virtual QString remainingTime() const = 0;
    // The fraction played, 0.0 to 1.0; 0.0 when nothing is loaded.
    virtual float position() const = 0;

    // Seeks to the fraction; exactly 1.0 lands one whole second before the end instead.
    virtual void setPostion(float position) = 0;
    virtual void play() = 0;
    // Keeps the position.
    virtual void pause() = 0;
    virtual void stop() = 0;
    // On the player's own volume scale.
    virtual void setVolume(std::int32_t volume) = 0;
    // Stops what plays, opens the medium at `url` and starts playing it.
    virtual void loadMedia(const platform::Url& url) = 0;
    // Back n seconds when more have played, back by the library's short jump when fewer have,
    // nothing when exactly n have.
    virtual void rewind(std::int32_t seconds) = 0;
    // Forward n seconds when more remain; when fewer remain, to one whole second before the
    // end; nothing when exactly n remain.
    virtual void forward(std::int32_t seconds) = 0;
    // A video adjustment, 1.0 neutral; `alpha` and `currentVideoVolume` are ignored.
    virtual void setValue(double value, ContentSetting setting) = 0;
};

// Makes the native player's video view and players; the executable provides it at launch.
class MediaService {
public:
    virtual ~MediaService() = default;

    // A view that shows video, with the given geometry and no parent: the caller adds it to
    // its own view and lets it resize with it.
    virtual QWidget* makeVideoView(const QRect& frame) = 0;
    // A player that draws into `videoView`, without media or delegate. The view must be one
    // that this service made; any other view is a programming error.
    virtual std::unique_ptr<MediaPlayer> makeMediaPlayer(QWidget* videoView) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, MediaService)

} // namespace lumivast
