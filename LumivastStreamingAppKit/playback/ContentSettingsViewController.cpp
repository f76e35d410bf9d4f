/*
 * Turns content settings into slider positions and back, and builds the panel that edits them.
 * Values flow inwards in refresh(), which reads the delegate and sets the controls without any
 * write going back; they flow outwards when the user moves a control, whose handler converts the
 * position and calls the delegate at once. Two states must agree: a slider's whole Qt value, which
 * places the knob, and its float, which feeds the filled bar and the video conversions. The
 * delegate is looked up anew through a weak reference on each use, so the panel keeps working
 * after it has gone.
 */
#include "LumivastStreamingAppKit/playback/ContentSettingsViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace lumivast {

int transparencySliderValue(double opacity)
{
    // Either infinity counts as not finite too, so both show 100 rather than one end each.
    if (!std::isfinite(opacity))
        return transparencySliderMaximum;
    const double whole = std::trunc(opacity * 100);
    // Clamped while still a double, because converting a double beyond int's range is undefined.
    // An opacity of 0.05 gives 5 and shows 10; 1.7 gives 170 and shows 100.
    return int(std::clamp(whole, double(transparencySliderMinimum), double(transparencySliderMaximum)));
}

double opacityFromTransparencySlider(int whole)
{
    return whole / 100.0;
}

double videoValueFromSlider(float position)
{
    // std::clamp would let a NaN through, since its comparisons are all false.
    if (std::isnan(position))
        return 1.0;
    const float fraction = position / 100.0f;
    // With b at most 2 the divisor below stays at 0.5 or more, so it never reaches zero. Position
    // 120 gives b = 1.2 and 1.8 ÷ 1.3, about 1.385.
    const double b = std::clamp(double(fraction), 0.0, 2.0);
    return 1.5 * b / (2.5 - b);
}

float videoSliderValue(double value)
{
    // Zero and below, minus infinity included, show the low end.
    if (value <= 0)
        return 0;
    // The scale solved for b: a value of 2.25 gives 2.5 ÷ (0.667 + 1) = 1.5, position 150. Plus
    // infinity gives 2.5, position 250, which the clamp brings to 200. A NaN value passes the test
    // above and is caught after this step.
    const double c = 2.5 / (1.5 / value + 1.0);
    const float position = float(c) * 100.0f;
    if (std::isnan(position))
        return float(neutralSliderValue);
    return std::clamp(position, 0.0f, float(videoSliderMaximum));
}

// ---- the slider

CustomSliderCell::CustomSliderCell(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setFocusPolicy(Qt::NoFocus);
    // A drag or a click keeps the float in step with the whole position.
    connect(this, &QSlider::valueChanged, this, [this](int value) { m_floatValue = float(value); });
}

// Places the slider from code, keeping the fraction that QSlider's int value cannot hold.
void CustomSliderCell::setFloatValue(float value)
{
    // A NaN would survive the clamp and has no defined conversion to int.
    if (std::isnan(value))
        value = float(minimum());
    m_floatValue = std::clamp(value, float(minimum()), float(maximum()));
    // Without the blocker, the constructor's connection would overwrite a float of 133.3 with 133,
    // and the panel's handlers would write the value just read back to the delegate.
    const QSignalBlocker quiet(this);
    setValue(int(std::trunc(m_floatValue)));
    // setValue() does nothing when the whole part is unchanged, so going from 133.2 to 133.8 would
    // otherwise leave the old bar on screen.
    update();
}

// At a width of 188 and a range of 0 to 200, position 100 fills 180 × 0.5 = 90. An empty range, or
// a widget narrower than 8, fills nothing.
double CustomSliderCell::filledWidth() const
{
    const double range = double(maximum()) - double(minimum());
    const double fraction = range > 0 ? (double(m_floatValue) - minimum()) / range : 0.0;
    return std::max(0.0, (width() - 8) * fraction);
}

void CustomSliderCell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    // A 3-point bar just below the groove's middle.
    const QRectF bar(groove.x(), groove.center().y() - 1.5 + 1, groove.width(), 3.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::levelSlider::standard().track);
    painter.drawRoundedRect(bar, 2.5, 2.5);
    painter.setBrush(style::levelSlider::standard().fill);
    painter.drawRoundedRect(QRectF(bar.x(), bar.y(), filledWidth(), bar.height()), 2.5, 2.5);
    // Only the knob is left to the style, drawn last so that it lies over the bar; the style's own
    // groove would cover what was just painted.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

// ---- the panel

