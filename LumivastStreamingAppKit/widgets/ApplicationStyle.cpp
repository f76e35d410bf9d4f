/*
 * Draws the application's controls on top of Fusion. The overrides of ApplicationStyle pick out
 * the elements drawn here and hand them to the free functions above them; other elements go on to
 * the base style, except the focus rectangle, which is dropped. Those functions take geometry and
 * state from the style option, fill and selection colours mostly from its palette, and edges,
 * marks and knobs from one shared table of control colours. Overflow arrows are icon engines that
 * paint on demand. applyApplicationLook() puts it all in force: the style first, whose polish()
 * brings in the focus ring, then the palettes.
 */
#include "LumivastStreamingAppKit/widgets/ApplicationStyle.h"

#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/widgets/style/ApplicationLook.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>

#include <algorithm>

namespace lumivast {

namespace {

// "»", pointing the way the hidden entries lie, in the colour of the bar's titles: its palette's
// button text, read when the arrow is drawn (a window's dark palette is often set after its bar is made).
class OverflowArrowEngine : public QIconEngine {
public:
    enum class Direction { right, left, down };

    // The bar may be null, as when an icon is asked for without a widget; paint() then falls back
    // to the application's palette.
    OverflowArrowEngine(Direction direction, const QWidget* bar) : m_direction(direction), m_bar(bar) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Two chevrons on a 16-unit square, scaled to the rectangle asked for.
        QPainterPath chevrons;
        // Each chevron is 3.5 units wide and 7 high with its tip at y = 8: the first runs from x =
        // 4 to 7.5, the second from 9 to 12.5. Both point right; the other directions are made by
        // the transform below.
        for (const qreal x : {4.0, 9.0}) {
            chevrons.moveTo(x, 4.5);
            chevrons.lineTo(x + 3.5, 8.0);
            chevrons.lineTo(x, 11.5);
        }
        // QTransform applies the step added last to the points first, so a mirroring or turning
        // added below still works in the 16-unit square, before scaling and moving. Left maps x to
        // 16 - x, which takes the tip at 7.5 to 8.5; down maps (x, y) to (16 - y, x), which takes
        // the tip (7.5, 8) to (8, 7.5).
        QTransform toRect;
        toRect.translate(rect.x(), rect.y());
        toRect.scale(rect.width() / 16.0, rect.height() / 16.0);
        if (m_direction == Direction::left)
            toRect.translate(16, 0).scale(-1, 1);
        else if (m_direction == Direction::down)
            toRect.translate(16, 0).rotate(90);

        // Only the disabled mode has colours of its own; normal, active and selected icons all use
        // the active group.
        const QPalette::ColorGroup group = mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active;
        const QPalette palette = m_bar ? m_bar->palette() : QGuiApplication::palette();
        // The path is mapped rather than the painter scaled, so the pen has to be scaled by hand:
        // 1.5 pixels wide at 16 pixels, 3 at 32.
        QPen pen(palette.color(group, QPalette::ButtonText), 1.5 * rect.width() / 16.0);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(toRect.map(chevrons));
        painter->restore();
    }

