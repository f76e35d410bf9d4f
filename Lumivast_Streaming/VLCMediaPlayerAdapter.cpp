/*
 * Turns MediaPlayer calls into calls on a vlc::Player, and that player's notifications back into
 * delegate calls. Without a player, commands do nothing and queries give empty or zero values.
 * loadMedia() sets two flags that the notification handlers read to tell a medium that never began
 * to play from one that ran and ended. The wrapper view reaches the player through this adapter
 * whenever it lays out the picture.
 */
#include "Lumivast_Streaming/VLCMediaPlayerAdapter.h"

#include "Lumivast_Streaming/vlc/LibVlcPlayer.h"
#include "Lumivast_Streaming/vlc/Library.h"

#include <cmath>
#include <utility>

namespace lumivast {

namespace {

platform::Notification relayed(const vlc::PlayerNotification& notification)
{
    return platform::Notification{notification.name, notification.object.data(), {}};
}

} // namespace

// The lambda runs before the other constructor is entered, so both ways of construction share the
// same wiring. A view of another type gives the player a null surface.
VLCMediaPlayerAdapter::VLCMediaPlayerAdapter(QWidget* videoView)
    : VLCMediaPlayerAdapter(videoView, [videoView]() -> std::unique_ptr<vlc::Player> {
          auto* wrapper = qobject_cast<VideoViewWrapperView*>(videoView);
          return vlc::LibVlcPlayer::make(vlc::Library::shared(), wrapper ? wrapper->wrappedVideoView() : nullptr);
      }())
{
}

VLCMediaPlayerAdapter::VLCMediaPlayerAdapter(QWidget* videoView, std::unique_ptr<vlc::Player> player)
    : m_player(std::move(player)), m_videoViewWrapperView(qobject_cast<VideoViewWrapperView*>(videoView))
{
    // The wrapper gets a weak reference, so it can outlive the adapter without keeping a dangling
    // pointer.
    if (m_videoViewWrapperView)
        m_videoViewWrapperView->setDelegate(weakReference());
    if (m_player)
        m_player->setDelegate(this);
}

VLCMediaPlayerAdapter::~VLCMediaPlayerAdapter()
{
    if (!m_player)
        return;
    // Detached first, so that stopping the player below does not call back into an adapter that is
    // being destroyed.
    m_player->setDelegate(nullptr);
    if (m_player->isPlaying())
        m_player->stop();
    m_player.reset();
}

void VLCMediaPlayerAdapter::setDelegate(platform::WeakReference<MediaPlayerDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

bool VLCMediaPlayerAdapter::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

QString VLCMediaPlayerAdapter::time() const
{
    // An unknown time gives a null string, which callers can tell apart from a real "00:00".
    const std::optional<vlc::Time> time = m_player ? m_player->time() : std::nullopt;
    return time ? time->stringValue() : QString();
}

QString VLCMediaPlayerAdapter::remainingTime() const
{
    const std::optional<vlc::Time> remaining = m_player ? m_player->remainingTime() : std::nullopt;
    return remaining ? remaining->stringValue() : QString();
}

float VLCMediaPlayerAdapter::position() const
{
    return m_player ? m_player->position() : 0.0f;
}

void VLCMediaPlayerAdapter::setPostion(float position)
{
    // NaN differs from every number, so without this check it would pass the test against 1.0
    // below and reach the player.
    if (!m_player || std::isnan(position))
        return;
    if (position != 1.0f) {
        m_player->setPosition(position);
        return;
    }
    // The very end is reached by a relative jump that stops a second short; when the remaining
    // time is unknown, nothing happens.
    if (const std::optional<vlc::Time> remaining = m_player->remainingTime())
        jumpToLastSecond(*remaining);
}

void VLCMediaPlayerAdapter::play()
{
    if (m_player)
        m_player->play();
}

void VLCMediaPlayerAdapter::pause()
{
    // Recorded before the player is asked, so a paused state reported from within pause() already
    // counts as requested.
    m_pauseAsked = true;
    if (m_player)
        m_player->pause();
}

void VLCMediaPlayerAdapter::stop()
{
    if (m_player)
        m_player->stop();
}

void VLCMediaPlayerAdapter::setVolume(std::int32_t volume)
{
    if (m_player)
        m_player->setAudioVolume(volume);
}

void VLCMediaPlayerAdapter::loadMedia(const platform::Url& url)
{
    if (!m_player)
        return;
    m_player->stop();
    // Both flags are set before setMedia() and play(), so a state reported from inside those calls
    // is judged as the new medium's.
    m_awaitingPlayback = true;
    m_pauseAsked = false;
    m_player->setMedia(url);
    m_player->play();
}

void VLCMediaPlayerAdapter::rewind(std::int32_t seconds)
{
    const std::optional<vlc::Time> elapsed = m_player ? m_player->time() : std::nullopt;
    if (!elapsed)
        return;
    // With 40 s played, rewind(15) compares 40000 with 15000, gets 1 and jumps back 15 s. With 10
    // s played it gets -1 and takes the short jump instead. Widening to 64 bits before multiplying
    // keeps large second counts from overflowing.
    switch (elapsed->compare(vlc::Time(qint64(seconds) * 1000))) {
    case 1: m_player->jumpBackward(seconds); break;
    case -1: m_player->shortJumpBackward(); break;
    default: break;
    }
}

void VLCMediaPlayerAdapter::forward(std::int32_t seconds)
{
    const std::optional<vlc::Time> remaining = m_player ? m_player->remainingTime() : std::nullopt;
    if (!remaining)
        return;
    // Remaining time counts as negative, hence the minus sign. For forward(15) with 40 s left,
    // -40000 lies below -15000, so the full jump fits. With 10 s left, -10000 lies above it, and
    // the jump is cut to 9 s.
    switch (remaining->compare(vlc::Time(-qint64(seconds) * 1000))) {
    case -1: m_player->jumpForward(seconds); break;
    case 1: jumpToLastSecond(*remaining); break;
    default: break;
    }
}

void VLCMediaPlayerAdapter::jumpToLastSecond(const vlc::Time& remaining)
{
    // The sign is dropped and part seconds are cut off: -10500 ms gives 10 and a jump of 9 s,
    // while -1999 ms gives 1 and no jump.
    const qint64 wholeSeconds = std::abs(remaining.milliseconds()) / 1000;
    // With under one second left the jump would go backwards, with under two it would not move.
    if (wholeSeconds > 1)
        m_player->jumpForward(wholeSeconds - 1);
}

void VLCMediaPlayerAdapter::setValue(double value, ContentSetting setting)
{
    if (!m_player)
        return;
    switch (setting) {
    case ContentSetting::brightness: m_player->setBrightness(float(value)); break;
    case ContentSetting::saturation: m_player->setSaturation(float(value)); break;
    case ContentSetting::contrast: m_player->setContrast(float(value)); break;
    // These two settings change nothing on the player; volume goes through setVolume().
    case ContentSetting::alpha:
    case ContentSetting::currentVideoVolume: break;
    }
}

void VLCMediaPlayerAdapter::mediaPlayerStateChanged(const vlc::PlayerNotification& notification)
{
    // A new state can bring the picture's size.
    if (m_videoViewWrapperView)
        m_videoViewWrapperView->layoutVideoView();
    // The sender may be gone by the time the notification is handled; the delegate then hears
    // nothing of it.
    auto* player = qobject_cast<vlc::Player*>(notification.object.data());
    if (!player)
        return;
    const std::optional<vlc::Time> remaining = player->remainingTime();
    const vlc::PlayerState state = player->state();
    if (state == vlc::PlayerState::paused && remaining && remaining->stringValue() == QLatin1String("00:00")) {
        if (MediaPlayerDelegate* delegate = m_delegate.get())
            delegate->playerDidReachEnd();
    }
    // Before its time first moved, a medium that libVLC could not open ends in its error, and
    // one it opened but could not decode runs straight to its end: stopped, or, since the
    // library pauses at the end, paused without anyone asking.
    const bool failed = state == vlc::PlayerState::error || state == vlc::PlayerState::ended
                        || (state == vlc::PlayerState::paused && !m_pauseAsked);
    // The flag is cleared before the call, so the failure is told once, and a loadMedia() made
    // from inside playerDidFail() keeps the flag it has just set.
    if (m_awaitingPlayback && failed) {
        m_awaitingPlayback = false;
        if (MediaPlayerDelegate* delegate = m_delegate.get())
            delegate->playerDidFail();
    }
    // The end-of-media call may have released the delegate.
    if (MediaPlayerDelegate* delegate = m_delegate.get())
        delegate->playerStateDidChange(relayed(notification));
}

void VLCMediaPlayerAdapter::mediaPlayerTimeChanged(const vlc::PlayerNotification& notification)
{
    // Asked only until playback is seen to run: time reports come several times a second.
    if (m_awaitingPlayback) {
        auto* player = qobject_cast<vlc::Player*>(notification.object.data());
        // The first time above zero proves that playback runs; from then on an end, an error or an
        // unrequested pause is no longer taken for a failed load.
        if (player && player->time().value_or(vlc::Time()).milliseconds() > 0)
            m_awaitingPlayback = false;
    }
    if (MediaPlayerDelegate* delegate = m_delegate.get())
        delegate->playerTimeDidChange(relayed(notification));
}

} // namespace lumivast
