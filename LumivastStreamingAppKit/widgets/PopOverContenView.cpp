/*
 * Fills the popover's background with one opaque-looking layer of palette colour.
 */
#include "LumivastStreamingAppKit/widgets/PopOverContenView.h"

#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QPaintEvent>
#include <QPainter>

namespace lumivast {

PopOverContenView::PopOverContenView(QWidget* parent) : QWidget(parent) {}

void PopOverContenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Only the area due for repainting needs filling.
    painter.fillRect(event->rect(), style::palette::raisedBackground());
}

} // namespace lumivast
