/*
 * Builds the control bar's widgets and keeps their look in step with the view model. Clicks go two
 * ways: playback, skips, mute and mode changes go through the model, while navigation, filters,
 * panic, the volume popover and the more-actions menu go to a weakly held delegate that may be
 * absent. Changes come back through subscriptions that run the refresh methods. Those methods
 * touch buttons all over the bar, so the constructor creates the widgets first and subscribes
 * last. Changes of row visibility end in a new layout of the tool window, because the bar's width
 * changes with them.
 */
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QBoxLayout>
#include <QPointer>

namespace lumivast {

namespace {

constexpr int rootCornerRadius = 16;
constexpr QSize buttonSize{30, 30};
constexpr QSize iconSize{18, 18};
// Wider than the other buttons because it shows the rate as text instead of an icon.
constexpr QSize rateButtonSize{46, 30};
constexpr QSize roundButtonSize{32, 32};
// The rate menu is lifted by this much per rate when it opens above the bar.
constexpr int rateMenuItemHeight = 14;

// Renders the image at the button's own pixel ratio. When no image can be made the icon is
// cleared, so a button does not go on showing the previous one.
void setImage(QAbstractButton* button, const QString& name)
{
    const std::optional<QPixmap> image = platform::vectorImage(name, iconSize, button->devicePixelRatioF());
    button->setIcon(image ? QIcon(*image) : QIcon());
    button->setIconSize(iconSize);
}

// The buttons show images only: `accessibleName` is what a screen reader reads, the tool tip its
// description.
ChromeMediaButton* makeButton(QWidget* parent, const QString& name, const QString& imageName, const QString& accessibleName,
                              const QString& toolTip, QSize size = buttonSize)
{
    auto* button = new ChromeMediaButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    // Empty for the rate button, which shows text, and for the mode button, whose image comes
    // later from the view model.
    if (!imageName.isEmpty())
        setImage(button, imageName);
    return button;
}

// Sets no image: the panic button gets a fixed one from its caller, the play/pause button one that
// follows the video state.
ToolBarButton* makeRoundButton(QWidget* parent, const QString& name, const QString& accessibleName, const QString& toolTip)
{
    auto* button = new ToolBarButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(roundButtonSize);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    return button;
}

// Puts the views side by side in a container that can be hidden as one. The row becomes their
// parent and owner, which is why the constructor makes these buttons with a null parent.
QWidget* makeRow(QWidget* parent, const QString& name, const QList<QWidget*>& views)
{
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* view : views) {
        view->setParent(row);
        layout->addWidget(view);
    }
    return row;
}

// The mode button is named for the mode a press goes to, as its tool tip says.
QString browserModeName(const PIPState& state)
{
    // Every state other than browser mode, off included, gives "Browser mode".
    return state == PIPState::on(PIPMode::browser) ? MiniBrowserControlsViewController::tr("Theatre mode")
                                                   : MiniBrowserControlsViewController::tr("Browser mode");
}

} // namespace

QString volumeButtonImageName(bool isMuted, double volume)
{
    // Mute wins over the volume: muted at 0.8 still gives the off image.
    if (isMuted || volume <= 0)
        return QStringLiteral("pip_volume_off");
    if (volume >= 0.51 && volume <= 1.0)
        return QStringLiteral("pip_volume_high");
    // Takes whatever the two tests above let through: 0.3 and 0.505, but also 1.2.
    return QStringLiteral("pip_volume_low");
}

QString zoomButtonImageName(std::optional<bool> isVideoZoomed)
{
    // The image stands for the mode a press leads to: toggleBrowserMode() turns a zoomed video
    // back to browser mode, so a zoomed video shows the browser icon.
    return isVideoZoomed.value_or(false) ? QStringLiteral("mini_browser_mode_icon") : QStringLiteral("mini_browser_theater_mode_icon");
}

QString browserModeToolTip(const PIPState& state)
{
    return state == PIPState::on(PIPMode::browser) ? QStringLiteral("Theatre Mode (zoom video)") : QStringLiteral("Browser Mode");
}