    // QIconEngine's own leaves the pixmap's other pixels as they came from the allocator.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(style::palette::clear());
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // QIcon clones its engine when a shared icon is about to change; the copy watches the same
    // bar, so its colour keeps following that bar's palette.
    QIconEngine* clone() const override { return new OverflowArrowEngine(m_direction, m_bar); }

private:
    Direction m_direction;
    // Guarded because an icon can outlive the bar it was made for; the pointer then reads as null.
    QPointer<const QWidget> m_bar;
};

// Colours read through here do not follow the option's palette, unlike the Highlight, Base and
// Button colours that the drawing functions take from it.
const style::StandardControls& controls()
{
    return style::standardControls::dark();
}

bool enabled(const QStyleOption& option)
{
    return option.state & QStyle::State_Enabled;
}

QColor edgeColour(const QStyleOption& option)
{
    return enabled(option) ? controls().edge : controls().disabledEdge;
}

// A one-pixel line on pixel centres: its straight parts cover whole pixels, in its very colour.
QRectF lineRect(const QRect& rect)
{
    // For a 16 by 16 rectangle at the origin the line runs from 0.5 to 15.5, so a pen of width 1
    // fills exactly the pixels 0 and 15. Without the half-pixel inset, antialiasing would spread
    // it over two pixels at half strength and half of it would fall outside the rectangle.
    return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

// A check box's or a radio button's indicator: the box (or the circle) with the control's edge on
// the field's fill, or filled with the selection colour once ticked, and the tick, the dash of a
// partial tick or the dot in it.
void drawIndicator(const QStyleOption& option, QPainter& painter, bool round)
{
    const QRect rect = option.rect;
    // A partial tick counts as ticked here, so it gets the selection fill too; only the mark drawn
    // on it differs.
    const bool ticked = option.state & (QStyle::State_On | QStyle::State_NoChange);
    const QPalette::ColorGroup group = enabled(option) ? QPalette::Active : QPalette::Disabled;
    QColor fill = option.palette.color(group, ticked ? QPalette::Highlight : QPalette::Base);
    if (option.state & QStyle::State_Sunken)
        fill = fill.lighter(130);
    // An enabled ticked indicator has its edge in the fill's own colour, including the lighter
    // shade while pressed, so no grey rim shows around it. A disabled one keeps the disabled edge,
    // ticked or not.
    const QColor edge = ticked && enabled(option) ? fill : edgeColour(option);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(fill);
    if (round)
        painter.drawEllipse(lineRect(rect));
    else
        painter.drawRoundedRect(lineRect(rect), 3, 3);
    if (ticked) {
        const QColor mark = enabled(option) ? controls().mark : controls().disabledEdge;
        const QRectF box(rect);
        if (round) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            // The dot is two fifths of the circle's width, 6.4 pixels in a 16-pixel indicator, and
            // is centred on the unrounded box rather than on integer pixels.
            const qreal dot = box.width() * 0.4;
            painter.drawEllipse(QRectF(box.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)));
        } else {
            // The stroke grows with the box but never gets thinner than 1.5 pixels: a 16-pixel box
            // gives 2, and from 12 pixels down it stays at 1.5.
            QPen pen(mark, std::max(1.5, box.width() / 8));
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Takes fractions of the box, so the marks keep their shape at any indicator size. In
            // a 16-pixel box at the origin the tick's corner (0.43, 0.7) lands at (6.88, 11.2).
            const auto at = [&box](qreal x, qreal y) { return QPointF(box.x() + x * box.width(), box.y() + y * box.height()); };
            // Tested before the full tick, so an option carrying both states shows the dash.
            if (option.state & QStyle::State_NoChange) {
                painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
            } else {
                const QPointF tick[] = {at(0.25, 0.52), at(0.43, 0.7), at(0.76, 0.32)};
                painter.drawPolyline(tick, 3);
            }
        }
    }
    painter.restore();
}

