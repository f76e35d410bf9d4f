#include "Lumivast_Streaming/vlc/LibVlcPlayer.h"

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "Lumivast_Streaming/vlc/Library.h"
#include "Lumivast_Streaming/vlc/VideoView.h"

#include <vlc/vlc.h>

#include <QCoreApplication>


#include <algorithm>
#include <limits>
#include <thread>
#include <utility>

namespace lumivast::vlc {

namespace {

// The reports that change what state() answers; a new video output brings the picture size.
constexpr libvlc_event_e kStateEvents[] = {
    libvlc_MediaPlayerOpening, libvlc_MediaPlayerPlaying,         libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped, libvlc_MediaPlayerEndReached,      libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerVout,
};

PlayerState playerState(libvlc_state_t state)
{
    switch (state) {
    case libvlc_Opening: return PlayerState::opening;
    case libvlc_Buffering: return PlayerState::buffering;
    case libvlc_Playing: return PlayerState::playing;
    case libvlc_Paused: return PlayerState::paused;
    case libvlc_Ended: return PlayerState::ended;
    case libvlc_Error: return PlayerState::error;
    case libvlc_NothingSpecial:
    case libvlc_Stopped: break;
    }
    return PlayerState::stopped;
}

// Whether the player has an input to end: stopping it, or replacing or releasing its media,
// waits for libVLC's input thread and its decoders and video output to close.
bool hasRunningInput(libvlc_media_player_t* player)
{
    switch (libvlc_media_player_get_state(player)) {
    case libvlc_Opening:
    case libvlc_Buffering:
    case libvlc_Playing:
    case libvlc_Paused:
    case libvlc_Ended:
    case libvlc_Error: return true;
    case libvlc_NothingSpecial:
    case libvlc_Stopped: break;
    }
    return false;
}

// A player whose pictures go to `frames`, or to `drawable`, or nowhere.
libvlc_media_player_t* newMediaPlayer(Library& library, VideoFrames* frames, WId drawable)
{
    libvlc_media_player_t* player = libvlc_media_player_new(library.instance());
    if (!player)
        return nullptr;
    // The video's window takes no input, so clicks and keys reach the widgets.
    libvlc_video_set_mouse_input(player, 0);
    libvlc_video_set_key_input(player, 0);
    if (frames) {
        libvlc_video_set_format_callbacks(player, &VideoFrames::format, &VideoFrames::cleanup);
        libvlc_video_set_callbacks(player, &VideoFrames::lock, &VideoFrames::unlock, &VideoFrames::display, frames);
    } else if (drawable != 0) {
        libvlc_media_player_set_xwindow(player, uint32_t(drawable));
    }
    return player;
}

} // namespace

std::unique_ptr<LibVlcPlayer> LibVlcPlayer::make(std::shared_ptr<Library> library, VideoView* view)
{
    if (!library)
        return nullptr;
    std::shared_ptr<VideoFrames> frames = view ? view->frames() : nullptr;
    const bool native = view && view->output() == VideoView::Output::nativeWindow;
    const WId drawable = native ? view->drawable() : 0;
    libvlc_media_player_t* player = newMediaPlayer(*library, frames.get(), drawable);
    if (!player)
        return nullptr;
    std::unique_ptr<LibVlcPlayer> made(new LibVlcPlayer(std::move(library), player, std::move(frames)));
    made->m_view = view;
    made->m_drawable = drawable;
    if (native) {
        // Direct: the window is destroyed as soon as the signal returns.
        connect(view, &VideoView::drawableAboutToGo, made.get(), &LibVlcPlayer::drawableAboutToGo, Qt::DirectConnection);
        connect(view, &VideoView::drawableChanged, made.get(), &LibVlcPlayer::drawableChanged);
    }
    return made;
}

void LibVlcPlayer::drawableAboutToGo()
{
    // The playback is handed to a new player without a window (the window's player ends on a
    // thread of its own); where it was is taken up again in the next window, if there is one.
    m_drawable = 0;
    const libvlc_state_t state = libvlc_media_player_get_state(m_player);
    if (state == libvlc_Playing || state == libvlc_Paused || state == libvlc_Buffering || state == libvlc_Opening) {
        m_resume = Resume{libvlc_media_player_get_time(m_player), state != libvlc_Paused};
        stop();
    }
    libvlc_media_player_set_xwindow(m_player, 0);
}

void LibVlcPlayer::drawableChanged(WId drawable)
{
    m_drawable = drawable;
    libvlc_media_player_set_xwindow(m_player, uint32_t(drawable));
    if (!m_resume || !hasMedia()) {
        m_resume.reset();
        return;
    }
    // Where it was is set once the new playback reports its time: a seek asked before the
    // medium is open is lost.
    play();
}

void LibVlcPlayer::resumeIfPending()
{
    const std::optional<Resume> resume = std::exchange(m_resume, std::nullopt);
    if (!resume)
        return;
    if (resume->time > 0)
        libvlc_media_player_set_time(m_player, resume->time);
    if (!resume->playing)
        pause();
}

LibVlcPlayer::LibVlcPlayer(std::shared_ptr<Library> library, libvlc_media_player_t* player, std::shared_ptr<VideoFrames> frames)
    : m_library(std::move(library)), m_player(player), m_frames(std::move(frames))
{
    attachEvents();
}

void LibVlcPlayer::attachEvents()
{
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(m_player);
    for (const libvlc_event_e type : kStateEvents)
        libvlc_event_attach(events, type, &LibVlcPlayer::handleEvent, this);
    libvlc_event_attach(events, libvlc_MediaPlayerTimeChanged, &LibVlcPlayer::handleEvent, this);
}

void LibVlcPlayer::detachEvents()
{
    // libVLC holds its event lock while a handler runs and detaching takes that lock, so once
    // this is done no handler runs or will run for this libVLC player; what handlers queued and
    // has not run yet goes with this object, or reads the next player's state.
    libvlc_event_manager_t* events = libvlc_media_player_event_manager(m_player);
    for (const libvlc_event_e type : kStateEvents)
        libvlc_event_detach(events, type, &LibVlcPlayer::handleEvent, this);
    libvlc_event_detach(events, libvlc_MediaPlayerTimeChanged, &LibVlcPlayer::handleEvent, this);
}

LibVlcPlayer::~LibVlcPlayer()
{
    reportStatistics();
    detachEvents();
    endInBackground(m_player, std::move(m_frames));
}

void LibVlcPlayer::endInBackground(libvlc_media_player_t* player, std::shared_ptr<VideoFrames> frames)
{
    if (!hasRunningInput(player)) {
        libvlc_media_player_release(player);
        return;
    }
    // Stopping waits for libVLC's input thread, its decoders and its video output, however long
    // a disk or a display takes: never on the main thread. The pictures' memory outlives the
    // output that writes into it, and goes on the main thread, where it lives.
    std::thread([player, frames = std::move(frames), library = m_library]() mutable {
        libvlc_media_player_stop(player);
        libvlc_media_player_release(player);
        if (frames && QCoreApplication::instance())
            platform::MainQueue::async([frames = std::move(frames)] {});
    }).detach();
}

void LibVlcPlayer::replacePlayer(bool keepMedia)
{
    libvlc_media_player_t* previous = m_player;
    libvlc_media_t* media = keepMedia ? libvlc_media_player_get_media(previous) : nullptr;
    // The old output may write a last picture while it closes: into pictures of its own.
    std::shared_ptr<VideoFrames> previousFrames = m_frames;
    if (m_frames && m_view)
        m_frames = m_view->renewFrames();
    libvlc_media_player_t* replacement =
        newMediaPlayer(*m_library, m_frames.get(), m_frames ? 0 : m_drawable);
    if (!replacement) {
        // Nothing to play on without a player: this one stops here, as it did before.
        if (media)
            libvlc_media_release(media);
        m_frames = std::move(previousFrames);
        libvlc_media_player_stop(previous);
        return;
    }
    detachEvents();
    m_player = replacement;
    attachEvents();
    if (media) {
        libvlc_media_player_set_media(m_player, media);
        libvlc_media_release(media);
    }
    if (m_volume)
        libvlc_audio_set_volume(m_player, *m_volume);
    m_adjustFilterOn = false;
    endInBackground(previous, std::move(previousFrames));
}

void LibVlcPlayer::reportStatistics()
{
    // For measuring playback from outside: pictures libVLC had to drop are the player falling
    // behind.
    static const bool wanted = qEnvironmentVariableIntValue("LUMIVAST_PLAYBACK_STATS") != 0;
    // Once a playback: a stopped player reported when it stopped.
    if (!wanted || libvlc_media_player_get_state(m_player) == libvlc_Stopped)
        return;
    libvlc_media_t* media = libvlc_media_player_get_media(m_player);
    if (!media)
        return;
    libvlc_media_stats_t stats{};
    if (libvlc_media_get_stats(media, &stats) && stats.i_decoded_video > 0)
        platform::standardOutput(QStringLiteral("playback statistics: decoded %1 displayed %2 lost %3")
                                     .arg(stats.i_decoded_video)
                                     .arg(stats.i_displayed_pictures)
                                     .arg(stats.i_lost_pictures));
    libvlc_media_release(media);
}

void LibVlcPlayer::handleEvent(const libvlc_event_t* event, void* player)
{
    // On one of libVLC's threads (or the caller's, for a stop): only queue, never call libVLC.
    auto* self = static_cast<LibVlcPlayer*>(player);
    if (event->type == libvlc_MediaPlayerTimeChanged)
        QMetaObject::invokeMethod(self, [self] { self->timeChanged(); }, Qt::QueuedConnection);
    else if (event->type == libvlc_MediaPlayerVout)
        QMetaObject::invokeMethod(
            self,
            [self, generation = self->m_generation.load(), count = event->u.media_player_vout.new_count] {
                self->videoOutputsChanged(generation, count);
            },
            Qt::QueuedConnection);
    else
        QMetaObject::invokeMethod(self, [self] { self->notifyStateChanged(); }, Qt::QueuedConnection);
}

void LibVlcPlayer::videoOutputsChanged(unsigned generation, int count)
{
    if (generation == m_generation) {
        m_videoOutputs = count;
        if (m_frames)
            m_frames->setVisibleSize(videoSize());
        // The filter belongs to each output, and a playback may replace its first output (one
        // made for hardware decoding, then one for software): it goes on at the next time
        // report, once pictures flow.
        m_adjustFilterOn = false;
        m_adjustPending = count > 0;
    }
    notifyStateChanged();
}

void LibVlcPlayer::timeChanged()
{
    resumeIfPending();
    if (m_adjustPending) {
        m_adjustPending = false;
        applyAdjustments();
    }
    notifyTimeChanged();
}

void LibVlcPlayer::startNewPlayback()
{
    ++m_generation;
    m_videoOutputs = 0;
    m_adjustPending = false;
}

bool LibVlcPlayer::hasMedia() const
{
    libvlc_media_t* media = libvlc_media_player_get_media(m_player);
    if (!media)
        return false;
    libvlc_media_release(media);
    return true;
}

void LibVlcPlayer::setMedia(const platform::Url& url)
{
    libvlc_media_t* media =
        url.isFileUrl() ? libvlc_media_new_path(m_library->instance(), url.localPath().toUtf8().constData())
                        : libvlc_media_new_location(m_library->instance(), url.absoluteString().toUtf8().constData());
    if (!media)
        return;
    // Replacing the media of a playback waits for it to end, as a stop does.
    if (hasRunningInput(m_player)) {
        reportStatistics();
        replacePlayer(false);
    }
    startNewPlayback();
    libvlc_media_player_set_media(m_player, media);
    libvlc_media_release(media);
}

void LibVlcPlayer::play()
{
    // A video output that starts with the adjust filter on, or gets it while libVLC 3 still
    // sets it up, finds no picture converter and shows nothing: without an output, this
    // starts a playback, and the filter goes on once its pictures flow.
    if (m_videoOutputs == 0) {
        startNewPlayback();
        if (m_adjustFilterOn) {
            libvlc_video_set_adjust_int(m_player, libvlc_adjust_Enable, 0);
            m_adjustFilterOn = false;
        }
    }
    libvlc_media_player_play(m_player);
}

void LibVlcPlayer::pause()
{
    libvlc_media_player_set_pause(m_player, 1);
}

void LibVlcPlayer::stop()
{
    reportStatistics();
    startNewPlayback();
    if (hasRunningInput(m_player))
        replacePlayer(true);
}

bool LibVlcPlayer::isPlaying() const
{
    return libvlc_media_player_is_playing(m_player) != 0;
}

PlayerState LibVlcPlayer::state() const
{
    return playerState(libvlc_media_player_get_state(m_player));
}

std::optional<Time> LibVlcPlayer::time() const
{
    const libvlc_time_t time = libvlc_media_player_get_time(m_player);
    if (time < 0)
        return std::nullopt;
    return Time(time);
}

std::optional<Time> LibVlcPlayer::remainingTime() const
{
    const libvlc_time_t time = libvlc_media_player_get_time(m_player);
    const libvlc_time_t length = libvlc_media_player_get_length(m_player);
    if (time < 0 || length <= 0)
        return std::nullopt;
    return Time(-std::max<qint64>(length - time, 0));
}

float LibVlcPlayer::position() const
{
    return std::max(libvlc_media_player_get_position(m_player), 0.0f);
}

void LibVlcPlayer::setPosition(float position)
{
    libvlc_media_player_set_position(m_player, position);
}

void LibVlcPlayer::jumpForward(qint64 seconds)
{
    seekBy(seconds * 1000);
}

void LibVlcPlayer::jumpBackward(qint64 seconds)
{
    seekBy(-seconds * 1000);
}

void LibVlcPlayer::shortJumpBackward()
{
    jumpBackward(shortJumpSeconds);
}

void LibVlcPlayer::seekBy(qint64 milliseconds)
{
    const libvlc_time_t time = libvlc_media_player_get_time(m_player);
    if (time < 0)
        return;
    const libvlc_time_t length = libvlc_media_player_get_length(m_player);
    const qint64 end = length > 0 ? length : std::numeric_limits<qint64>::max();
    libvlc_media_player_set_time(m_player, std::clamp<qint64>(time + milliseconds, 0, end));
}

void LibVlcPlayer::setAudioVolume(int volume)
{
    m_volume = volume;
    libvlc_audio_set_volume(m_player, volume);
}

void LibVlcPlayer::setAdjustment(std::optional<float>& kept, float value)
{
    kept = value;
    if (m_videoOutputs > 0 && !m_adjustPending)
        applyAdjustments();
}

void LibVlcPlayer::applyAdjustments()
{
    if (!m_brightness && !m_saturation && !m_contrast)
        return;
    // The values take effect only once the adjust filter is on.
    if (!m_adjustFilterOn) {
        libvlc_video_set_adjust_int(m_player, libvlc_adjust_Enable, 1);
        m_adjustFilterOn = true;
    }
    if (m_brightness)
        libvlc_video_set_adjust_float(m_player, libvlc_adjust_Brightness, *m_brightness);
    if (m_saturation)
        libvlc_video_set_adjust_float(m_player, libvlc_adjust_Saturation, *m_saturation);
    if (m_contrast)
        libvlc_video_set_adjust_float(m_player, libvlc_adjust_Contrast, *m_contrast);
}

void LibVlcPlayer::setBrightness(float value)
{
    setAdjustment(m_brightness, value);
}

void LibVlcPlayer::setSaturation(float value)
{
    setAdjustment(m_saturation, value);
}

void LibVlcPlayer::setContrast(float value)
{
    setAdjustment(m_contrast, value);
}

QSize LibVlcPlayer::videoSize() const
{
    unsigned width = 0;
    unsigned height = 0;
    if (libvlc_video_get_size(m_player, 0, &width, &height) != 0)
        return QSize(0, 0);
    return QSize(int(width), int(height));
}

} // namespace lumivast::vlc
