/*
 * Fills an antialiased rounded rectangle with the palette's window colour. A new radius is stored
 * and takes effect with the repaint it schedules, while the corners are left unpainted.
 */
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"

#include <QPainter>
#include <QPainterPath>

namespace lumivast {

RoundedCornersView::RoundedCornersView(QWidget* parent) : QWidget(parent) {}

void RoundedCornersView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void RoundedCornersView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
}

} // namespace lumivast
