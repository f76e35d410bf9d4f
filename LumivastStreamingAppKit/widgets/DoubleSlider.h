#pragma once

#include <QColor>
#include <QWidget>

namespace lumivast {

// One round knob of a DoubleSlider: filled with `color`, with a border of width 1.2 in
// `borderColor`. It leaves the pointer to the slider.
class QXCustomKnob : public QWidget {
    Q_OBJECT
public:
    explicit QXCustomKnob(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QColor m_borderColor;
};

// A horizontal track with two round knobs: the left knob sets a lower value, the right knob an
// upper value, and the track between them is drawn in the selection colour. Only x matters.
//
// Geometry: the knobs are as large as the slider is high (knobSize); the track runs over
// lineMaxWidh = width - knobSize - 2 x inset (inset 5), the largest origin a drag gives a knob.
// The knobs start at the two ends: left at 0, right at width - height, which is 2 x inset beyond
// lineMaxWidh. Drags and the two value setters move them; until the user first presses on the
// slider, a new size places them again (at the ends, or where the values set so far put them),
// afterwards they stay where they are.
//
// A knob at x stands for minValue + (maxValue - minValue) x f, where f is
// (knobSize / 2 + x - inset) / lineMaxWidh held within [0, 1]. A slider whose track has no
// length gives minValue.
//
// Dragging: a press picks the knob to move, comparing the values truncated to integers: when
// both are the same integer, either knob, wherever the press is (an overlap); else the left knob
// when the press is on it and secondValue > firstValue; else the right knob when the press is on
// it; else none. A knob follows the pointer's horizontal offset from the press, stops at the
// other knob (taking over its value) and at its end of the track (minValue at the left, maxValue
// at the right). An overlap drag moves the right knob while the pointer is right of its centre
// and it is not at maxValue, else the left knob while the pointer is left of that knob's centre
// and it is not at minValue; once a knob has moved within its range the drag stays with it.
// Every move of the pointer with the button held emits action(), whether a knob moved or not;
// the release emits nothing. firstValue starts at 0, not at minValue.
class DoubleSlider : public QWidget {
    Q_OBJECT
public:
    explicit DoubleSlider(QWidget* parent = nullptr);

    QColor backgroundLineColor() const { return m_backgroundLineColor; }
    void setBackgroundLineColor(const QColor& color);
    QColor selectionLineColor() const { return m_selectionLineColor; }
    void setSelectionLineColor(const QColor& color);

    // Setting either only stores it; the knobs stay where they are.
    qreal minValue() const { return m_minValue; }
    void setMinValue(qreal value) { m_minValue = value; }
    qreal maxValue() const { return m_maxValue; }
    void setMaxValue(qreal value) { m_maxValue = value; }

    qreal firstValue() const { return m_firstValue; }
    qreal secondValue() const { return m_secondValue; }
    // Store the value, held within minValue..maxValue, and put the knob at rint((value -
    // minValue) / (maxValue - minValue) x lineMaxWidh), so on the track whatever the value;
    // ignored while the user drags. With maxValue equal to minValue the knob goes to 0 with
    // minValue.
    void setFirstValue(int value);
    void setSecondValue(int value);

    const QXCustomKnob* leftKnob() const { return m_leftKnob; }
    const QXCustomKnob* rightKnob() const { return m_rightKnob; }
    qreal lineMaxWidh() const { return m_lineMaxWidh; }
    qreal knobSize() const { return m_knobSize; }
    qreal inset() const { return m_inset; }

    // The value of a knob at x (see above).
    qreal valueAt(qreal x) const;

signals:
    // The owner's action: sent on every drag step.
    void action();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class ActiveKnob { iddle, left, right, overlap };

    // Sizes the knobs from the slider's height and puts them at their origins, the left one on
    // top; the track is painted from the same numbers.
    void layoutKnobs();
    // Takes in a new size.
    void syncWithSize();
    // A change that needs the knobs placed again and the track repainted.
    void setNeedsDisplay();
    void moveLeftKnob(qreal x, qreal value);
    void moveRightKnob(qreal x, qreal value);
    qreal knobOriginFor(qreal value) const;
    qreal valueInRange(int value) const;

    QColor m_backgroundLineColor;
    QColor m_selectionLineColor;
    qreal m_minValue = 1900;
    qreal m_maxValue = 2020;
    qreal m_firstValue = 0;
    qreal m_secondValue = 2020;
    QXCustomKnob* m_leftKnob;
    QXCustomKnob* m_rightKnob;
    qreal m_yOrigin = 0;
    qreal m_leftKnobXOrigin = 0;
    qreal m_rightKnobXOrigin = 0;
    qreal m_lineMaxWidh = 0;
    qreal m_knobSize = 0;
    ActiveKnob m_activeKnob = ActiveKnob::iddle;
    qreal m_startingPoint = 0;
    qreal m_startingLeftKnobXPos = 0;
    qreal m_startingRighKnobXPos = 0;
    bool m_mouseInteracting = false;
    QSize m_syncedSize;
    bool m_dragged = false;
    bool m_firstValueSet = false;
    bool m_secondValueSet = false;
    const qreal m_inset = 5;
};

} // namespace lumivast
