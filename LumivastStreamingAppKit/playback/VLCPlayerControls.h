#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerTimeSlider.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLabel;
class QSlider;

namespace lumivast {

// What the local player's controls overlay sends to the player it steers.
class VLCPlayerControlsDelegate : public platform::WeaklyReferenced<VLCPlayerControlsDelegate> {
public:
    virtual ~VLCPlayerControlsDelegate() = default;

    virtual void playPauseButtonClicked() = 0;
    virtual void rewindTenSecondsButtonClicked() = 0;
    virtual void forwardTenSecondsButtonClicked() = 0;
    virtual void localFileButtonClicked() = 0;
    // The user moved the time slider to a new position.
    virtual void videoTimeSliderChanged() = 0;
    // After every change of the volume slider's value, whoever made it.
    virtual void volumeSliderChange() = 0;
};

// The local player's controls overlay, which shows what the player reports and sends what its
// controls ask for to its delegate: play/pause, 10-second rewind and forward, open file, both
// times, a time slider and a volume slider on a rounded translucent panel, with the fades that
// hide it and compact it. Main thread only.
class VLCPlayerControls : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMs = 500;
    static constexpr int panelHeight = 78;
    // The rewind and forward buttons' images, each labelled with the seconds it jumps.
    static const QString& rewindImageName();
    static const QString& forwardImageName();

    explicit VLCPlayerControls(QWidget* parent = nullptr);

    // Held weakly; none at first.
    void setDelegate(platform::WeakReference<VLCPlayerControlsDelegate> delegate) { m_delegate = std::move(delegate); }

    QAbstractButton* playPauseButton() const { return m_playPauseButton; }
    QAbstractButton* rewindButton() const { return m_rewindButton; }
    QAbstractButton* forwardButton() const { return m_forwardButton; }
    QAbstractButton* localFileButton() const { return m_localFileButton; }
    QLabel* currentTimeLabel() const { return m_currentTimeLabel; }
    QLabel* remainingTimeLabel() const { return m_remainingTimeLabel; }
    VLCPlayerTimeSlider* videoTimeSlider() const { return m_videoTimeSlider; }
    // 0 to 100 on libVLC's volume scale.
    QSlider* volumeSlider() const { return m_volumeSlider; }
    QWidget* volumeStackView() const { return m_volumeStackView; }
    // The controls in the order the keyboard visits them, as they read: the volume slider, rewind,
    // play/pause, forward, open file, then the time slider. None takes the keyboard itself.
    QList<QWidget*> keyboardControls() const;

    // The image the play/pause button shows: "vlc_pause_button" while playing, else
    // "vlc_play_button".
    const QString& playPauseImageName() const { return m_playPauseImageName; }
    void setPlaying(bool playing);
    void setTimes(const QString& current, const QString& remaining);

    // Fades the panel's alpha to 0 or 1 over fadeMs; it is hidden once faded out, and shown from
    // the start of a fade in.
    void fade(bool hidden);
    // The compact panel fades out the volume group and the rewind, forward and open-file
    // buttons.
    void fadeToCompact(bool compact);
    // For a window of its own over a native video: no panel is painted, and what shows around
    // the controls' edges is dark.
    void standOnItsOwn();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    void connectControls();
    void sendToDelegate(void (VLCPlayerControlsDelegate::*action)());

    platform::WeakReference<VLCPlayerControlsDelegate> m_delegate;
    QAbstractButton* m_playPauseButton = nullptr;
    QAbstractButton* m_rewindButton = nullptr;
    QAbstractButton* m_forwardButton = nullptr;
    QAbstractButton* m_localFileButton = nullptr;
    QLabel* m_currentTimeLabel = nullptr;
    QLabel* m_remainingTimeLabel = nullptr;
    VLCPlayerTimeSlider* m_videoTimeSlider = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QWidget* m_volumeStackView = nullptr;
    QString m_playPauseImageName;
    bool m_onItsOwn = false;
};

} // namespace lumivast
