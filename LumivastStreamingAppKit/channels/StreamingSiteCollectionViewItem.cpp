/*
 * Builds a logo tile from two child views, a fill and the logo above it, and fits both to the tile
 * whenever it is resized.
 */
#include "LumivastStreamingAppKit/channels/StreamingSiteCollectionViewItem.h"

#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

namespace lumivast {

// The background is created first, so the logo, a later sibling, is painted over it.
StreamingSiteCollectionViewItem::StreamingSiteCollectionViewItem(QWidget* parent)
    : platform::CollectionViewItem(parent), m_backgroundView(new LayerView(this)), m_siteImageView(new ImageView(this))
{
    m_backgroundView->setCornerRadius(6);
    m_backgroundView->setBackgroundColor(style::palette::hoverFill());
    platform::setViewAlpha(m_backgroundView, 0);
    m_siteImageView->setImageScaling(ImageView::Scaling::proportionallyUpOrDown);
}

void StreamingSiteCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    // The logo keeps a margin of 8 on each side: a 100 x 60 tile leaves it 84 x 44, while the
    // background takes the full rectangle.
    m_siteImageView->setGeometry(rect().adjusted(8, 8, -8, -8));
}

} // namespace lumivast