// With y growing upwards, a bar at 100 under a parent at 500 gives {0, 30} for a 30-pixel button,
// just below it. A bar at 600 over a parent at 100 gives 30 + 14 * 8 = 142, so {0, -142}. Equal
// origins count as below.
QPoint playbackRateMenuLocation(double barWindowOriginY, double parentWindowOriginY, int buttonHeight)
{
    if (barWindowOriginY <= parentWindowOriginY)
        return {0, buttonHeight};
    const int rates = int(PlaybackRate::allCases().size());
    return {0, -(buttonHeight + rateMenuItemHeight * rates)};
}

// ---- view model

MiniBrowserControlsViewControllerViewModel::MiniBrowserControlsViewControllerViewModel(
    std::shared_ptr<ContentViewerService> contentViewerService, std::shared_ptr<PIPService> pipService,
    std::shared_ptr<ContentSettingService> contentSettingService)
    : MediaControlsModel(std::move(contentViewerService), std::move(pipService), PIPMode::browser),
      m_contentSettingService(std::move(contentSettingService))
{
    // Subscribed before any bar: the image is set before the bar hears of the state.
    m_disposeBag.add(stateChange().observe(
        [this](const ContentViewerVideoState&) { m_zoomButtonImage.setValue(zoomButtonImageName(isVideoZoomed())); }));
    // The callbacks capture a copy of the subject instead of `this`, so they do not depend on the
    // model's address. This relies on copies of a subject reaching the same observers.
    platform::PassthroughSubject<platform::Void> volume = m_volumeButtonStateObserver;
    m_contentSettingServiceObserver = m_contentSettingService->observe([volume](ContentSettingService&) mutable { volume.send(); });
    m_disposeBag.add(m_contentSettingService->videoVolumeObserver().observe([volume](const double&) mutable { volume.send(); }));
    m_disposeBag.add(m_contentSettingService->isVideoMutedObserver().observe([volume](const bool&) mutable { volume.send(); }));
}

// Empty in two cases that callers cannot tell apart: there is no viewer, or the viewer itself does
// not know.
std::optional<bool> MiniBrowserControlsViewControllerViewModel::isVideoZoomed() const
{
    const ContentViewer* viewer = contentViewerService()->contentViewer();
    return viewer ? viewer->isVideoZoomed() : std::nullopt;
}

QString MiniBrowserControlsViewControllerViewModel::volumeButtonImageName() const
{
    // Needs the namespace: inside the class the member of the same name hides the free function.
    return lumivast::volumeButtonImageName(m_contentSettingService->isVideoMuted(), m_contentSettingService->volume());
}

// Picks the direction from the viewer's zoom and not from the picture-in-picture state. Zoomed
// gives browser mode and zoom(false); not zoomed, or unknown, gives theatre mode and zoom(true).
// The zoom is read once, before anything changes, so the mode and the command always agree.
void MiniBrowserControlsViewControllerViewModel::toggleBrowserMode()
{
    const bool zoomed = isVideoZoomed().value_or(false);
    // Silent: the picture-in-picture window stays; the bar follows at the viewer's next report.
    pipService()->setPIPState(PIPState::on(zoomed ? PIPMode::browser : PIPMode::theater));
    sendCommand(ContentViewerCommand::zoom(!zoomed));
}

// ---- the bar

QList<QWidget*> MiniBrowserControlsViewController::keyboardControls() const
{
    // The list is fixed: it also holds buttons that are hidden or disabled at the moment.
    return {m_panicButton,        m_playPauseButton,   m_skipBackButton,        m_playbackRateButton, m_skipForwardButton,
            m_volumeButton,       m_contentSettingsButton, m_browserModeButton, m_pipButton,          m_browserBackButton,
            m_browserForwardButton, m_browserReloadButton, m_moreActionsButton};
}

