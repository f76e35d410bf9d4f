/*
 * Shows a small panel of buttons over the picture-in-picture content and fades it in and out. Two
 * sources drive it: state changes from PIPService decide, through setControlsHidden(), whether the
 * panel shows, and the bound content viewer's reports decide, through m_controlsConfig, what the
 * play/pause button offers. Presses go out to the viewer, the service or the delegate. Callbacks
 * that may arrive later hold the panel by QPointer and do nothing once it is gone.
 */
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QHBoxLayout>
#include <QPointer>

namespace lumivast {

namespace {

constexpr QSize buttonSize{30, 30};
constexpr QSize iconSize{18, 18};

// Renders for the button's own pixel ratio so that the icon stays sharp on dense screens. A
// missing image clears the icon instead of leaving the previous one.
void setImage(QAbstractButton* button, const QString& name)
{
    const std::optional<QPixmap> image = platform::vectorImage(name, iconSize, button->devicePixelRatioF());
    button->setIcon(image ? QIcon(*image) : QIcon());
}

QAbstractButton* makeButton(QWidget* parent, const QString& name, const QString& imageName, const QString& accessibleName,
                            const QString& toolTip)
{
    auto* button = new CustomClickButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setFixedSize(buttonSize);
    button->setIconSize(iconSize);
    // Clicking or tabbing never moves keyboard focus to the button itself; keyboard use goes
    // through KeyboardStandIns.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(toolTip);
    // The play/pause button is made without an image, because refreshPlayPauseButton() picks it
    // from the video state.
    if (!imageName.isEmpty())
        setImage(button, imageName);
    return button;
}

// Fades the widget in (shown at once) or out (hidden at the end); `done` runs once it is.
void fade(QWidget* widget, bool hidden, std::function<void()> done = {})
{
    // A hidden widget would not paint the fade, so it is shown before the animation starts and, on
    // the way out, hidden only when it ends.
    if (!hidden)
        widget->show();
    const QPointer<QWidget> target(widget);
    platform::animateViewAlpha(widget, hidden ? 0.0 : 1.0, PipControlsViewController::fadeMs, QEasingCurve::InOutQuad,
                               [target, hidden, done = std::move(done)] {
                                   if (target && hidden)
                                       target->hide();
                                   // Runs even if the widget was deleted meanwhile, so `done` has
                                   // to guard whatever it uses itself.
                                   if (done)
                                       done();
                               });
}

} // namespace

// Needs a non-null PIPService, which is used here and later without a check. The panel starts
// hidden and waits for a state change to show it.
PipControlsViewController::PipControlsViewController(std::shared_ptr<PIPService> pipService, QWidget* parent)
    : QWidget(parent), m_pipService(std::move(pipService))
{
    setObjectName(QStringLiteral("PipControlsViewController"));
    auto* rounded = new RoundedCornersView(this);
    rounded->setObjectName(QStringLiteral("contentView"));
    rounded->setCornerRadius(style::overlayPanel::pipControls().cornerRadius);
    QPalette palette = rounded->palette();
    palette.setColor(QPalette::Window, style::overlayPanel::pipControls().background);
    rounded->setPalette(palette);
    m_contentView = rounded;

    m_playPauseButton =
        makeButton(m_contentView, QStringLiteral("playPauseButton"), QString(), tr("Play"), QStringLiteral("Play Pause"));
    m_contentSettingsButton = makeButton(m_contentView, QStringLiteral("contentSettingsButton"), QStringLiteral("slider_icon"),
                                         tr("Content settings"), QStringLiteral("Content Settings"));
    m_hideWindowButton = makeButton(m_contentView, QStringLiteral("hideWindowButton"), QStringLiteral("pip_hide_windows"),
                                    tr("Hide windows"), QStringLiteral("Hide Windows"));
    m_pipButton = makeButton(m_contentView, QStringLiteral("pipButton"), QStringLiteral("pip_off"),
                             tr("Exit picture in picture"), QStringLiteral("Exit Picture in Picture"));
    // With four 30-pixel buttons the layout asks for 4 * 30 + 3 * 6 + 16 = 154 by 38. Without the
    // play/pause button it is 118 wide, since a hidden widget takes no room in the layout.
    auto* buttons = new QHBoxLayout(m_contentView);
    buttons->setContentsMargins(8, 4, 8, 4);
    buttons->setSpacing(6);
    for (QAbstractButton* button : {m_playPauseButton, m_contentSettingsButton, m_hideWindowButton, m_pipButton})
        buttons->addWidget(button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentView);

    connect(m_playPauseButton, &QAbstractButton::clicked, this, &PipControlsViewController::togglePlayPauseAction);
    connect(m_contentSettingsButton, &QAbstractButton::clicked, this, &PipControlsViewController::contentSettingsButtonClicked);
    connect(m_hideWindowButton, &QAbstractButton::clicked, this, &PipControlsViewController::hideWindowAction);
    connect(m_pipButton, &QAbstractButton::clicked, this, &PipControlsViewController::togglePipAction);

    const QPointer<PipControlsViewController> self(this);
    m_pipServiceObserver = m_pipService->observe([self](const PIPState&) {
        if (self)
            self->pipStateDidChange();
    });

    // In the content: the panel itself is hidden while it is not wanted.
    m_keyboardStandIns = new KeyboardStandIns(parent ? parent : this, m_contentView,
                                              {m_playPauseButton, m_contentSettingsButton, m_hideWindowButton, m_pipButton},
                                              [self] { return self && self->m_pipService->pipState().isOn(); });
    connect(m_keyboardStandIns, &KeyboardStandIns::keyboardEntered, this, [this] { setControlsHidden(false); });
    connect(m_keyboardStandIns, &KeyboardStandIns::keyboardLeft, this, &PipControlsViewController::keyboardLeft);

    // Hidden from the start, without a fade.
    m_playPauseButton->setEnabled(false);
    m_playPauseButton->hide();
    // Starting at opacity 0 lets the first fade in run from fully transparent.
    platform::setViewAlpha(m_playPauseButton, 0.0);
    platform::setViewAlpha(m_contentView, 0.0);
    m_contentView->hide();
    hide();
    fitContent();
}

PipControlsViewController::~PipControlsViewController()
{
    delete m_keyboardStandIns.data();
}

// The mouse may still be over the window when the keyboard leaves, and then the controls stay.
// They also stay without a delegate, since nothing can tell where the mouse is.
void PipControlsViewController::keyboardLeft()
{
    PipControlsViewControllerDelegate* delegate = this->delegate();
    if (delegate && delegate->isMouseInside() == false)
        setControlsHidden(true);
}

// Shows the controls briefly when picture in picture is on, then hides them unless the mouse is
// inside; when it is off, hides them at once.
void PipControlsViewController::pipStateDidChange()
{
    if (m_keyboardStandIns)
        m_keyboardStandIns->refresh();
    const bool off = m_pipService->pipState().isOff();
    setControlsHidden(off);
    const QPointer<PipControlsViewController> self(this);
    // The mouse is asked about when the delay ends, not when the state changed, so moving it in
    // meanwhile keeps the controls up.
    platform::MainQueue::asyncAfter(autoHideDelaySeconds, [self, off] {
        if (!self || off)
            return;
        PipControlsViewControllerDelegate* delegate = self->delegate();
        if (delegate && delegate->isMouseInside() == false)
            self->setControlsHidden(true);
    });
}

// The panel is shown and hidden through here, so the conditions below hold for every caller. A
// refused call changes nothing and is not remembered for later.
void PipControlsViewController::setControlsHidden(bool hidden)
{
    if (m_pipContentSettingState != PipContentSettingState::notVisible)
        return;
    // A request to show turns into hiding while picture in picture is off.
    const bool hide = hidden || m_pipService->pipState().isOff();
    // Hiding them would leave the keyboard at buttons no one sees.
    if (hide && m_keyboardStandIns && m_keyboardStandIns->hasKeyboard() && m_pipService->pipState().isOn())
        return;
    // Set before the fade, so it gives the state being faded to, not what is on screen at that
    // moment.
    m_controlsHidden = hide;
    if (!hide) {
        // This outer widget must be visible before its content can fade in, and it is raised so
        // that sibling widgets don't cover it.
        show();
        raise();
    }
    const QPointer<PipControlsViewController> self(this);
    // The outer widget is hidden after the content has faded out; hiding it first would cut the
    // fade short.
    fade(m_contentView, hide, [self, hide] {
        if (self && hide)
            self->hide();
    });
}

// Brings the button in line with m_controlsConfig. When the video goes, image and name stay as
// they were, so the button does not change its look while it fades out.
void PipControlsViewController::refreshPlayPauseButton()
{
    using State = PipControlsConfig::PlayPauseButtonState;
    const State state = m_controlsConfig.playPauseButtonState;
    if (state != State::hidden) {
        setImage(m_playPauseButton, state == State::play ? QStringLiteral("play") : QStringLiteral("pause"));
        // Named for what a press does, as its image shows.
        m_playPauseButton->setAccessibleName(state == State::play ? tr("Play") : tr("Pause"));
    }
    // Takes effect at once, so a button that is still fading out no longer accepts clicks.
    m_playPauseButton->setEnabled(state != State::hidden);
    // The panel keeps its buttons together: it takes its new size as the button comes or goes.
    const QPointer<PipControlsViewController> self(this);
    fade(m_playPauseButton, state == State::hidden, [self] {
        if (self)
            self->fitContent();
    });
    // An appearing button is already shown by now and gets its room at once. A disappearing one
    // still counts until its fade ends, which is why the size is fitted again there.
    fitContent();
}

void PipControlsViewController::fitContent()
{
    // The rounded panel is measured even while hidden: the panel keeps its size for the next fade in.
    resize(m_contentView->sizeHint());
}

// Applies the viewer's present state directly, so the button is right before any change is
// reported. Without a viewer the last configuration stays.
void PipControlsViewController::bindContentViewer()
{
    ContentViewer* viewer = m_contentViewer.get();
    if (!viewer)
        return;
    m_controlsConfig = PipControlsConfig::from(viewer->videoContentState());
    refreshPlayPauseButton();
    const QPointer<PipControlsViewController> self(this);
    viewer->onContentViewerStateChange([self](ContentViewer& reporter) {
        if (self)
            self->followViewer(reporter);
    });
}

void PipControlsViewController::followViewer(ContentViewer& reporter)
{
    // A viewer bound earlier may still hold its callback and report. Comparing identities keeps it
    // from overwriting the state of the current one.
    if (&reporter != m_contentViewer.get())
        return;
    m_controlsConfig = PipControlsConfig::from(reporter.videoContentState());
    refreshPlayPauseButton();
}

// Sends the command and leaves the button alone; its image follows when the viewer reports its new
// state.
void PipControlsViewController::togglePlayPauseAction()
{
    if (ContentViewer* viewer = m_contentViewer.get())
        viewer->perform(ContentViewerCommand::togglePlayPause());
}

// Does not hide the panel itself: that follows from the state change PIPService reports to
// pipStateDidChange().
void PipControlsViewController::togglePipAction()
{
    m_pipService->togglePIP(PIPMode::browser);
}

// The delegate is looked up at each press, and without one the press does nothing.
void PipControlsViewController::hideWindowAction()
{
    if (PipControlsViewControllerDelegate* delegate = m_delegate.get())
        delegate->hideWindows();
}

void PipControlsViewController::contentSettingsButtonClicked()
{
    if (PipControlsViewControllerDelegate* delegate = m_delegate.get())
        delegate->openContentSettings();
}

} // namespace lumivast