namespace {

CustomSliderCell* makeSlider(QWidget* parent, const QString& name, int minimum, int maximum)
{
    auto* slider = new CustomSliderCell(parent);
    slider->setObjectName(name);
    // Raising the minimum to 10 moves the initial value from 0 to 10, and the slider's own
    // connection carries that into its float.
    slider->setRange(minimum, maximum);
    slider->setMinimumWidth(180);
    return slider;
}

QAbstractButton* makeResetButton(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(QStringLiteral("Reset"), parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QString transparencyUnavailableReason()
{
    return platform::waylandForbidsReason(QStringLiteral("make its windows see-through"));
}

} // namespace

ContentSettingsViewController::ContentSettingsViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContentSettingsViewController"));
    setWindowTitle(QStringLiteral("Filters"));

    m_transparencySlider =
        makeSlider(this, QStringLiteral("transparencySlider"), transparencySliderMinimum, transparencySliderMaximum);
    m_videoBrightnessSlider = makeSlider(this, QStringLiteral("videoBrightnessSlider"), 0, videoSliderMaximum);
    m_saturationSlider = makeSlider(this, QStringLiteral("saturationSlider"), 0, videoSliderMaximum);
    m_contrastSlider = makeSlider(this, QStringLiteral("contrastSlider"), 0, videoSliderMaximum);
    m_resetVideoBrightnessButton = makeResetButton(this, QStringLiteral("resetVideoBrightnessButton"));
    m_resetSaturationButton = makeResetButton(this, QStringLiteral("resetSaturationButton"));
    m_resetContrastButton = makeResetButton(this, QStringLiteral("resetContrastButton"));
    m_videoOnlyCheckbox = new QCheckBox(QStringLiteral("Video only"), this);
    m_videoOnlyCheckbox->setObjectName(QStringLiteral("videoOnlyCheckbox"));
    m_videoOnlyCheckbox->setFocusPolicy(Qt::NoFocus);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    const std::tuple<QString, CustomSliderCell*, QAbstractButton*> rows[] = {
        {QStringLiteral("Transparency"), m_transparencySlider, nullptr},
        {QStringLiteral("Brightness"), m_videoBrightnessSlider, m_resetVideoBrightnessButton},
        {QStringLiteral("Saturation"), m_saturationSlider, m_resetSaturationButton},
        {QStringLiteral("Contrast"), m_contrastSlider, m_resetContrastButton},
    };
    int line = 0;
    for (const auto& [title, slider, reset] : rows) {
        grid->addWidget(new QLabel(title, this), line, 0);
        grid->addWidget(slider, line, 1);
        // The label beside a slider is not read with it; three buttons all read "Reset" alone.
        slider->setAccessibleName(title);
        // Transparency has no reset button, so its third column stays empty.
        if (reset) {
            grid->addWidget(reset, line, 2);
            reset->setAccessibleName(tr("Reset %1").arg(title.toLower()));
        }
        ++line;
    }
    // The loop leaves line at 4, the row under the sliders; the checkbox spans the slider and
    // button columns.
    grid->addWidget(m_videoOnlyCheckbox, line, 1, 1, 2);
    if (!platform::canSetWindowOpacity()) {
        // A slider that moves and changes nothing would leave the user guessing.
        m_transparencySlider->setEnabled(false);
        m_transparencySlider->setToolTip(transparencyUnavailableReason());
    }

    // Qt runs slots in the order they were connected. The slider's own connection dates from its
    // constructor, so its float is already up to date when these handlers read it.
    connect(m_transparencySlider, &QSlider::valueChanged, this, &ContentSettingsViewController::transparencySliderValueChanged);
    connect(m_videoBrightnessSlider, &QSlider::valueChanged, this, &ContentSettingsViewController::videoBrightnessSliderValueChanged);
    connect(m_saturationSlider, &QSlider::valueChanged, this, &ContentSettingsViewController::saturationSliderValueChanged);
    connect(m_contrastSlider, &QSlider::valueChanged, this, &ContentSettingsViewController::contrastSliderValueChanged);
    // clicked rather than toggled: setChecked() in refresh() emits toggled, which would write the
    // mode back to the delegate.
    connect(m_videoOnlyCheckbox, &QCheckBox::clicked, this, &ContentSettingsViewController::videoOnlyCheckboxValueChanged);
    connect(m_resetVideoBrightnessButton, &QAbstractButton::clicked, this, &ContentSettingsViewController::resetVideoBrightnessAction);
    connect(m_resetSaturationButton, &QAbstractButton::clicked, this, &ContentSettingsViewController::resetSaturationAction);
    connect(m_resetContrastButton, &QAbstractButton::clicked, this, &ContentSettingsViewController::resetContrastAction);
    refresh();
}

void ContentSettingsViewController::refresh()
{
    const ContentSettingsDelegate* delegate = m_delegate.get();
    m_transparencySlider->setFloatValue(float(transparencySliderValue(delegate ? delegate->windowOpacity() : 1.0)));
    m_videoBrightnessSlider->setFloatValue(videoSliderValue(delegate ? delegate->videoBrightness() : 1.0));
    m_saturationSlider->setFloatValue(videoSliderValue(delegate ? delegate->saturation() : 1.0));
    m_contrastSlider->setFloatValue(videoSliderValue(delegate ? delegate->contrast() : 1.0));
    m_videoOnlyCheckbox->setChecked(delegate && delegate->filterMode() == FilterMode::videoOnly);
    // The silent setters above run no handler, so the buttons have to be brought up to date here.
    refreshResetButtons();
}

void ContentSettingsViewController::refreshResetButtons()
{
    const std::pair<CustomSliderCell*, QAbstractButton*> pairs[] = {{m_videoBrightnessSlider, m_resetVideoBrightnessButton},
                                                                    {m_saturationSlider, m_resetSaturationButton},
                                                                    {m_contrastSlider, m_resetContrastButton}};
    for (const auto& [slider, reset] : pairs) {
        // Compares whole parts, so a float position of 100.4 counts as neutral and disables the
        // button.
        const bool enabled = slider->value() != neutralSliderValue;
        reset->setEnabled(enabled);
        // Tinted with the desktop's accent colour while there is something to reset.
        QPalette tint = palette();
        if (enabled)
            tint.setColor(QPalette::ButtonText, palette().color(QPalette::Highlight));
        // Must follow the accent colour, since setColor() without a group sets the disabled group
        // as well. Starting from the panel's palette each time drops an earlier tint.
        tint.setColor(QPalette::Disabled, QPalette::ButtonText, palette().color(QPalette::Disabled, QPalette::WindowText).darker(160));
        reset->setPalette(tint);
    }
}

void ContentSettingsViewController::transparencySliderValueChanged()
{
    // Uses the whole value, as the opacity scale has no fractions: position 55 writes 0.55.
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setWindowOpacity(opacityFromTransparencySlider(m_transparencySlider->value()));
}

void ContentSettingsViewController::videoBrightnessSliderValueChanged()
{
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setVideoBrightness(videoValueFromSlider(m_videoBrightnessSlider->floatValue()));
    refreshResetButtons();
}

void ContentSettingsViewController::saturationSliderValueChanged()
{
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setSaturation(videoValueFromSlider(m_saturationSlider->floatValue()));
    refreshResetButtons();
}

void ContentSettingsViewController::contrastSliderValueChanged()
{
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setContrast(videoValueFromSlider(m_contrastSlider->floatValue()));
    refreshResetButtons();
}

void ContentSettingsViewController::videoOnlyCheckboxValueChanged()
{
    // The box has already changed state when clicked arrives, so isChecked() is the new choice.
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setFilterMode(m_videoOnlyCheckbox->isChecked() ? FilterMode::videoOnly : FilterMode::everything);
}

// Moving the slider is silent and triggers no write, so the reset itself sends the delegate an
// exact 1.0 and then disables the button. The other two resets work the same way.
void ContentSettingsViewController::resetVideoBrightnessAction()
{
    m_videoBrightnessSlider->setFloatValue(float(neutralSliderValue));
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setVideoBrightness(1.0);
    refreshResetButtons();
}

void ContentSettingsViewController::resetSaturationAction()
{
    m_saturationSlider->setFloatValue(float(neutralSliderValue));
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setSaturation(1.0);
    refreshResetButtons();
}

void ContentSettingsViewController::resetContrastAction()
{
    m_contrastSlider->setFloatValue(float(neutralSliderValue));
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->setContrast(1.0);
    refreshResetButtons();
}

// Neither setDelegate() nor a change made elsewhere updates the controls, so values are read again
// on each show.
void ContentSettingsViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

void ContentSettingsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Comes last: the coordinator answers by letting go of this panel and asking its own delegate
    // to drop it, and the panel's window goes with it. No member is used after this call.
    if (ContentSettingsDelegate* delegate = m_delegate.get())
        delegate->contentSettingsWillDisappear();
}

} // namespace lumivast
