/*
 * Stands in for the media service and its player in tests: commands become text lines in a string
 * list and nothing is played. The service owns the list and gives its player a reference to it, so
 * a test reads the calls through the service. What the player answers, such as its times and
 * position, comes from public fields that a test sets. play, pause and loadMedia also change the
 * playing field, so code that asks isPlaying after one of them gets a matching answer.
 */
#pragma once

#include "LumivastStreamingAppKit/playback/MediaService.h"

#include <QStringList>
#include <QWidget>

namespace lumivast::test {

// Writes down every control it is given; tests set what it reports.
class RecordingMediaPlayer final : public MediaPlayer {
public:
    explicit RecordingMediaPlayer(QStringList& calls) : m_calls(calls) {}

    platform::WeakReference<MediaPlayerDelegate> delegate() const override { return m_delegate; }
    void setDelegate(platform::WeakReference<MediaPlayerDelegate> delegate) override { m_delegate = std::move(delegate); }
    bool isPlaying() const override { return playing; }
    QString time() const override { return currentTime; }
    QString remainingTime() const override { return remaining; }
    float position() const override { return currentPosition; }

    void setPostion(float value) override { m_calls << QStringLiteral("setPostion %1").arg(value); }
    void play() override
    {
        m_calls << QStringLiteral("play");
        playing = true;
    }
    void pause() override
    {
        m_calls << QStringLiteral("pause");
        playing = false;
    }
    // Unlike pause, this leaves playing as it is.
    void stop() override { m_calls << QStringLiteral("stop"); }
    void setVolume(std::int32_t volume) override { m_calls << QStringLiteral("setVolume %1").arg(volume); }
    void loadMedia(const platform::Url& url) override
    {
        m_calls << QStringLiteral("loadMedia ") + url.lastPathComponent();
        playing = true;
    }
    void rewind(std::int32_t seconds) override { m_calls << QStringLiteral("rewind %1").arg(seconds); }
    void forward(std::int32_t seconds) override { m_calls << QStringLiteral("forward %1").arg(seconds); }
    void setValue(double value, ContentSetting setting) override
    {
        // Indexed by the number of the ContentSetting, so the order here has to match the order of
        // the enum's values.
        static const QStringList names{"alpha", "brightness", "saturation", "contrast", "currentVideoVolume"};
        m_calls << QStringLiteral("setValue %1 %2").arg(names.at(int(setting))).arg(value);
    }

    bool playing = false;
    QString currentTime;
    QString remaining;
    float currentPosition = 0.0f;

private:
    // Belongs to the service, which therefore has to outlive the player's last command.
    QStringList& m_calls;
    platform::WeakReference<MediaPlayerDelegate> m_delegate;
};

class RecordingMediaService final : public MediaService {
public:
    QWidget* makeVideoView(const QRect& frame) override
    {
        ++videoViews;
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("videoView"));
        view->setGeometry(frame);
        return view;
    }
    std::unique_ptr<MediaPlayer> makeMediaPlayer(QWidget*) override
    {
        auto made = std::make_unique<RecordingMediaPlayer>(calls);
        // Kept without ownership: valid as long as the caller keeps the returned player, and
        // replaced when another one is made.
        player = made.get();
        return made;
    }

    int videoViews = 0;
    QStringList calls;
    RecordingMediaPlayer* player = nullptr;
};

} // namespace lumivast::test