// The order matters. The button pointers have no value until they are assigned here, and the
// refresh methods use them without a check. A subscription may deliver the current value at once,
// so all widgets, the volume button included, must exist before the first one is made.
MiniBrowserControlsViewController::MiniBrowserControlsViewController(
    std::unique_ptr<MiniBrowserControlsViewControllerViewModel> viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel))
{
    setObjectName(QStringLiteral("MiniBrowserControlsViewController"));
    setAccessibleName(tr("Picture in picture controls"));

    auto* rounded = new RoundedCornersView(this);
    rounded->setObjectName(QStringLiteral("rootStackView"));
    rounded->setCornerRadius(rootCornerRadius);
    QPalette palette = rounded->palette();
    palette.setColor(QPalette::Window, style::mediaControlBar::standard().background);
    rounded->setPalette(palette);
    m_rootStackView = rounded;

    m_panicButton = makeRoundButton(m_rootStackView, QStringLiteral("panicButton"), tr("Close"), QStringLiteral("Close"));
    setImage(m_panicButton, QStringLiteral("close"));
    m_panicButton->setLayerBackgroundColor(style::mediaControlBar::standard().closeButton);
    m_playPauseButton = makeRoundButton(m_rootStackView, QStringLiteral("playPauseButton"), tr("Play"), QString());
    // Set by hand because the icon of this button does not go through setImage(), which sets the
    // size for the others.
    m_playPauseButton->setIconSize(iconSize);
    m_playPauseButton->setLayerBackgroundColor(style::mediaControlBar::standard().playButton);

    m_skipBackButton = makeButton(nullptr, QStringLiteral("skipBackButton"), QStringLiteral("chrome_skip_back_button"),
                                  tr("Skip back"), QStringLiteral("Skip Back"));
    m_playbackRateButton = makeButton(nullptr, QStringLiteral("playbackRateButton"), QString(), tr("Playback speed"),
                                      QStringLiteral("Playback Speed"), rateButtonSize);
    m_skipForwardButton = makeButton(nullptr, QStringLiteral("skipForwardButton"), QStringLiteral("chrome_skip_forward_button"),
                                     tr("Skip forward"), QStringLiteral("Skip Forward"));
    m_mediaControlsStackView =
        makeRow(m_rootStackView, QStringLiteral("mediaControlsStackView"), {m_skipBackButton, m_playbackRateButton, m_skipForwardButton});

    m_contentSettingsButton =
        makeButton(m_rootStackView, QStringLiteral("contentSettingsButton"), QStringLiteral("slider_icon"), tr("Filters"),
                                         QStringLiteral("Filters"));
    // Starts without image and tool tip; the zoomButtonImage() subscription below fills in both.
    m_browserModeButton = makeButton(m_rootStackView, QStringLiteral("browserModeButton"), QString(), tr("Browser mode"), QString());
    m_pipButton = makeButton(m_rootStackView, QStringLiteral("pipButton"), QStringLiteral("pip_off"), tr("Exit picture in picture"), QString());

    m_browserBackButton = makeButton(nullptr, QStringLiteral("browserBackButton"), QStringLiteral("back_chevron_button"),
                                     tr("Back"), QStringLiteral("Show Previous Page"));
    m_browserForwardButton = makeButton(nullptr, QStringLiteral("browserForwardButton"), QStringLiteral("forward_chevron_button"),
                                        tr("Forward"), QStringLiteral("Show Next Page"));
    m_browserReloadButton = makeButton(nullptr, QStringLiteral("browserReloadButton"), QStringLiteral("reload_button"),
                                       tr("Reload"), QStringLiteral("Reload This Page"));
    m_moreActionsButton = makeButton(nullptr, QStringLiteral("moreActionsButton"), QStringLiteral("horizontal_dots"), tr("More actions"),
                                     QString());
    m_browserModeControlsStackView =
        makeRow(m_rootStackView, QStringLiteral("browserModeControlsStackView"),
                {m_browserBackButton, m_browserForwardButton, m_browserReloadButton, m_moreActionsButton});

    auto* row = new QHBoxLayout(m_rootStackView);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(6);
    for (QWidget* view : QList<QWidget*>{m_panicButton, m_playPauseButton, m_mediaControlsStackView, m_contentSettingsButton,
                                         m_browserModeButton, m_pipButton, m_browserModeControlsStackView})
        row->addWidget(view);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_rootStackView);

    // The volume button goes just before the filters, wherever the row puts them.
    m_volumeButton = new ChromeMediaButton(m_rootStackView);
    m_volumeButton->setObjectName(QStringLiteral("volumeButton"));
    m_volumeButton->setFixedSize(volumeButtonSide, volumeButtonSide);
    m_volumeButton->setFocusPolicy(Qt::NoFocus);
    m_volumeButton->setToolTip(QStringLiteral("Volume"));
    // Gives the button its first image and accessible name; later volume events run the same
    // method.
    refreshVolumeButton();
    // The button is found by its object name, so renaming it would leave the volume button out of
    // the layout. As the row stands, the filters are at index 3: the volume button takes 3 and the
    // filters move to 4. Without the break the loop would meet the filters again at 4 and insert
    // once more.
    for (int index = 0; index < row->count(); ++index) {
        QWidget* view = row->itemAt(index)->widget();
        if (view && view->objectName() == QLatin1String("contentSettingsButton")) {
            row->insertWidget(index, m_volumeButton);
            break;
        }
    }

    // The bar owns the model and keeps the same one for life, so the handlers can hold a plain
    // pointer. They are connected with the bar as context and end with it.
    MiniBrowserControlsViewControllerViewModel* model = m_viewModel.get();
    connect(m_playPauseButton, &QAbstractButton::clicked, this, [model] { model->togglePlayPause(); });
    connect(m_skipBackButton, &QAbstractButton::clicked, this, [model] { model->jumpBack(); });
    connect(m_skipForwardButton, &QAbstractButton::clicked, this, [model] { model->jumpForward(); });
    connect(m_playbackRateButton, &QAbstractButton::clicked, this, &MiniBrowserControlsViewController::playbackRateButtonClicked);
    connect(m_browserModeButton, &QAbstractButton::clicked, this, [model] { model->toggleBrowserMode(); });
    connect(m_pipButton, &QAbstractButton::clicked, this, [model] { model->togglePIP(); });
    // The settings service is fetched at the click. The image is not changed here: it follows when
    // the service reports the new mute state.
    connect(m_volumeButton, &QAbstractButton::clicked, this, [model] { model->contentSettingService()->toggleVideoMute(); });
    connect(m_contentSettingsButton, &QAbstractButton::clicked, this, &MiniBrowserControlsViewController::contentSettingsButtonClicked);
    connect(m_moreActionsButton, &QAbstractButton::clicked, this, &MiniBrowserControlsViewController::moreActionButtonClicked);
    // The delegate is looked up at each click, so one set later is used and one that is gone is
    // skipped.
    connect(m_panicButton, &QAbstractButton::clicked, this, [this] {
        if (MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get())
            delegate->panicAction();
    });
    const std::pair<QAbstractButton*, WebNavigationAction> navigation[] = {{m_browserBackButton, WebNavigationAction::back},
                                                                           {m_browserForwardButton, WebNavigationAction::forward},
                                                                           {m_browserReloadButton, WebNavigationAction::reload}};
    // The action is captured by value, as the array is gone once the constructor returns.
    for (const auto& [button, action] : navigation) {
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            if (MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get())
                delegate->handleNavigation(action);
        });
    }

    // Brings the bar in line with the state at creation, so it does not have to wait for the first
    // change. It reaches refreshPlayPauseControls(), which needs the volume button made above.
    applyPIPState();
    // The callback checks the bar before it uses it, since it is registered with a service that
    // other owners share and that may outlive the bar.
    const QPointer<MiniBrowserControlsViewController> self(this);
    m_pipObserver = m_viewModel->pipService()->observe([self](const PIPState&) {
        if (self)
            self->applyPIPState();
    });
    // These callbacks use `this` unchecked and depend on the dispose bag ending them. The bag is
    // the last member declared, so it is destroyed first, while the view model is still there.
    m_disposeBag.add(m_viewModel->stateChange().observe([this](const ContentViewerVideoState& state) { applyVideoState(state); }));
    m_disposeBag.add(m_viewModel->playbackRate().observe(
        [this](const PlaybackRate& rate) {
            m_playbackRateButton->setText(rate.buttonTitle());
            // The rate alone would be read as a bare number and sign.
            m_playbackRateButton->setAccessibleName(tr("Playback speed %1").arg(rate.buttonTitle()));
        }));
    // Repeated names are dropped, because the model sets the name again at every video state and
    // each new icon would have to be rendered.
    m_disposeBag.add(m_viewModel->zoomButtonImage().removeDuplicates().observe([this](const std::optional<QString>& image) {
        m_browserModeImageName = image.value_or(QString());
        if (image)
            setImage(m_browserModeButton, *image);
        else
            m_browserModeButton->setIcon(QIcon());
        // toggleBrowserMode() changes the picture-in-picture state before it sends the zoom, so
        // the tool tip already reads the new mode when the new image arrives.
        m_browserModeButton->setToolTip(browserModeToolTip(m_viewModel->pipService()->pipState()));
    }));
    m_disposeBag.add(m_volumeButton->mouseTrackingObserver().removeDuplicates().observe(
        [this](const MouseTracking& tracking) { followVolumeButtonTracking(tracking); }));
    m_disposeBag.add(m_viewModel->volumeButtonStateObserver().observe([this](const platform::Void&) { refreshVolumeButton(); }));
    // When picture-in-picture is off, applyPIPState() has returned before its own refresh; this
    // call still sets the play image and hides the media row for a bar without a video.
    refreshPlayPauseControls();
}

