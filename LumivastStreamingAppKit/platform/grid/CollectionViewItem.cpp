/*
 * Tracks an item's hover state, and accepts the mouse presses and releases on it so that Qt does
 * not pass them on to its parent.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewItem.h"

#include <QMouseEvent>

namespace lumivast::platform {

CollectionReusableView::CollectionReusableView(QWidget* parent) : QWidget(parent) {}

CollectionViewItem::CollectionViewItem(QWidget* parent) : CollectionReusableView(parent) {}

void CollectionViewItem::setHovered(bool hovered, bool always)
{
    if (hovered == m_hovered && !always)
        return;
    // Stored first, so that isHovered() is already up to date inside hoverChanged().
    m_hovered = hovered;
    hoverChanged(hovered);
}

void CollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void CollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

} // namespace lumivast::platform
