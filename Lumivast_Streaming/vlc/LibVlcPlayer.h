#pragma once

#include "Lumivast_Streaming/vlc/Player.h"

#include <qwindowdefs.h>

#include <atomic>
#include <optional>
#include <memory>

struct libvlc_media_player_t;
struct libvlc_event_t;

namespace lumivast::vlc {

class Library;
class VideoFrames;
class VideoView;

// A Player over libVLC. libVLC reports on its own threads, where it must not be called
// again: every report is queued to the main thread and turned into a delegate call there,
// where the player's state is read afresh. Picture adjustments are kept and applied to each
// video output of a playback once its pictures flow. A player drawing into a native window
// stops when that window goes, and takes up the playback again where it was in the view's
// next window.
//
// Ending a playback (stop(), new media, the native window going, the player's end) waits for
// libVLC's input thread, decoders and video output, as long as a slow disk or display makes
// it: the playback's libVLC player is handed to a thread of its own to stop and release, and a
// new one, with the same media, window and volume, takes its place at once.
class LibVlcPlayer final : public Player {
    Q_OBJECT

public:
    // A player on the library whose pictures go to `view` (none: a player without a picture);
    // empty when the library is absent or libVLC cannot make a player.
    static std::unique_ptr<LibVlcPlayer> make(std::shared_ptr<Library> library, VideoView* view);

    // Detaches from libVLC's reports, stops playback and releases the player.
    ~LibVlcPlayer() override;

    bool hasMedia() const override;
    void setMedia(const platform::Url& url) override;
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override;
    PlayerState state() const override;
    std::optional<Time> time() const override;
    std::optional<Time> remainingTime() const override;
    float position() const override;
    void setPosition(float position) override;
    void jumpForward(qint64 seconds) override;
    void jumpBackward(qint64 seconds) override;
    void shortJumpBackward() override;
    void setAudioVolume(int volume) override;
    void setBrightness(float value) override;
    void setSaturation(float value) override;
    void setContrast(float value) override;
    QSize videoSize() const override;

private:
    // Where a playback was when its native window went.
    struct Resume {
        qint64 time;
        bool playing;
    };

    LibVlcPlayer(std::shared_ptr<Library> library, libvlc_media_player_t* player, std::shared_ptr<VideoFrames> frames);
    static void handleEvent(const libvlc_event_t* event, void* player);
    void seekBy(qint64 milliseconds);
    void attachEvents();
    void detachEvents();
    // A new libVLC player in place of the current one, which ends in the background.
    void replacePlayer(bool keepMedia);
    void endInBackground(libvlc_media_player_t* player, std::shared_ptr<VideoFrames> frames);
    void videoOutputsChanged(unsigned generation, int count);
    void startNewPlayback();
    void timeChanged();
    void setAdjustment(std::optional<float>& kept, float value);
    void applyAdjustments();
    void drawableAboutToGo();
    void drawableChanged(WId drawable);
    void resumeIfPending();
    // With LUMIVAST_PLAYBACK_STATS=1, a line with the current medium's picture counts.
    void reportStatistics();

    std::shared_ptr<Library> m_library;
    libvlc_media_player_t* m_player;
    QPointer<VideoView> m_view;
    // The native window it draws into, as last handed over; 0 once it went, and for none.
    WId m_drawable = 0;
    std::optional<int> m_volume;
    // Where the pictures are decoded; it outlives the player's decoding, released last.
    std::shared_ptr<VideoFrames> m_frames;
    std::optional<float> m_brightness;
    std::optional<float> m_saturation;
    std::optional<float> m_contrast;
    bool m_adjustFilterOn = false;
    // Video outputs of the current playback, as last reported; reports of an earlier playback
    // (stopped, replaced) that are still queued are told apart by their generation.
    int m_videoOutputs = 0;
    bool m_adjustPending = false;
    std::atomic<unsigned> m_generation = 0;
    std::optional<Resume> m_resume;
};

} // namespace lumivast::vlc