// Draws the outline alone and leaves the inside untouched, so whatever background and text are
// there stay visible. An enabled field with the focus has its edge in the selection colour.
void drawField(const QStyleOption& option, QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = option.state & QStyle::State_HasFocus && enabled(option);
    painter.setPen(QPen(focused ? option.palette.color(QPalette::Active, QPalette::Highlight) : edgeColour(option), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(lineRect(option.rect), 3, 3);
    painter.restore();
}

void drawButtonPanel(const QStyleOption& option, QPainter& painter)
{
    // Null when the option is not a button option; the panel is then drawn as for a button that is
    // not the default one.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(&option);
    const QPalette::ColorGroup group = enabled(option) ? QPalette::Active : QPalette::Disabled;
    QColor fill = option.palette.color(group, QPalette::Button);
    // Pressed or checked comes before hovered, so a checked button does not lighten under the
    // mouse. Pressing darkens the fill whether or not the button is enabled, while hovering needs
    // an enabled one.
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        fill = fill.darker(125);
    else if (option.state & QStyle::State_MouseOver && enabled(option))
        fill = fill.lighter(120);
    const bool isDefault = button && button->features & QStyleOptionButton::DefaultButton && enabled(option);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(isDefault ? option.palette.color(QPalette::Active, QPalette::Highlight) : edgeColour(option), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(lineRect(option.rect), controls().cornerRadius, controls().cornerRadius);
    painter.restore();
}

// A slider's groove as a thin rounded bar, in the selection colour up to the handle and in the
// groove's grey beyond it; its tick marks in the edge's grey; its handle a light disc.
void drawSlider(const QStyle& style, const QStyleOptionSlider& slider, QPainter& painter, const QWidget* widget)
{
    const bool horizontal = slider.orientation == Qt::Horizontal;
    const QRect groove = style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderGroove, widget);
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, widget);
    const qreal thickness = controls().grooveThickness;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    if (slider.subControls & QStyle::SC_SliderGroove && groove.isValid()) {
        // QRect::center() gives a whole pixel's index, and adding 0.5 moves to that pixel's
        // middle. A horizontal groove 5 pixels high from y = 0 has its centre at 2, so a bar of
        // thickness 4 would run from 0.5 to 4.5, equally far from both sides.
        const QRectF bar = horizontal ? QRectF(groove.left(), groove.center().y() + 0.5 - thickness / 2, groove.width(), thickness)
                                      : QRectF(groove.center().x() + 0.5 - thickness / 2, groove.top(), thickness, groove.height());
        const QPalette::ColorGroup group = enabled(slider) ? QPalette::Active : QPalette::Disabled;
        painter.setBrush(enabled(slider) ? controls().groove : controls().disabledEdge);
        painter.drawRoundedRect(bar, thickness / 2, thickness / 2);
        // The part between the minimum and the handle. An upside-down slider has its minimum on
        // the right (a horizontal one right to left) or at the bottom (a vertical one, unless inverted).
        QRectF filled = bar;
        // The bar in full is already painted; this narrows a copy of it by moving only the edge at
        // the handle, to the handle's centre. The handle, drawn last, covers that end.
        if (horizontal) {
            if (slider.upsideDown)
                filled.setLeft(handle.center().x());
            else
                filled.setRight(handle.center().x());
        } else {
            if (slider.upsideDown)
                filled.setTop(handle.center().y());
            else
                filled.setBottom(handle.center().y());
        }
        painter.setBrush(slider.palette.color(group, QPalette::Highlight));
        painter.drawRoundedRect(filled, thickness / 2, thickness / 2);
    }

    if (slider.subControls & QStyle::SC_SliderTickmarks && slider.tickPosition != QSlider::NoTicks) {
        // Without an interval of its own the slider is marked at every page step. The floor of 1
        // keeps the loop below advancing when the page step is 0 or negative.
        const int interval = slider.tickInterval > 0 ? slider.tickInterval : std::max(1, slider.pageStep);
        // The handle's centre travels over the groove less one handle length, starting half a
        // handle in, and the marks are placed on that same path. With a groove of 100 and a handle
        // of 20, the minimum's mark falls at 10 and the maximum's at 90, or the other way round
        // when upside down.
        const int available = horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
        const int offset = (horizontal ? handle.width() : handle.height()) / 2;
        // The marks are one-pixel lines at whole coordinates; with antialiasing they would blur
        // over two pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(edgeColour(slider), 1));
        // Counted in 64 bits: with a maximum near the largest int, the last addition would
        // overflow an int and the loop might not end. Inside the loop the value is at most the
        // maximum, so converting it back to int loses nothing.
        for (qint64 value = slider.minimum; value <= slider.maximum; value += interval) {
            const int at = offset + QStyle::sliderPositionFromValue(slider.minimum, slider.maximum, int(value), available, slider.upsideDown);
            if (horizontal) {
                const int x = groove.left() + at;
                // Qt gives above and left the same flag value, and likewise below and right; marks
                // on both sides set the two flags, hence two separate tests. Each mark is 4 pixels
                // long, measured inwards from the widget's edge.
                if (slider.tickPosition & QSlider::TicksAbove)
                    painter.drawLine(x, slider.rect.top(), x, slider.rect.top() + 3);
                if (slider.tickPosition & QSlider::TicksBelow)
                    painter.drawLine(x, slider.rect.bottom() - 3, x, slider.rect.bottom());
            } else {
                const int y = groove.top() + at;
                if (slider.tickPosition & QSlider::TicksLeft)
                    painter.drawLine(slider.rect.left(), y, slider.rect.left() + 3, y);
                if (slider.tickPosition & QSlider::TicksRight)
                    painter.drawLine(slider.rect.right() - 3, y, slider.rect.right(), y);
            }
        }
        // Back to the settings the handle needs: smooth edges and no outline.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
    }

    if (slider.subControls & QStyle::SC_SliderHandle && handle.isValid()) {
        // Only a press on the handle itself changes its colour; a press on the groove also sets
        // the sunken state, but with another active subcontrol.
        const bool pressed = slider.state & QStyle::State_Sunken && slider.activeSubControls & QStyle::SC_SliderHandle;
        // Leaves one pixel free all round: a 15-pixel handle gives a disc of 13, from 1 to 14.
        const qreal side = std::min(handle.width(), handle.height()) - 2;
        painter.setBrush(!enabled(slider) ? controls().disabledEdge : pressed ? controls().pressedKnob : controls().knob);
        painter.drawEllipse(QRectF(QPointF(handle.center()) + QPointF(0.5, 0.5) - QPointF(side / 2, side / 2), QSizeF(side, side)));
    }
    painter.restore();
}

// A scroll bar's track and its rounded handle; its arrows, where it has any, as Fusion draws them.
void drawScrollBar(const QStyle& style, const QStyle& base, const QStyleOptionSlider& bar, QPainter& painter, const QWidget* widget)
{
    painter.save();
    if (bar.subControls & QStyle::SC_ScrollBarGroove) {
        const QRect track = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarGroove, widget);
        painter.fillRect(track, controls().scrollTrack);
    }
    if (bar.subControls & QStyle::SC_ScrollBarSlider) {
        const QRect handle = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, widget);
        // The mouse being over the bar is not enough to light the handle up; the handle must be
        // the active part as well.
        const bool active = bar.activeSubControls & QStyle::SC_ScrollBarSlider &&
                            bar.state & (QStyle::State_MouseOver | QStyle::State_Sunken);
        const QRectF inset = QRectF(handle).adjusted(2, 2, -2, -2);
        // Half the shorter side gives fully round ends: a handle of 14 by 60 is inset to 10 by 56,
        // with radius 5. One of 4 pixels or less across leaves nothing after the inset and is not
        // drawn.
        const qreal radius = std::min(inset.width(), inset.height()) / 2;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(!enabled(bar) ? controls().disabledEdge : active ? controls().scrollHandleHover : controls().scrollHandle);
        if (inset.isValid())
            painter.drawRoundedRect(inset, radius, radius);
    }
    painter.restore();
    // The copy asks for the arrows alone, so that the base style does not paint its own groove and
    // handle over those just drawn.
    QStyleOptionSlider arrows(bar);
    arrows.subControls = bar.subControls & (QStyle::SC_ScrollBarAddLine | QStyle::SC_ScrollBarSubLine);
    // This has to go to the base style directly: sent through ApplicationStyle, the same request
    // would come back to this function and recurse without end. A bar with no arrows requested
    // skips the call.
    if (arrows.subControls)
        base.drawComplexControl(QStyle::CC_ScrollBar, &arrows, &painter, widget);
}

} // namespace