MiniBrowserControlsViewController::~MiniBrowserControlsViewController() = default;

// The constructor's refresh ran without a delegate and left the navigation buttons alone, so they
// are brought up to date here.
void MiniBrowserControlsViewController::setDelegate(platform::WeakReference<MiniBrowserControlsViewControllerDelegate> delegate)
{
    m_delegate = std::move(delegate);
    updateNavigationButtons();
}

// Each call adds a subscription and keeps the earlier ones, so a bar given two subjects listens to
// both.
void MiniBrowserControlsViewController::setNavigationStateChange(const platform::PassthroughSubject<platform::Void>& subject)
{
    const QPointer<MiniBrowserControlsViewController> self(this);
    m_disposeBag.add(subject.observe([self](const platform::Void&) {
        if (self)
            self->updateNavigationButtons();
    }));
}

void MiniBrowserControlsViewController::updateNavigationButtons()
{
    MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get();
    // Without a delegate the buttons keep the state they had.
    if (!delegate)
        return;
    // Only back and forward depend on the page history; reload is left enabled.
    m_browserBackButton->setEnabled(delegate->canHandleNavigation(WebNavigationAction::back));
    m_browserForwardButton->setEnabled(delegate->canHandleNavigation(WebNavigationAction::forward));
}

// Reads the state from the service instead of taking it as an argument, so the constructor, the
// service's observer and applyVideoState() can all call it.
void MiniBrowserControlsViewController::applyPIPState()
{
    const PIPState state = m_viewModel->pipService()->pipState();
    // When off, the bar keeps its last look; the mode is read only past this point.
    if (state.isOff())
        return;
    m_playPauseButton->show();
    // Theatre mode hides back, forward, reload and more actions together, since they share this
    // row.
    m_browserModeControlsStackView->setHidden(state.mode() == PIPMode::theater);
    m_browserModeButton->setAccessibleName(browserModeName(state));
    updateNavigationButtons();
    // Comes after the row is shown or hidden, because it ends in fitToolWindow(), which has to see
    // the new width.
    refreshPlayPauseControls();
}

