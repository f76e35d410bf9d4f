/*
 * Stands in for a real player in tests, with no playback behind it. Queries return public fields
 * that the test sets, while controls only append a line to a shared log and change none of those
 * fields: play() leaves isPlaying() as it was. Assigning a field notifies nobody, so the test
 * calls a send method afterwards to pass the change on.
 */
#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "Lumivast_Streaming/vlc/Player.h"

#include <QStringList>

#include <memory>

namespace lumivast::test {

// A player that answers what the test sets and writes every control it receives to a log
// that outlives it.
class FakePlayer final : public vlc::Player {
public:
    // The default argument is evaluated anew for each construction, so players made without a log
    // do not share one. Pass the same pointer to several players to get their calls in one
    // sequence.
    explicit FakePlayer(std::shared_ptr<QStringList> log = std::make_shared<QStringList>()) : m_log(std::move(log)) {}
    // Shows in the log when the owner let the player go. To read it, copy the pointer from log()
    // before giving the player away.
    ~FakePlayer() override { m_log->append(QStringLiteral("released")); }

    std::shared_ptr<QStringList> log() const { return m_log; }

    bool media = false;
    bool playing = false;
    vlc::PlayerState playerState = vlc::PlayerState::stopped;
    std::optional<vlc::Time> elapsed;
    std::optional<vlc::Time> remaining;
    float currentPosition = 0.0f;
    QSize size = QSize(0, 0);

    void sendStateChanged() { notifyStateChanged(); }
    void sendTimeChanged() { notifyTimeChanged(); }

    bool hasMedia() const override { return media; }
    void setMedia(const platform::Url& url) override { record("setMedia " + url.absoluteString()); }
    void play() override { record("play"); }
    void pause() override { record("pause"); }
    void stop() override { record("stop"); }
    bool isPlaying() const override { return playing; }
    vlc::PlayerState state() const override { return playerState; }
    std::optional<vlc::Time> time() const override { return elapsed; }
    std::optional<vlc::Time> remainingTime() const override { return remaining; }
    float position() const override { return currentPosition; }
    // QString::number keeps up to six significant digits, so 0.25f is logged as "setPosition
    // 0.25".
    void setPosition(float position) override { record("setPosition " + QString::number(position)); }
    void jumpForward(qint64 seconds) override { record("jumpForward " + QString::number(seconds)); }
    void jumpBackward(qint64 seconds) override { record("jumpBackward " + QString::number(seconds)); }
    void shortJumpBackward() override { record("shortJumpBackward"); }
    void setAudioVolume(int volume) override { record("volume " + QString::number(volume)); }
    void setBrightness(float value) override { record("brightness " + QString::number(value)); }
    void setSaturation(float value) override { record("saturation " + QString::number(value)); }
    void setContrast(float value) override { record("contrast " + QString::number(value)); }
    QSize videoSize() const override { return size; }

private:
    void record(const QString& line) { m_log->append(line); }
    std::shared_ptr<QStringList> m_log;
};

} // namespace lumivast::test
