/*
 * Lets the user pick a range with two knobs on one track. Each end is kept twice, as a value and
 * as the knob's x origin in pixels: the setters turn a value into an origin, and dragging turns an
 * origin into a value. A press chooses the active knob, moves shift it from where it stood at the
 * press and emit action(), and the release ends the drag. The track width comes from the widget's
 * size, so setters, painting, presses and moves call syncWithSize() before they use it.
 */
#include "LumivastStreamingAppKit/widgets/DoubleSlider.h"

#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

// Values are compared as the owner reads them: truncated to integers.
bool sameInteger(qreal a, qreal b)
{
    // Truncation goes towards zero: 4.2 and 4.9 match, and so do -0.5 and 0.5.
    return std::trunc(a) == std::trunc(b);
}

// A point inside a frame: the left and top edges count, the right and bottom ones do not.
bool frameContains(const QRect& frame, const QPointF& point)
{
    return point.x() >= frame.x() && point.x() < frame.x() + frame.width() && point.y() >= frame.y()
           && point.y() < frame.y() + frame.height();
}

// Half the width as a real number: a frame at 40 with width 20 gives 50, where QRect::center()
// gives 49.
qreal midX(const QRect& frame)
{
    return frame.x() + frame.width() / 2.0;
}

} // namespace

QXCustomKnob::QXCustomKnob(QWidget* parent)
    : QWidget(parent), m_color(style::palette::text()), m_borderColor(style::withAlpha(style::palette::lightFill(), 0.5))
{
    // Presses on a knob reach the slider, which does its own hit test.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QXCustomKnob::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void QXCustomKnob::setBorderColor(const QColor& color)
{
    m_borderColor = color;
    update();
}

void QXCustomKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr qreal borderWidth = 1.2;
    // The border lies inside the frame, as a layer's border does.
    const QRectF outer = QRectF(rect());
    const qreal radius = height() / 2.0;
    QPainterPath outline;
    outline.addRoundedRect(outer, radius, radius);
    const QRectF inner = outer.adjusted(borderWidth, borderWidth, -borderWidth, -borderWidth);
    const qreal innerRadius = std::max(0.0, radius - borderWidth);
    QPainterPath fill;
    fill.addRoundedRect(inner, innerRadius, innerRadius);
    // Cutting the fill out of the outline keeps the half-transparent border from lying over the
    // knob colour. In a 20-pixel knob the outer radius is 10 and the inner one 8.8.
    painter.fillPath(outline.subtracted(fill), m_borderColor);
    painter.fillPath(fill, m_color);
}

DoubleSlider::DoubleSlider(QWidget* parent)
    : QWidget(parent),
      m_backgroundLineColor(style::rangeSlider::standard().line),
      m_selectionLineColor(style::rangeSlider::standard().selection),
      m_leftKnob(new QXCustomKnob(this)),
      m_rightKnob(new QXCustomKnob(this))
{
}

void DoubleSlider::setBackgroundLineColor(const QColor& color)
{
    m_backgroundLineColor = color;
    update();
}

void DoubleSlider::setSelectionLineColor(const QColor& color)
{
    m_selectionLineColor = color;
    update();
}

qreal DoubleSlider::valueAt(qreal x) const
{
    if (m_lineMaxWidh <= 0)
        return m_minValue;
    const qreal fraction = std::clamp((m_knobSize * 0.5 + x - m_inset) / m_lineMaxWidh, 0.0, 1.0);
    return (m_maxValue - m_minValue) * fraction + m_minValue;
}

// With a range of 0 to 100 and a track of 180, value 25 gives origin 45 and value 150 stops at
// 180.
qreal DoubleSlider::knobOriginFor(qreal value) const
{
    if (m_maxValue == m_minValue || m_lineMaxWidh <= 0)
        return 0;
    // The origin becomes an int for the knob's geometry: a value beyond the range (or a range
    // too wide for a double to subtract) must not carry the knob off the track.
    const qreal fraction = (value - m_minValue) / (m_maxValue - m_minValue);
    // Written as a negation so that NaN, which infinity divided by infinity gives, also ends at 0.
    if (!(fraction > 0))
        return 0;
    return std::rint(std::min(fraction, 1.0) * m_lineMaxWidh);
}

qreal DoubleSlider::valueInRange(int value) const
{
    // std::clamp needs its lower bound first; ordering the two keeps the call defined when the
    // minimum is above the maximum.
    return std::clamp(qreal(value), std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
}

void DoubleSlider::setFirstValue(int value)
{
    // While the user holds a knob the owner's values are ignored, so a reply to action() cannot
    // pull the knob away.
    if (m_mouseInteracting)
        return;
    syncWithSize();
    m_firstValue = m_maxValue == m_minValue ? m_minValue : valueInRange(value);
    m_leftKnobXOrigin = knobOriginFor(m_firstValue);
    m_firstValueSet = true;
    setNeedsDisplay();
}

void DoubleSlider::setSecondValue(int value)
{
    if (m_mouseInteracting)
        return;
    syncWithSize();
    m_secondValue = m_maxValue == m_minValue ? m_minValue : valueInRange(value);
    m_rightKnobXOrigin = knobOriginFor(m_secondValue);
    m_secondValueSet = true;
    setNeedsDisplay();
}

void DoubleSlider::layoutKnobs()
{
    m_knobSize = height();
    m_lineMaxWidh = width() - m_knobSize - 2 * m_inset;
    m_yOrigin = 0;
    const int size = int(m_knobSize);
    m_rightKnob->setGeometry(int(m_rightKnobXOrigin), int(m_yOrigin), size, size);
    m_leftKnob->setGeometry(int(m_leftKnobXOrigin), int(m_yOrigin), size, size);
    m_leftKnob->raise();
}

void DoubleSlider::setNeedsDisplay()
{
    layoutKnobs();
    update();
}

void DoubleSlider::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    syncWithSize();
}