void MiniBrowserControlsViewController::applyVideoState(const ContentViewerVideoState& state)
{
    // Stored first, as refreshPlayPauseControls() reads it to decide what to hide.
    m_controlsConfig = PipControlsConfig::from(state);
    // Not made needless by the call below: applyPIPState() returns early when picture-in-picture
    // is off, and the controls must follow the video then too.
    refreshPlayPauseControls();
    applyPIPState();
}

// Derives everything from the stored config and the model's current state, so it can be called at
// any time and any number of times. The config hides the media row and the volume button but not
// the play/pause button itself.
void MiniBrowserControlsViewController::refreshPlayPauseControls()
{
    const bool hidden = m_controlsConfig.playPauseButtonState == PipControlsConfig::PlayPauseButtonState::hidden;
    m_mediaControlsStackView->setHidden(hidden);
    m_volumeButton->setHidden(hidden);
    // Without a video the button keeps the dimmed play image rather than an empty circle.
    const std::optional<QPixmap> image = m_viewModel->playPauseImage(iconSize, devicePixelRatioF());
    m_playPauseButton->setIcon(image ? QIcon(*image) : QIcon());
    const ContentViewerVideoState& video = m_viewModel->currentVideoState();
    // A state that is neither playing nor paused gives no tool tip, while the accessible name
    // below still reads "Play" so that a screen reader never meets a nameless button.
    m_playPauseButton->setToolTip(video.isPlaying() ? QStringLiteral("Pause")
                                  : video.isPaused() ? QStringLiteral("Play")
                                                     : QString());
    m_playPauseButton->setAccessibleName(video.isPlaying() ? tr("Pause") : tr("Play"));
    // Runs last, once the rows above have been shown or hidden.
    fitToolWindow();
}

