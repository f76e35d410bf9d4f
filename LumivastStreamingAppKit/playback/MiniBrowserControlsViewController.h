#pragma once

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/playback/MediaControlsModel.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PipControlsConfig.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"

#include <QPoint>
#include <QWidget>

#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

class ChromeMediaButton;
class ContentSettingService;
class ContentViewerService;
class ToolBarButton;
struct MouseTracking;

// The window content coordinator, as the control bar of a tool window reaches it.
class MiniBrowserControlsViewControllerDelegate : public platform::WeaklyReferenced<MiniBrowserControlsViewControllerDelegate> {
public:
    virtual ~MiniBrowserControlsViewControllerDelegate() = default;

    // The volume accessory opens next to the anchor, or closes (`hide`).
    virtual void toggleVolumeAccessory(QWidget* anchoringView, bool hide) = 0;
    // `presenter` is the view controller presenting a popover, or the window of a floating
    // panel.
    virtual void showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating) = 0;
    virtual void handleNavigation(WebNavigationAction action) = 0;
    virtual bool canHandleNavigation(WebNavigationAction action) const = 0;
    virtual void showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem) = 0;
    // The application's panic action: every window hides when one is visible, else all show.
    virtual void panicAction() = 0;
};

// The volume button's image: "pip_volume_off" while muted or at 0 or less, "pip_volume_high"
// from 0.51 to 1.0, "pip_volume_low" for every other volume (the gaps below 0.1, between 0.5
// and 0.51, and above 1.0 included).
QString volumeButtonImageName(bool isMuted, double volume);
// The mode button's image: "mini_browser_mode_icon" only while the viewer says its video is
// zoomed; "mini_browser_theater_mode_icon" otherwise, also when it cannot tell.
QString zoomButtonImageName(std::optional<bool> isVideoZoomed);
// The mode button's tool tip for a picture-in-picture state.
QString browserModeToolTip(const PIPState& state);
// Where the rate menu opens in the rate button (top-down, the button's own coordinates): below
// it, unless the bar's window lies higher than its parent window (y-up origins), then lifted by
// the button's height and 14 points for each of the eight rates.
QPoint playbackRateMenuLocation(double barWindowOriginY, double parentWindowOriginY, int buttonHeight);

// What the control bar shows and does, on one main window's services: the shared media-controls
// model (browser as its picture-in-picture mode), the theatre/browser mode button and the
// volume and mute state of the window's content settings. Main thread only.
class MiniBrowserControlsViewControllerViewModel : public MediaControlsModel {
public:
    MiniBrowserControlsViewControllerViewModel(std::shared_ptr<ContentViewerService> contentViewerService,
                                               std::shared_ptr<PIPService> pipService,
                                               std::shared_ptr<ContentSettingService> contentSettingService);

    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }

    // The name of the mode button's image; none until the first video state, and set before
    // stateChange() tells of the state.
    const platform::Property<std::optional<QString>>& zoomButtonImage() const { return m_zoomButtonImage; }
    // One event for every volume, mute or "ContentSettingChange" of the window's settings.
    platform::Signal<platform::Void> volumeButtonStateObserver() const { return m_volumeButtonStateObserver; }

    QString volumeButtonImageName() const;

    // Theatre becomes browser mode and back, silently, then the viewer zooms the other way.
    void toggleBrowserMode();

private:
    std::optional<bool> isVideoZoomed() const;

    std::shared_ptr<ContentSettingService> m_contentSettingService;
    platform::Property<std::optional<QString>> m_zoomButtonImage{std::nullopt};
    platform::PassthroughSubject<platform::Void> m_volumeButtonStateObserver;
    platform::NotificationToken m_contentSettingServiceObserver;
    platform::DisposeBag m_disposeBag;
};

// The rounded dark bar a main window shows in its tool window while in picture-in-picture:
// panic, play/pause, skip back, playback rate, skip forward, volume, filters, theatre/browser
// mode, leave picture-in-picture, and in browser mode back, forward, reload and more actions.
// The view model decides; the bar shows its state and forwards the clicks. The media row and
// the volume button stay hidden until a video state with a video arrives. Main thread only.
class MiniBrowserControlsViewController : public QWidget, public ToolWindowViewProvider {
    Q_OBJECT
public:
    static constexpr int volumeButtonSide = 36;

