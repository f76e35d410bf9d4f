#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/platform/events/reactive/ReplaySubject.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"

#include <QPixmap>
#include <QPoint>

#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace lumivast {

class ContentViewerService;

// What every media control bar of a main window shows and sends, on the window's own services:
// the video's state and rate as its content viewer service reports them (the current state
// first), play/pause, the skips, the rate menu and the picture-in-picture button. Commands go to
// the window's current content viewer; without one nothing is sent. Main thread only.
class MediaControlsModel {
public:
    // `pipMode` is the mode the bar's picture-in-picture button turns on.
    MediaControlsModel(std::shared_ptr<ContentViewerService> contentViewerService, std::shared_ptr<PIPService> pipService,
                       PIPMode pipMode);
    MediaControlsModel(const MediaControlsModel&) = delete;
    MediaControlsModel& operator=(const MediaControlsModel&) = delete;

    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }

    const ContentViewerVideoState& currentVideoState() const { return m_currentVideoState; }
    // Every video state, once the state and the rate have followed it; replays the last one.
    platform::Signal<ContentViewerVideoState> stateChange() const { return m_stateChange; }
    // `normal` at first; follows the video's rate and the menu's choices.
    const platform::Property<PlaybackRate>& playbackRate() const { return m_playbackRate.rate(); }

    // The play/pause image for the current video state (see lumivast::playPauseImage()).
    std::optional<QPixmap> playPauseImage(QSize size, qreal devicePixelRatio) const;

    // Skip back 10 s, play or pause, skip forward 30 s.
    void jumpBack();
    void togglePlayPause();
    void jumpForward();
    // Off becomes on in the bar's mode, on becomes off; then "PIPServiceChange".
    void togglePIP();

    // Pops the rate menu up at `location` in the button's coordinates; the menu deletes itself
    // when it closes.
    QMenu* showPlaybackRateMenu(QWidget* button, const QPoint& location);
    void playbackRateSelected(const QAction& item);

protected:
    void sendCommand(const ContentViewerCommand& command);

private:
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    PIPMode m_pipMode;
    ContentViewerVideoState m_currentVideoState = ContentViewerVideoState::noVideo();
    platform::ReplaySubject<ContentViewerVideoState> m_stateChange{1};
    PlaybackRateSelection m_playbackRate;
    platform::DisposeBag m_disposeBag;
    // Menus hold it weakly: a choice made after the model is gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumivast
