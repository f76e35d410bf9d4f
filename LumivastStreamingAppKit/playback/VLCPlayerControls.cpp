/*
 * Builds the control panel of the local player and turns clicks and slider changes into delegate
 * calls. The constructor creates and lays out the widgets and then connects them; from there user
 * input goes through sendToDelegate(), which drops it when no delegate is left. What the player
 * reports comes the other way, through setPlaying() and setTimes(). Both fades share
 * fadeControl(), once for the whole panel and once per control for the compact form, and
 * standOnItsOwn() sets the flag that turns off the painted panel.
 */
#include "LumivastStreamingAppKit/playback/VLCPlayerControls.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QVBoxLayout>

namespace lumivast {

namespace {

constexpr QSize buttonSize{34, 34};
constexpr QSize iconSize{20, 20};
constexpr QSize playPauseButtonSize{40, 40};
constexpr QSize playPauseIconSize{24, 24};
constexpr QSize volumeIconSize{18, 18};
constexpr int volumeSliderWidth = 90;
constexpr int maximumVolume = 100;
constexpr int volumeKeyStep = 5;

// Asks for the image at the button's pixel ratio, so that it stays sharp on a dense screen: 20 by
// 20 at a ratio of 2 needs 40 by 40 pixels. A name without an image leaves the button with an
// empty icon instead of its previous one.
void setImage(QAbstractButton* button, const QString& name, QSize size)
{
    const std::optional<QPixmap> image = platform::vectorImage(name, size, button->devicePixelRatioF());
    button->setIcon(image ? QIcon(*image) : QIcon());
    button->setIconSize(size);
}

// The parent owns the button. It takes no focus, so a click on it leaves the keyboard where it
// was.
ChromeMediaButton* makeButton(QWidget* parent, const QString& name, const QString& imageName, QSize size, QSize imageSize)
{
    auto* button = new ChromeMediaButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setLayerBackgroundColor(style::player::standard().controlButton);
    setImage(button, imageName, imageSize);
    return button;
}

QLabel* makeTimeLabel(QWidget* parent, const QString& name, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setPointSize(10);
    font.setStyleHint(QFont::Monospace);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style::player::standard().time);
    label->setPalette(palette);
    // Measured after setFont(), since the width depends on the font. The reserved room keeps the
    // time slider between the labels from changing width as digits come and go, for example from
    // 9:59 to 10:00.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-00:00:00")));
    return label;
}

// Fades a control in or out through its alpha; it is hidden once faded out, and shown from the
// start of a fade in so that the fade can be seen.
void fadeControl(QWidget* control, bool hidden)
{
    if (!hidden)
        control->show();
    // The visibility is set once the animation is done: hiding at the start of a fade out would
    // cut it off.
    platform::animateViewAlpha(control, hidden ? 0.0 : 1.0, VLCPlayerControls::fadeMs, QEasingCurve::InOutQuad,
                               [control, hidden] { control->setVisible(!hidden); });
}

} // namespace

const QString& VLCPlayerControls::rewindImageName()
{
    static const QString name = QStringLiteral("chrome_skip_back_button");
    return name;
}

const QString& VLCPlayerControls::forwardImageName()
{
    // The web controls' forward image reads 30, their jump; this player jumps 10.
    static const QString name = QStringLiteral("skip_forward_10_button");
    return name;
}

// build() has to come first, since connectControls() connects the widgets it creates.
VLCPlayerControls::VLCPlayerControls(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mediaControlsHud"));
    setAccessibleName(tr("Player controls"));
    build();
    connectControls();
}

