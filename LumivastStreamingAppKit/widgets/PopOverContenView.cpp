#include "LumivastStreamingAppKit/widgets/PopOverContenView.h"

#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"

#include <QPaintEvent>
#include <QPainter>

namespace lumivast {

PopOverContenView::PopOverContenView(QWidget* parent) : QWidget(parent) {}

void PopOverContenView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), colorFromHexString(QStringLiteral("272524")));
}

} // namespace lumivast
