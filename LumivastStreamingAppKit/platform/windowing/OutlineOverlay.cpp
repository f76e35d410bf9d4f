/*
 * Draws a rounded outline or a filled bar in a child widget laid over its parent, from a stored
 * shape and the colour last given to place().
 */
#include "LumivastStreamingAppKit/platform/windowing/OutlineOverlay.h"

#include <QPainter>
#include <QPainterPath>

namespace lumivast::platform {

OutlineOverlay::OutlineOverlay(QWidget* parent, const Look& look) : QWidget(parent), m_look(look)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // An explicit hide keeps the overlay from appearing along with its parent before place() is
    // called.
    hide();
}

void OutlineOverlay::place(const QRect& rect, const QColor& color)
{
    m_color = color;
    setGeometry(rect);
    raise();
    show();
    // Needed when just the colour changed, since an unchanged geometry causes no repaint.
    update();
}

void OutlineOverlay::setLook(const Look& look)
{
    m_look = look;
    update();
}

void OutlineOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_look.inset;
    // With width 2 and inset 1, the line's middle runs 1 pixel in and its stroke covers 0 to 2, so
    // nothing is clipped.
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (m_look.width <= 0) {
        QPainterPath bar;
        bar.addRoundedRect(shape, m_look.radius, m_look.radius);
        painter.fillPath(bar, m_color);
        return;
    }
    painter.setPen(QPen(m_color, m_look.width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape, m_look.radius, m_look.radius);
}

} // namespace lumivast::platform