void VLCPlayerControls::build()
{
    m_playPauseButton = makeButton(this, QStringLiteral("playPauseButton"), QStringLiteral("vlc_play_button"),
                                   playPauseButtonSize, playPauseIconSize);
    m_rewindButton = makeButton(this, QStringLiteral("rewindButton"), rewindImageName(), buttonSize, iconSize);
    m_forwardButton = makeButton(this, QStringLiteral("forwardButton"), forwardImageName(), buttonSize, iconSize);
    m_localFileButton = makeButton(this, QStringLiteral("localFileButton"), QStringLiteral("folder_icon_tintable"),
                                   buttonSize, iconSize);
    m_localFileButton->setToolTip(tr("Open File…"));
    // The buttons show images only; a screen reader reads these names.
    m_playPauseButton->setAccessibleName(tr("Play"));
    m_rewindButton->setAccessibleName(tr("Back 10 seconds"));
    m_forwardButton->setAccessibleName(tr("Forward 10 seconds"));
    m_localFileButton->setAccessibleName(tr("Open file"));

    m_volumeStackView = new QWidget(this);
    m_volumeStackView->setObjectName(QStringLiteral("volumeStackView"));
    auto* volumeIcon = new QLabel(m_volumeStackView);
    volumeIcon->setFixedSize(volumeIconSize);
    // Without the image the label stays blank but keeps its fixed size, so the row does not shift.
    if (const std::optional<QPixmap> image =
            platform::vectorImage(QStringLiteral("vlc_volume_icon"), volumeIconSize, devicePixelRatioF()))
        volumeIcon->setPixmap(*image);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeStackView);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setAccessibleName(tr("Volume"));
    // The range comes before the value: a QSlider starts with a maximum of 99, and 100 would be
    // cut to that. The delegate does not hear of this first value, as the signals are connected
    // later.
    m_volumeSlider->setRange(0, maximumVolume);
    m_volumeSlider->setValue(maximumVolume);
    m_volumeSlider->setFixedWidth(volumeSliderWidth);
    // The keyboard reaches the controls through stand-ins in the player, which keeps it.
    m_volumeSlider->setFocusPolicy(Qt::NoFocus);
    // Twenty key steps of 5 cover the range from 0 to 100.
    m_volumeSlider->setSingleStep(volumeKeyStep);
    auto* volume = new QHBoxLayout(m_volumeStackView);
    volume->setContentsMargins(0, 0, 0, 0);
    volume->setSpacing(6);
    volume->addWidget(volumeIcon);
    volume->addWidget(m_volumeSlider);

    m_currentTimeLabel = makeTimeLabel(this, QStringLiteral("currentTimeLabel"), Qt::AlignRight);
    m_remainingTimeLabel = makeTimeLabel(this, QStringLiteral("remainingTimeLabel"), Qt::AlignLeft);
    m_videoTimeSlider = new VLCPlayerTimeSlider(this);
    m_videoTimeSlider->setObjectName(QStringLiteral("videoTimeSlider"));
    m_videoTimeSlider->setAccessibleName(tr("Playback position"));

    // The transport buttons stay centred whichever side groups are shown: both sides stretch
    // alike.
    auto* transport = new QHBoxLayout;
    transport->setSpacing(10);
    transport->addWidget(m_rewindButton);
    transport->addWidget(m_playPauseButton);
    transport->addWidget(m_forwardButton);
    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(m_volumeStackView, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    controls->addLayout(transport, 0, 1, Qt::AlignCenter);
    controls->addWidget(m_localFileButton, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    controls->setColumnStretch(0, 1);
    controls->setColumnStretch(2, 1);

    auto* time = new QHBoxLayout;
    time->setSpacing(8);
    time->addWidget(m_currentTimeLabel);
    // The stretch gives the slider the width the two labels leave.
    time->addWidget(m_videoTimeSlider, 1);
    time->addWidget(m_remainingTimeLabel);

    auto* hud = new QVBoxLayout(this);
    hud->setContentsMargins(12, 4, 12, 6);
    hud->setSpacing(0);
    hud->addLayout(controls);
    hud->addLayout(time);
}

// Connects each control to one delegate method through a small closure that holds the method's
// pointer. The closures take no arguments, so the new value a slider signals is dropped and the
// delegate reads it from the slider itself.
void VLCPlayerControls::connectControls()
{
    const auto forward = [this](void (VLCPlayerControlsDelegate::*action)()) {
        return [this, action] { sendToDelegate(action); };
    };
    connect(m_playPauseButton, &QAbstractButton::clicked, this, forward(&VLCPlayerControlsDelegate::playPauseButtonClicked));
    connect(m_rewindButton, &QAbstractButton::clicked, this, forward(&VLCPlayerControlsDelegate::rewindTenSecondsButtonClicked));
    connect(m_forwardButton, &QAbstractButton::clicked, this, forward(&VLCPlayerControlsDelegate::forwardTenSecondsButtonClicked));
    connect(m_localFileButton, &QAbstractButton::clicked, this, forward(&VLCPlayerControlsDelegate::localFileButtonClicked));
    connect(m_videoTimeSlider, &VLCPlayerTimeSlider::floatValueChangedByUser, this,
            forward(&VLCPlayerControlsDelegate::videoTimeSliderChanged));
    // valueChanged also fires for a value set in code, not just for a drag; setting the value it
    // already has emits nothing.
    connect(m_volumeSlider, &QSlider::valueChanged, this, forward(&VLCPlayerControlsDelegate::volumeSliderChange));
}

QList<QWidget*> VLCPlayerControls::keyboardControls() const
{
    return {m_volumeSlider, m_rewindButton, m_playPauseButton, m_forwardButton, m_localFileButton, m_videoTimeSlider};
}

void VLCPlayerControls::sendToDelegate(void (VLCPlayerControlsDelegate::*action)())
{
    // The weak reference is resolved at the moment of the call, so a delegate that is gone, or was
    // not set, makes the action do nothing.
    if (VLCPlayerControlsDelegate* delegate = m_delegate.get())
        (delegate->*action)();
}

void VLCPlayerControls::setPlaying(bool playing)
{
    const QString image = playing ? QStringLiteral("vlc_pause_button") : QStringLiteral("vlc_play_button");
    // The same state may be reported many times; the icon is rendered again just when it changes.
    // The stored name starts empty, so the first call goes through even for a player that is not
    // playing.
    if (image == m_playPauseImageName)
        return;
    m_playPauseImageName = image;
    setImage(m_playPauseButton, image, playPauseIconSize);
    // Named for what a press does, as its image shows.
    m_playPauseButton->setAccessibleName(playing ? tr("Pause") : tr("Play"));
}

void VLCPlayerControls::setTimes(const QString& current, const QString& remaining)
{
    m_currentTimeLabel->setText(current);
    m_remainingTimeLabel->setText(remaining);
}

void VLCPlayerControls::fade(bool hidden)
{
    fadeControl(this, hidden);
}

// Play/pause, the time labels and the time slider stay in the compact form. The casts give the
// list one element type, which a braced list in a range-based for needs. The volume group fades as
// one widget, so its icon goes with its slider.
void VLCPlayerControls::fadeToCompact(bool compact)
{
    for (QWidget* control : {m_volumeStackView, static_cast<QWidget*>(m_rewindButton), static_cast<QWidget*>(m_forwardButton),
                             static_cast<QWidget*>(m_localFileButton)})
        fadeControl(control, compact);
}

void VLCPlayerControls::standOnItsOwn()
{
    // The flag stays set for the life of the widget, and paintEvent() then draws nothing.
    m_onItsOwn = true;
    QPalette dark = palette();
    dark.setColor(QPalette::Window, style::player::standard().controlsWindow);
    setPalette(dark);
}

void VLCPlayerControls::paintEvent(QPaintEvent*)
{
    // A window of its own has no alpha without a compositor: the video shows between the
    // controls, each on the window's dark background, which keeps it legible and takes clicks
    // anywhere on it.
    if (m_onItsOwn)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A rounded path instead of a plain fill, because the corners outside the curve must stay
    // unpainted for the video to show there.
    QPainterPath panel;
    const style::Player& look = style::player::standard();
    panel.addRoundedRect(QRectF(rect()), look.controlsPanelRadius, look.controlsPanelRadius);
    painter.fillPath(panel, look.controlsPanel);
}

} // namespace lumivast
