/*
 * Keeps a playback fraction beside QSlider's own integer value and moves both together.
 * storeFloatValue() is where the two are written; setFloatValue() stops a running animation before
 * it gets there, while the animation's steps call it directly. The mouse and key handlers work out
 * a fraction, set it and then emit floatValueChangedByUser(), so a listener finds the new value in
 * place. m_tracking marks a drag and decides whether moves, releases and keys count.
 */
#include "LumivastStreamingAppKit/playback/VLCPlayerTimeSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cmath>

namespace lumivast {

VLCPlayerTimeSlider::VLCPlayerTimeSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, steps);
    setFocusPolicy(Qt::NoFocus);
}

void VLCPlayerTimeSlider::setFloatValue(float value)
{
    stopAnimation();
    storeFloatValue(value);
}

// NaN and infinity become 0, since clamping alone would let NaN through. The fraction is kept
// apart from the rounded step: 0.33333 gives step 3333 without losing its last digits.
void VLCPlayerTimeSlider::storeFloatValue(float value)
{
    m_floatValue = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 1.0f);
    setValue(int(std::lround(m_floatValue * steps)));
}

void VLCPlayerTimeSlider::animateFloatValue(float value, int milliseconds)
{
    if (milliseconds <= 0) {
        setFloatValue(value);
        return;
    }
    stopAnimation();
    // Written past setFloatValue(), which would stop the animation at its first step.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(milliseconds);
    animation->setStartValue(m_floatValue);
    animation->setEndValue(std::clamp(value, 0.0f, 1.0f));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& current) { storeFloatValue(current.toFloat()); });
    connect(animation, &QAbstractAnimation::finished, this, [this, animation, value] {
        storeFloatValue(value);
        // A newer animation may have taken the member over, so it is cleared only if it still
        // points to this one.
        if (m_animation == animation)
            m_animation = nullptr;
        animation->deleteLater();
    });
    m_animation = animation;
    animation->start();
}

void VLCPlayerTimeSlider::stopAnimation()
{
    if (QVariantAnimation* animation = m_animation) {
        m_animation = nullptr;
        animation->stop();
        animation->deleteLater();
    }
}

void VLCPlayerTimeSlider::takeValueAt(const QPoint& point)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The knob's centre follows the pointer, so half a knob is left out at each end. With a groove
    // 200 wide from 0 and a knob of 20, the start is 10 and the span 180: x = 100 gives 0.5, and x
    // = 195 is clamped to 1.0.
    const int start = groove.x() + handle.width() / 2;
    const int span = std::max(1, groove.width() - handle.width());
    const float value = std::clamp(float(point.x() - start) / float(span), 0.0f, 1.0f);
    setFloatValue(value);
    emit floatValueChangedByUser(m_floatValue);
}

void VLCPlayerTimeSlider::keyPressEvent(QKeyEvent* event)
{
    float value = m_floatValue;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: value -= keyStep; break;
    case Qt::Key_Right:
    case Qt::Key_Up: value += keyStep; break;
    case Qt::Key_PageDown: value -= keyPageStep; break;
    case Qt::Key_PageUp: value += keyPageStep; break;
    case Qt::Key_Home: value = 0.0f; break;
    case Qt::Key_End: value = 1.0f; break;
    default: event->ignore(); return;
    }
    // During a drag the pointer decides, and keys are passed on unhandled.
    if (!isEnabled() || m_tracking) {
        event->ignore();
        return;
    }
    // Steps past an end are clamped: 0.995 plus 0.01 becomes 1.0.
    setFloatValue(value);
    emit floatValueChangedByUser(m_floatValue);
    event->accept();
}

void VLCPlayerTimeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // Set before the delegate is told, so tracking() is already true inside its call.
    m_tracking = true;
    if (VLCPlayerTimeSliderDelegate* delegate = m_delegate.get())
        delegate->timeSliderDidBeginSeeking();
    setSliderDown(true);
    takeValueAt(event->position().toPoint());
    event->accept();
}

void VLCPlayerTimeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    takeValueAt(event->position().toPoint());
    event->accept();
}

void VLCPlayerTimeSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // The release point counts as a last move, so the final value is emitted before the delegate
    // hears that seeking ended.
    takeValueAt(event->position().toPoint());
    setSliderDown(false);
    m_tracking = false;
    if (VLCPlayerTimeSliderDelegate* delegate = m_delegate.get())
        delegate->timeSliderDidEndSeeking();
    event->accept();
}

} // namespace lumivast
