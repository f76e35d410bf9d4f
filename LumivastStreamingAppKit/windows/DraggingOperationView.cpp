/*
 * Paints a half-transparent dark sheet over the rectangle it is given, accepts a drag that enters
 * it as a copy, and leaves its own dismissal to the delegate, which it calls when the drag leaves.
 */
#include "LumivastStreamingAppKit/windows/DraggingOperationView.h"

#include "LumivastStreamingAppKit/windows/StyleColors.h"

#include <QDragEnterEvent>
#include <QPainter>

#include <algorithm>

namespace lumivast {

DraggingOperationView::DraggingOperationView(const QRect& frame, QWidget* parent) : QWidget(parent)
{
    setGeometry(frame);
    setAcceptDrops(true);
    setAttribute(Qt::WA_TranslucentBackground);
}

QColor DraggingOperationView::dimmingColor()
{
    return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.5f);
}

void DraggingOperationView::setAlpha(qreal alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    update();
}

void DraggingOperationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = dimmingColor();
    // Scales the colour's own alpha of 0.5 instead of replacing it: an m_alpha of 0.5 paints at
    // 0.25.
    color.setAlphaF(float(color.alphaF() * m_alpha));
    painter.fillRect(rect(), color);
}

void DraggingOperationView::dragEnterEvent(QDragEnterEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DraggingOperationView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    if (DraggingOperationViewDelegate* delegate = m_delegate.get())
        delegate->dismissDragOperationView();
}

} // namespace lumivast