void DoubleSlider::syncWithSize()
{
    // A hidden widget gets its resize event only when shown: every entry point checks.
    if (size() == m_syncedSize)
        return;
    m_syncedSize = size();
    // Gives knobOriginFor() the new track width; the second call below then moves the knobs to the
    // origins worked out with it.
    layoutKnobs();
    // Until the user first takes a knob, a new size (a layout settling, the first show) places
    // the knobs again: at the ends, or where the values given so far put them.
    if (!m_dragged) {
        m_leftKnobXOrigin = m_firstValueSet ? knobOriginFor(m_firstValue) : 0;
        m_rightKnobXOrigin = m_secondValueSet ? knobOriginFor(m_secondValue) : width() - height();
        layoutKnobs();
    }
}

void DoubleSlider::paintEvent(QPaintEvent*)
{
    syncWithSize();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    QPen line(m_backgroundLineColor, 3, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(line);
    painter.drawLine(QPointF(m_knobSize * 0.5 + m_inset, middle), QPointF(m_lineMaxWidh + m_inset, middle));
    line.setColor(m_selectionLineColor);
    // The painter keeps its own copy of the pen, so the new colour must be set again.
    painter.setPen(line);
    painter.drawLine(QPointF(m_leftKnobXOrigin + m_inset, middle), QPointF(m_rightKnobXOrigin, middle));
}

void DoubleSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    syncWithSize();
    m_mouseInteracting = true;
    // Any left press counts, even one that hits no knob; from then on a resize no longer places
    // the knobs anew.
    m_dragged = true;
    const QPointF point = event->position();
    m_startingPoint = point.x();
    m_startingLeftKnobXPos = m_leftKnob->x();
    m_startingRighKnobXPos = m_rightKnob->x();
    // With equal values the knobs may cover each other, so the first move decides which one is
    // taken, wherever the press landed.
    if (sameInteger(m_firstValue, m_secondValue))
        m_activeKnob = ActiveKnob::overlap;
    else if (frameContains(m_leftKnob->geometry(), point) && m_secondValue > m_firstValue)
        m_activeKnob = ActiveKnob::left;
    else if (frameContains(m_rightKnob->geometry(), point))
        m_activeKnob = ActiveKnob::right;
}

void DoubleSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_mouseInteracting) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    syncWithSize();
    const QPointF point = event->position();
    const qreal delta = point.x() - m_startingPoint;
    const auto dragLeft = [&] {
        // Press at 50 with the knob at 40, then move to 57: the delta 7 puts the knob at 47, so it
        // keeps its distance from the pointer.
        const qreal x = std::floor(delta + m_startingLeftKnobXPos);
        moveLeftKnob(x, valueAt(x));
    };
    const auto dragRight = [&] {
        const qreal x = std::floor(delta + m_startingRighKnobXPos);
        moveRightKnob(x, valueAt(x));
    };
    switch (m_activeKnob) {
    case ActiveKnob::left:
        dragLeft();
        break;
    case ActiveKnob::right:
        dragRight();
        break;
    case ActiveKnob::overlap:
        // A knob already at its end of the range is passed over. Once a move lands within the
        // limits, moveLeftKnob() or moveRightKnob() sets the active knob and the choice holds
        // until release.
        if (point.x() > midX(m_rightKnob->geometry()) && !sameInteger(m_secondValue, m_maxValue))
            dragRight();
        else if (point.x() < midX(m_leftKnob->geometry()) && !sameInteger(m_firstValue, m_minValue))
            dragLeft();
        break;
    case ActiveKnob::iddle:
        break;
    }
    setNeedsDisplay();
    // Sent after the values are stored, and for every move during a left press, even one that
    // changed nothing.
    emit action();
}

void DoubleSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_mouseInteracting = false;
    m_startingPoint = 0;
    m_startingRighKnobXPos = 0;
    m_startingLeftKnobXPos = 0;
    m_activeKnob = ActiveKnob::iddle;
}

void DoubleSlider::moveLeftKnob(qreal x, qreal value)
{
    const qreal rightMinX = m_rightKnob->x();
    // With the right knob at 120, x = 130 stops the left one at 120 and copies the second value,
    // so a new press after a release there finds an overlap.
    if (x >= 0 && x <= rightMinX) {
        m_firstValue = value;
        m_leftKnobXOrigin = x;
        m_activeKnob = ActiveKnob::left;
    } else if (x < 0) {
        m_firstValue = m_minValue;
        m_leftKnobXOrigin = 0;
    } else {
        m_firstValue = m_secondValue;
        m_leftKnobXOrigin = rightMinX;
    }
    setNeedsDisplay();
}

void DoubleSlider::moveRightKnob(qreal x, qreal value)
{
    const qreal leftMinX = m_leftKnob->x();
    if (x >= leftMinX && x <= m_lineMaxWidh) {
        m_secondValue = value;
        m_rightKnobXOrigin = x;
        m_activeKnob = ActiveKnob::right;
    } else if (x < leftMinX) {
        m_secondValue = m_firstValue;
        m_rightKnobXOrigin = leftMinX;
    } else {
        // Past the track's end the exact maximum is stored instead of a value worked out from
        // pixels.
        m_secondValue = m_maxValue;
        m_rightKnobXOrigin = m_lineMaxWidh;
    }
    setNeedsDisplay();
}

} // namespace lumivast
