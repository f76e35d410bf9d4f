/*
 * Stretches a clear background and the image inside it over the whole item, scaling the image
 * proportionally and showing a pointing hand over it.
 */
#include "LumivastStreamingAppKit/engagement/IndicatorCollectionViewItem.h"

#include "LumivastStreamingAppKit/widgets/ImageView.h"

namespace lumivast {

IndicatorCollectionViewItem::IndicatorCollectionViewItem(QWidget* parent)
    : platform::CollectionViewItem(parent), m_backgroundView(new QWidget(this)), m_indicatorImageView(new ImageView(m_backgroundView))
{
    m_indicatorImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
    setCursor(Qt::PointingHandCursor);
}

void IndicatorCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    // The image view's parent starts at the item's origin, so one rectangle suits both.
    m_backgroundView->setGeometry(rect());
    m_indicatorImageView->setGeometry(rect());
}

} // namespace lumivast
