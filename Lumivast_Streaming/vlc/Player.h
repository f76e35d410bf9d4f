#pragma once

#include "Lumivast_Streaming/vlc/Time.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

namespace lumivast::platform {
class Url;
}

namespace lumivast::vlc {

// The numbers the player's callers test against.
enum class PlayerState : int {
    stopped = 0,
    opening = 1,
    buffering = 2,
    ended = 3,
    error = 4,
    playing = 5,
    paused = 6,
};

// What a player tells its delegate; `object` is the player that sent it.
struct PlayerNotification {
    QString name;
    QPointer<QObject> object;
};

inline const QString playerStateChangedNotification = QStringLiteral("MediaPlayerStateChanged");
inline const QString playerTimeChangedNotification = QStringLiteral("MediaPlayerTimeChanged");

class PlayerDelegate {
public:
    virtual void mediaPlayerStateChanged(const PlayerNotification& notification) = 0;
    virtual void mediaPlayerTimeChanged(const PlayerNotification& notification) = 0;

protected:
    ~PlayerDelegate() = default;
};

// A media player. Main thread only: its delegate is called there, whatever thread the media
// library reports on, and never once the player is gone.
class Player : public QObject {
    Q_OBJECT

public:
    // Not owned; the owner clears it before it goes.
    void setDelegate(PlayerDelegate* delegate) { m_delegate = delegate; }
    PlayerDelegate* delegate() const { return m_delegate; }

    virtual bool hasMedia() const = 0;
    // Replaces the media; what cannot be played shows in later state changes.
    virtual void setMedia(const platform::Url& url) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    virtual PlayerState state() const = 0;

    // Empty while there is nothing playing to time (no media, stopped, length not known yet
    // for the time left).
    virtual std::optional<Time> time() const = 0;
    virtual std::optional<Time> remainingTime() const = 0;

    // 0.0 to 1.0; 0.0 without media.
    virtual float position() const = 0;
    virtual void setPosition(float position) = 0;

    // Relative seeks, kept within the media's start and end.
    virtual void jumpForward(qint64 seconds) = 0;
    virtual void jumpBackward(qint64 seconds) = 0;
    // Back by shortJumpSeconds.
    virtual void shortJumpBackward() = 0;
    static constexpr qint64 shortJumpSeconds = 5;

    // The audio output's volume, 100 being the medium's own level.
    virtual void setAudioVolume(int volume) = 0;

    // Picture adjustments, 1.0 neutral: brightness and contrast 0.0 to 2.0, saturation 0.0
    // to 3.0.
    virtual void setBrightness(float value) = 0;
    virtual void setSaturation(float value) = 0;
    virtual void setContrast(float value) = 0;

    // The picture's size in pixels; empty (0 × 0) until the library knows it.
    virtual QSize videoSize() const = 0;

protected:
    using QObject::QObject;

    // Tell the delegate, on the calling (main) thread.
    void notifyStateChanged();
    void notifyTimeChanged();

private:
    PlayerDelegate* m_delegate = nullptr;
};

} // namespace lumivast::vlc