    explicit MiniBrowserControlsViewController(std::unique_ptr<MiniBrowserControlsViewControllerViewModel> viewModel,
                                               QWidget* parent = nullptr);
    ~MiniBrowserControlsViewController() override;

    MiniBrowserControlsViewControllerViewModel& viewModel() const { return *m_viewModel; }

    MiniBrowserControlsViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MiniBrowserControlsViewControllerDelegate> delegate);

    // Each event refreshes the back and forward buttons from the delegate.
    void setNavigationStateChange(const platform::PassthroughSubject<platform::Void>& subject);
    void updateNavigationButtons();

    QWidget* rootStackView() const override { return m_rootStackView; }
    QWidget* browserModeControlsStackView() const { return m_browserModeControlsStackView; }
    QWidget* mediaControlsStackView() const { return m_mediaControlsStackView; }
    ToolBarButton* playPauseButton() const { return m_playPauseButton; }
    ToolBarButton* panicButton() const { return m_panicButton; }
    ChromeMediaButton* browserBackButton() const { return m_browserBackButton; }
    ChromeMediaButton* browserForwardButton() const { return m_browserForwardButton; }
    ChromeMediaButton* browserReloadButton() const { return m_browserReloadButton; }
    ChromeMediaButton* moreActionsButton() const { return m_moreActionsButton; }
    ChromeMediaButton* contentSettingsButton() const { return m_contentSettingsButton; }
    ChromeMediaButton* playbackRateButton() const { return m_playbackRateButton; }
    ChromeMediaButton* browserModeButton() const { return m_browserModeButton; }
    ChromeMediaButton* pipButton() const { return m_pipButton; }
    ChromeMediaButton* skipBackButton() const { return m_skipBackButton; }
    ChromeMediaButton* skipForwardButton() const { return m_skipForwardButton; }
    ChromeMediaButton* volumeButton() const { return m_volumeButton; }
    // The buttons in the order the keyboard visits them, as the bar reads; none takes the
    // keyboard itself (the bar's window never does): stand-ins in the window it serves do.
    QList<QWidget*> keyboardControls() const;
    // The name of the image each button shows last set by the bar.
    QString volumeImageName() const { return m_volumeImageName; }
    QString browserModeImageName() const { return m_browserModeImageName; }

    const PipControlsConfig& controlsConfig() const { return m_controlsConfig; }

    // The actions of the buttons.
    void playbackRateButtonClicked();
    void contentSettingsButtonClicked();
    void moreActionButtonClicked();

private:
    void applyPIPState();
    void applyVideoState(const ContentViewerVideoState& state);
    void refreshPlayPauseControls();
    void refreshVolumeButton();
    void fitToolWindow();
    void followVolumeButtonTracking(const MouseTracking& tracking);

    std::unique_ptr<MiniBrowserControlsViewControllerViewModel> m_viewModel;
    platform::WeakReference<MiniBrowserControlsViewControllerDelegate> m_delegate;
    QWidget* m_rootStackView;
    QWidget* m_browserModeControlsStackView;
    QWidget* m_mediaControlsStackView;
    ToolBarButton* m_playPauseButton;
    ToolBarButton* m_panicButton;
    ChromeMediaButton* m_browserBackButton;
    ChromeMediaButton* m_browserForwardButton;
    ChromeMediaButton* m_browserReloadButton;
    ChromeMediaButton* m_moreActionsButton;
    ChromeMediaButton* m_contentSettingsButton;
    ChromeMediaButton* m_playbackRateButton;
    ChromeMediaButton* m_browserModeButton;
    ChromeMediaButton* m_pipButton;
    ChromeMediaButton* m_skipBackButton;
    ChromeMediaButton* m_skipForwardButton;
    ChromeMediaButton* m_volumeButton;
    QString m_volumeImageName;
    QString m_browserModeImageName;
    PipControlsConfig m_controlsConfig;
    platform::NotificationToken m_pipObserver;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
