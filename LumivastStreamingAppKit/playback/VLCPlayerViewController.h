#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"
#include "LumivastStreamingAppKit/playback/MediaService.h"
#include "LumivastStreamingAppKit/web/ContentViewer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class LocalFileAccessor;
class Navigation;
class NavigationService;
class SiteService;

// The window's services the native player works with.
struct VLCPlayerViewModel {
    std::shared_ptr<ContentViewerService> contentViewerService;
    std::shared_ptr<ContentSettingService> contentSettingService;
    std::shared_ptr<NavigationService> navigationService;
    std::shared_ptr<SiteService> siteService;
};

// The native player tab of a main window: an empty black screen with its controls overlay until
// the window's navigation service asks for a local file (already when the view model is set, or
// later), which it then plays through the container's MediaService in a video view under the
// overlay. Another navigation pauses what plays. Without a media service nothing plays. As the
// window's content viewer it reports no video without a player, else playing or paused (no
// rate), and takes play, pause and togglePlayPause. Each time it is about to show it becomes
// the window's current content viewer. Main thread only.
class VLCPlayerViewController : public QWidget,
                                public ContentViewer,
                                public MediaPlayerDelegate,
                                public Storyboardable<VLCPlayerViewController> {
    Q_OBJECT
public:
    static constexpr int mediaControlsFadeMs = 500;

    explicit VLCPlayerViewController(QWidget* parent = nullptr);
    ~VLCPlayerViewController() override;

    const std::shared_ptr<VLCPlayerViewModel>& viewModel() const { return m_viewModel; }
    void setViewModel(std::shared_ptr<VLCPlayerViewModel> viewModel);
    // None until a local file was asked for and a media service made one.
    MediaPlayer* mediaPlayer() const { return m_mediaPlayer.get(); }

    // The controls overlay along the bottom edge.
    QWidget* mediaControlsHud() const { return m_mediaControlsHud; }
    // Fades the overlay's alpha to 0 or 1 over 0.5 s; its hidden state follows when done.
    void setMediaControlsHudHidden(bool hidden);
    // Fades a hidden overlay in and restarts the automatic hiding.
    void showMediaControlsHud();
    // The single-shot timer of the automatic hiding (4 s unless whoever arms it says
    // otherwise); it runs autoHideMediaControlsHud().
    QTimer& mediaHudAutoHideTimer() { return m_mediaHudAutoHideTimer; }
    void autoHideMediaControlsHud();

    // ---- ContentViewer
    ContentViewerVideoState videoContentState() const override;
    void onContentViewerStateChange(StateChangeCallback callback) override { m_stateChange = std::move(callback); }
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }
    std::optional<ContentViewerType> contentViewerKind() const override { return ContentViewerType::local; }

    // ---- MediaPlayerDelegate
    void playerStateDidChange(const platform::Notification& event) override;
    void playerTimeDidChange(const platform::Notification&) override {}
    void playerDidReachEnd() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutMediaControlsHud();
    void navigationDidChange(const Navigation& navigation);
    void loadLocalFile(const std::shared_ptr<LocalFileAccessor>& accessor);
    bool makeMediaPlayer();

    platform::NotificationToken m_navigationObserver;
    QWidget* m_videoView = nullptr;
    std::unique_ptr<MediaPlayer> m_mediaPlayer;
    std::shared_ptr<LocalFileAccessor> m_fileAccessor;

    std::shared_ptr<VLCPlayerViewModel> m_viewModel;
    QWidget* m_mediaControlsHud;
    QTimer m_mediaHudAutoHideTimer;
    StateChangeCallback m_stateChange;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, VLCPlayerViewController)

} // namespace lumivast
