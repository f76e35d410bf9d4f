#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/reactive/Property.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"

#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace lumivast {

class ContentViewerService;
class HistoryFavIconProvider;
class PIPService;

// What the media controls under a main window's toolbar show and do, on the window's own
// services: the video's state and rate as its content viewer service reports them, the media
// being watched, and the commands of the panel's buttons, sent to the window's current content
// viewer (nothing without one). Main thread only.
class ChromeMediaControlsControllerViewModel {
public:
    // Follows the service's video state from now on, its current value first.
    ChromeMediaControlsControllerViewModel(std::shared_ptr<ContentViewerService> contentViewerService,
                                           std::shared_ptr<PIPService> pipService,
                                           std::shared_ptr<HistoryFavIconProvider> historyFavIconProvider);
    ChromeMediaControlsControllerViewModel(const ChromeMediaControlsControllerViewModel&) = delete;
    ChromeMediaControlsControllerViewModel& operator=(const ChromeMediaControlsControllerViewModel&) = delete;

    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }

    const ContentViewerVideoState& currentVideoState() const { return m_currentVideoState; }
    // One event after every video state the service reports, once the rate has followed it.
    platform::Signal<platform::Void> didChange() const { return m_didChange; }
    // `normal` at first; follows the video's rate and the menu's choices.
    const platform::Property<PlaybackRate>& playbackRate() const { return m_playbackRate.rate(); }

    // The play/pause image for the current video state (see playPauseImage()).
    std::optional<QPixmap> playPauseImage(QSize size, qreal devicePixelRatio) const;

    // Skip back 10 s, play or pause, skip forward 30 s.
    void jumpBack();
    void togglePlayPause();
    void jumpForward();
    // Off becomes on(theater), on becomes off; then "PIPServiceChange".
    void togglePIP();

    // Pops the rate menu up below the button, at (0, its height) in its coordinates; the menu
    // deletes itself when it closes.
    QMenu* showPlaybackRateMenu(QWidget* button);
    void playbackRateSelected(const QAction& item);

    // The favicon of the current media's address, when it has one; none without media or
    // address. The provider may answer later, and not at all for a download that fails
    // without an image.
    void loadFavicon(std::function<void(const std::optional<QImage>&)> completion);

private:
    void sendCommand(const ContentViewerCommand& command);

    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<HistoryFavIconProvider> m_historyFavIconProvider;
    ContentViewerVideoState m_currentVideoState = ContentViewerVideoState::noVideo();
    platform::PassthroughSubject<platform::Void> m_didChange;
    PlaybackRateSelection m_playbackRate;
    platform::DisposeBag m_disposeBag;
    // Menus hold it weakly: a choice made after the view model is gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace lumivast