void MiniBrowserControlsViewController::fitToolWindow()
{
    // Rows come and go: the tool window showing the bar takes its new width.
    auto* toolWindow = qobject_cast<ToolWindow*>(window());
    // A bar outside a tool window, as during construction without a parent, makes the cast null,
    // and a hidden tool window is skipped: both leave the layout alone.
    QWidget* parent = toolWindow && toolWindow->isVisible() ? platform::parentWindow(toolWindow) : nullptr;
    if (parent)
        layoutVisibleToolWindows(parent);
}

void MiniBrowserControlsViewController::refreshVolumeButton()
{
    // The name is kept as well as drawn, because the accessible name below is chosen from it and
    // volumeImageName() returns it. Muted at 0.8 gives the off image and "Unmute"; 0.3 with sound
    // on gives the low image and "Mute".
    m_volumeImageName = m_viewModel->volumeButtonImageName();
    setImage(m_volumeButton, m_volumeImageName);
    // A press mutes or unmutes; the volume itself is set in the popover the pointer opens.
    m_volumeButton->setAccessibleName(m_volumeImageName == lumivast::volumeButtonImageName(true, 0.0) ? tr("Unmute") : tr("Mute"));
}

// Only the pointer leaving asks the delegate to close the accessory; every other kind of tracking
// asks it to open. Reports without an anchor view are ignored, as there would be nothing to place
// it against.
void MiniBrowserControlsViewController::followVolumeButtonTracking(const MouseTracking& tracking)
{
    MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get();
    if (!delegate || !tracking.anchoringView)
        return;
    delegate->toggleVolumeAccessory(tracking.anchoringView, tracking.kind == MouseTracking::Kind::mouseOut);
}

void MiniBrowserControlsViewController::playbackRateButtonClicked()
{
    // A button in no window on screen opens nothing.
    QWidget* barWindow = m_playbackRateButton->window();
    if (!m_playbackRateButton->isVisible())
        return;
    const QWidget* parent = platform::parentWindow(barWindow);
    // Without a parent window the comparison is made with 0, so a bar whose origin lies above 0
    // opens its menu upwards.
    const double parentY = parent ? platform::windowFrame(parent).y : 0.0;
    // Both origins come from windowFrame(), so they are comparable; the result is in the button's
    // coordinates, which showPlaybackRateMenu() maps to the screen.
    m_viewModel->showPlaybackRateMenu(
        m_playbackRateButton,
        playbackRateMenuLocation(platform::windowFrame(barWindow).y, parentY, m_playbackRateButton->height()));
}

// Passes the bar's window as presenter and asks for a floating panel, the pairing the delegate
// expects for `floating`. A button that is not visible opens nothing.
void MiniBrowserControlsViewController::contentSettingsButtonClicked()
{
    QWidget* buttonWindow = m_contentSettingsButton->window();
    if (!m_contentSettingsButton->isVisible())
        return;
    if (MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get())
        delegate->showContentSettings(buttonWindow, m_contentSettingsButton, true);
}

// The direction of the menu depends on where the tool window sits, so a bar shown in any other
// window opens none.
void MiniBrowserControlsViewController::moreActionButtonClicked()
{
    auto* toolWindow = qobject_cast<ToolWindow*>(window());
    if (!toolWindow)
        return;
    if (MiniBrowserControlsViewControllerDelegate* delegate = m_delegate.get())
        // A bar below its window opens the menu downwards, as a toolbar does; above it, upwards.
        delegate->showMoreActionsMenu(m_moreActionsButton, toolWindow->windowPosition() == WindowPosition::below);
}

} // namespace lumivast