// QProxyStyle takes ownership of the Fusion style created here.
ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

QPalette ApplicationStyle::standardPalette() const
{
    return style::applicationPalette();
}

// Runs when the style is set on the application. unpolish() undoes it in reverse order, so the
// ring is gone before the base style lets go of the application.
void ApplicationStyle::polish(QApplication* application)
{
    QProxyStyle::polish(application);
    platform::FocusRing::install();
}

void ApplicationStyle::unpolish(QApplication* application)
{
    platform::FocusRing::uninstall();
    QProxyStyle::unpolish(application);
}

void ApplicationStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const
{
    // The elements drawn here dereference the option, so callers must pass one for them, as Qt's
    // own widgets do.
    switch (element) {
    case PE_FrameFocusRect:
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        return drawIndicator(*option, *painter, false);
    case PE_IndicatorRadioButton:
        return drawIndicator(*option, *painter, true);
    case PE_FrameLineEdit:
        return drawField(*option, *painter);
    case PE_PanelButtonCommand:
        return drawButtonPanel(*option, *painter);
    default:
        return QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ApplicationStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                          const QWidget* widget) const
{
    // The cast gives null for a missing option or one of another type, and the control then goes
    // to the base style whole.
    if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
        if (control == CC_Slider)
            return drawSlider(*this, *slider, *painter, widget);
        if (control == CC_ScrollBar)
            return drawScrollBar(*this, *baseStyle(), *slider, *painter, widget);
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    using Direction = OverflowArrowEngine::Direction;
    if (which == SP_ToolBarHorizontalExtensionButton) {
        // The option's direction counts first, then the widget's, then the application's. In a
        // right-to-left bar the entries run out at the left end, so the arrow points left.
        const Qt::LayoutDirection layout = option ? option->direction
                                           : widget ? widget->layoutDirection()
                                                    : QGuiApplication::layoutDirection();
        return QIcon(new OverflowArrowEngine(layout == Qt::RightToLeft ? Direction::left : Direction::right, widget));
    }
    if (which == SP_ToolBarVerticalExtensionButton)
        return QIcon(new OverflowArrowEngine(Direction::down, widget));
    return QProxyStyle::standardIcon(which, option, widget);
}

} // namespace lumivast

namespace lumivast {

// QApplication takes ownership of the style, and setting it leads to polish() and so to the focus
// ring. The palette is set explicitly as well.
void applyApplicationLook()
{
    QApplication::setStyle(new ApplicationStyle);
    QApplication::setPalette(style::applicationPalette());
    // Tooltips keep the palette the theme gave their class, not the application's.
    QToolTip::setPalette(style::applicationPalette());
}

} // namespace lumivast
