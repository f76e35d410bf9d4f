#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/playback/MediaService.h"
#include "LumivastStreamingAppKit/playback/UnplayableFile.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerControls.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerTimeSlider.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class KeyboardStandIns;
class LocalFileAccessor;
class Navigation;
class NavigationService;
class OverlayWindow;
class SiteService;

// The window's services the native player works with.
struct VLCPlayerViewControllerViewModel {
    std::shared_ptr<ContentViewerService> contentViewerService;
    std::shared_ptr<ContentSettingService> contentSettingService;
    std::shared_ptr<NavigationService> navigationService;
    std::shared_ptr<SiteService> siteService;
};

// How much of the controls overlay a view of some width has room for: compact drops the volume
// group and the rewind, forward and open-file buttons.
enum class MediaControlsHudType { regular, compact };

// Which placement of the controls overlay wins: its preferred width, centred, or the margins to
// the view's sides.
enum class MediaControlsHudConstraintPriority { width, leadingTrailing };

// The native player tab of a main window, the controller between the libVLC playback and its
// controls overlay (VLCPlayerControls): a video area filled by the view its MediaService makes,
// under the overlay, which it places, fades after the pointer rested and keeps up with the
// player's reports.
//
// The window's navigation service's local files play here, whether they were asked for before
// the player had its services (the request it finds then), before its view was first shown (they
// play once it is) or later (handed to navigationRequested() by the window's content); any other
// navigation pauses what plays. Access to a file (and the folder it was granted
// through) starts on a thread of its own, since that folder may be on a network mount that is
// offline; the file plays once it is granted. It is the window's selected navigation (what the
// window is titled by and reopens) only once its playback runs: a file that cannot be opened or
// decoded shows why over the video (unplayableFileMessage()) and is not recorded. The window's brightness, contrast and saturation
// reach the video. As the window's content viewer it reports no video without a player, else
// playing or paused (no rate), and carries out play, pause and togglePlayPause only.
//
// Where the video draws into a native window (platform::videoDrawsIntoNativeWindow()), no widget
// of the window can cover it: the overlay becomes a window of its own over the video
// (mediaControlsHudWindow()), shaped to its controls, shown and hidden at the end of each fade
// (a window's alpha needs a compositor) and brought back by the pointer moving over the video or
// over itself.
//
// Tab reaches the overlay's controls (VLCPlayerControls::keyboardControls()) through stand-ins
// in the player, in its own window or not, so that the window's keys keep working: the overlay
// shows as the keyboard comes to it and stays while it is there, and fades 4 s after it left. A
// click on the video or the overlay takes the keyboard from the controls; Space then plays and
// pauses again, as the window has it.
//
// The view loads at its first show, so a window that never shows its player holds no media
// player. Without a media service the overlay stays, disabled, and nothing plays. Main thread
// only.
class VLCPlayerViewController : public QWidget,
                                public ContentViewer,
                                public MediaPlayerDelegate,
                                public VLCPlayerControlsDelegate,
                                public VLCPlayerTimeSliderDelegate,
                                public Storyboardable<VLCPlayerViewController> {
    Q_OBJECT
public:
    static constexpr int mediaControlsFadeMs = VLCPlayerControls::fadeMs;
    static constexpr int mediaControlsAutoHideMs = 4000;
    static constexpr int seekSeconds = 10;
    // Narrower views get the compact overlay.
    static constexpr int compactWidthLimit = 360;
    // The overlay's width while the view has room for it, and its margins to the view's sides
    // and bottom otherwise.
    static constexpr int mediaControlsHudPreferredWidth = 480;
    static constexpr int mediaControlsHudMargin = 20;
    static constexpr int endAnimationMs = 250;

    explicit VLCPlayerViewController(QWidget* parent = nullptr);
    ~VLCPlayerViewController() override;

    // The service that makes the video view and the player, given by whoever builds the player:
    // it counts only until the view loads.
    void setMediaService(std::shared_ptr<MediaService> mediaService) { m_mediaService = std::move(mediaService); }

    const std::shared_ptr<VLCPlayerViewControllerViewModel>& viewModel() const { return m_viewModel; }
    // Takes the window's file, requested before (or says it cannot play another navigation),
    // applies the content settings and follows them from then on.
    void setViewModel(std::shared_ptr<VLCPlayerViewControllerViewModel> viewModel);
    // A request of the window's navigation service: a file plays, replacing the one before;
    // anything else pauses what plays. A file without accessor is ignored.
    void navigationRequested(const Navigation& navigation);

    bool isViewLoaded() const { return m_viewLoaded; }
    // Makes the video view and the player (and plays a file that came before) unless done.
    void loadViewIfNeeded();

    // None until the view loaded with a media service.
    MediaPlayer* mediaPlayer() const { return m_mediaPlayer.get(); }
    QWidget* videoContainerView() const { return m_videoContainerView; }
    QWidget* videoView() const { return m_videoView; }
    const std::shared_ptr<LocalFileAccessor>& localFileAccessor() const { return m_localFileAccessor; }
    // The file's URL once its access started; none before.
    const std::optional<platform::Url>& localFileURL() const { return m_localFileURL; }

    // ---- the controls overlay
    VLCPlayerControls* mediaControlsHud() const { return m_mediaControlsHud; }
    // The overlay's own window over a native video window; none otherwise.
    OverlayWindow* mediaControlsHudWindow() const { return m_hudWindow; }
    // Over the video, why the file does not play; hidden while nothing is wrong.
    QLabel* unplayableMessageLabel() const { return m_unplayableMessageLabel; }
    std::optional<MediaControlsHudType> mediaControlsHudType() const { return m_mediaControlsHudType; }
    std::optional<MediaControlsHudConstraintPriority> mediaControlsConstraintPriority() const
    {
        return m_mediaControlsConstraintPriority;
    }

    // The overlay's Tab stops, in the player: the keyboard stays in the window.
    KeyboardStandIns* mediaControlsStandIns() const { return m_mediaControlsStandIns; }
    // Fades the overlay's alpha to 0 or 1 over 0.5 s; its hidden state follows when done. While
    // the keyboard is at one of its controls the overlay stays.
    void setMediaControlsHudHidden(bool hidden);
    // Fades a hidden overlay in and restarts the automatic hiding.
    void showMediaControlsHud();
    // The single-shot timer of the automatic hiding (4 s unless whoever arms it says
    // otherwise); it runs autoHideMediaControlsHud().
    QTimer& mediaHudAutoHideTimer() { return m_mediaHudAutoHideTimer; }
    void autoHideMediaControlsHud();

    // ---- VLCPlayerControlsDelegate
    void playPauseButtonClicked() override;
    void rewindTenSecondsButtonClicked() override;
    void forwardTenSecondsButtonClicked() override;
    // Asks for a file and has the window's navigation service open it.
    void localFileButtonClicked() override;
    void videoTimeSliderChanged() override;
    void volumeSliderChange() override;

    // ---- ContentViewer
    ContentViewerVideoState videoContentState() const override;
    void onContentViewerStateChange(StateChangeCallback callback) override { m_onContentViewerStateChange = std::move(callback); }
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override { return std::nullopt; }
    std::optional<ContentViewerType> contentViewerKind() const override { return ContentViewerType::local; }

    // ---- MediaPlayerDelegate
    void playerStateDidChange(const platform::Notification& event) override;
    void playerTimeDidChange(const platform::Notification& event) override;
    void playerDidReachEnd() override;
    void playerDidFail() override;

    // ---- VLCPlayerTimeSliderDelegate
    void timeSliderDidBeginSeeking() override;
    void timeSliderDidEndSeeking() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VLCPlayerTimeSlider* timeSlider() const { return m_mediaControlsHud->videoTimeSlider(); }
    void putMediaControlsHudInWindow();
    bool isMediaControlsHudShowing() const;
    void viewDidLoad();
    void viewWillAppear();
    void viewDidLayout();
    void layoutMediaControlsHud();
    void applyContentSettings();
    void loadLocalFile(const std::shared_ptr<LocalFileAccessor>& accessor);
    void accessStarted(const platform::Url& url);
    void loadMediaIntoPlayer();
    void recordAsWatched();
    void showUnplayableMessage(const QString& message);
    void play();
    void refreshState();
    void pauseAllVideosNotificationHandler();

    std::shared_ptr<MediaService> m_mediaService;
    std::shared_ptr<VLCPlayerViewControllerViewModel> m_viewModel;
    bool m_viewLoaded = false;

    QWidget* m_videoContainerView = nullptr;
    VLCPlayerControls* m_mediaControlsHud = nullptr;
    KeyboardStandIns* m_mediaControlsStandIns = nullptr;
    QLabel* m_unplayableMessageLabel = nullptr;

    StateChangeCallback m_onContentViewerStateChange;
    QPointer<QWidget> m_videoView;
    std::unique_ptr<MediaPlayer> m_mediaPlayer;
    QTimer m_mediaHudAutoHideTimer;
    OverlayWindow* m_hudWindow = nullptr;
    // A fade out of the overlay's window: it hides when this fires.
    QTimer m_hudWindowFadeOut;
    std::optional<MediaControlsHudType> m_mediaControlsHudType;
    std::optional<MediaControlsHudConstraintPriority> m_mediaControlsConstraintPriority;
    platform::NotificationToken m_contentSettingObserver;
    platform::NotificationToken m_pauseAllVideosObserver;
    std::shared_ptr<LocalFileAccessor> m_localFileAccessor;
    std::optional<platform::Url> m_localFileURL; // as its access started; none until it has
    // Counts the files asked for: an access started or a file looked at for an earlier one is
    // told apart by it.
    unsigned m_loadGeneration = 0;
    // The current file's playback ran, and the window's site service knows.
    bool m_recordedAsWatched = false;
    // The player reported the end, and nothing has moved it since: Play starts over.
    bool m_atEnd = false;
    // A file asked for before the view loaded, played once it does.
    bool m_mediaAwaitsView = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, VLCPlayerViewController)

} // namespace lumivast
