/*
 * Shows one search result as a tile: a poster over the whole area, the title and description at
 * its foot, and a ring for the keyboard highlight. updateContent() fills the tile from its view
 * model, and prepareForReuse() stops the poster load and drops the highlight before the tile
 * serves another title. Pointer and keyboard each set their own flag, and updateHoverAppearance()
 * joins the two into one raised state for the hover lift, whose alpha signal drives the poster.
 */
#include "LumivastStreamingAppKit/address-bar/SearchCollectionViewItem.h"

#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace lumivast {

namespace {

// Posters are decoded no larger than twice the tile.
constexpr QSize posterThumbnailPixelSize{280, 400};

} // namespace

// The poster is created before the labels and the ring last, and Qt stacks later siblings on top,
// so the texts lie over the poster.
SearchCollectionViewItem::SearchCollectionViewItem(QWidget* parent, const platform::ImageLoader* loader)
    : platform::CollectionViewItem(parent),
      m_loader(loader),
      m_posterView(new DiscoverablePosterView(this)),
      m_titleLabel(new QLabel(this)),
      m_descriptionLabel(new QLabel(this)),
      m_hoverLift(new HoverLift(this, {.milliseconds = hoverMilliseconds,
                                       .restingAlpha = restingPosterAlpha,
                                       .hoveredAlpha = 1.0,
                                       .scale = hoverScale,
                                       .shadowRadius = hoverShadowRadius,
                                       .raisesAboveNeighbours = true})),
      m_focusRing(new QFrame(this))
{
    setObjectName(QStringLiteral("SearchCollectionViewItem"));
    setCursor(Qt::PointingHandCursor);
    m_posterView->setObjectName(QStringLiteral("posterView"));
    // The poster, the labels and the ring let mouse events through, so that clicks and hovering
    // reach the tile itself.
    m_posterView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Matches the lift's resting alpha, since the poster otherwise learns its alpha only from
    // alphaChanged.
    m_posterView->setAlphaValue(restingPosterAlpha);

    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    const style::SearchTileStyle& look = style::searchTile();
    style::apply(*m_titleLabel, look.title);
    m_descriptionLabel->setObjectName(QStringLiteral("descriptionLabel"));
    m_descriptionLabel->setTextFormat(Qt::PlainText);
    m_descriptionLabel->setWordWrap(true);
    style::apply(*m_descriptionLabel, look.description);
    m_descriptionLabel->hide();
    for (QLabel* label : {m_titleLabel, m_descriptionLabel})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The poster fills the tile; the texts lie over its foot.
    auto* texts = new QVBoxLayout(this);
    texts->setContentsMargins(8, 8, 8, 8);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_titleLabel);
    texts->addWidget(m_descriptionLabel);

    connect(m_hoverLift, &HoverLift::alphaChanged, m_posterView, &DiscoverablePosterView::setAlphaValue);

    m_focusRing->setObjectName(QStringLiteral("focusRing"));
    m_focusRing->setAttribute(Qt::WA_TransparentForMouseEvents);
    style::apply(*m_focusRing, look.focusRing, QStringLiteral("QFrame#focusRing"));
    m_focusRing->hide();
}

SearchCollectionViewItem::~SearchCollectionViewItem() = default;

// Without a view model or an item the tile keeps what it showed before.
void SearchCollectionViewItem::updateContent()
{
    if (!m_viewModel || !m_viewModel->item())
        return;
    const tavrin::MediaItem& item = *m_viewModel->item();
    m_titleLabel->setText(item.title());
    const std::optional<QString> description = item.description();
    m_descriptionLabel->setText(description.value_or(QString()));
    // A missing description hides the label, so the layout lets the title sink to the foot of the
    // tile.
    m_descriptionLabel->setVisible(description.has_value());
    std::optional<QUrl> poster;
    if (const std::optional<platform::Url> url = item.posterURL())
        poster = url->toQUrl();
    platform::ImageViewOptions options;
    options.thumbnailPixelSize = posterThumbnailPixelSize;
    // A null loader stands for the shared one, looked up at each load.
    platform::loadImage(m_posterView, poster, options, {}, m_loader ? *m_loader : platform::ImageLoader::shared());
}

void SearchCollectionViewItem::prepareForReuse()
{
    // Otherwise a slow poster of the previous title could still arrive and appear on the next one.
    platform::cancelImageLoad(m_posterView);
    setKeyboardHighlighted(false);
}

void SearchCollectionViewItem::setKeyboardHighlighted(bool highlighted)
{
    if (m_keyboardHighlighted == highlighted)
        return;
    m_keyboardHighlighted = highlighted;
    m_focusRing->setVisible(highlighted);
    // Raised on each change, so the ring lies above all its siblings whatever their order has
    // become.
    m_focusRing->raise();
    updateHoverAppearance();
}

void SearchCollectionViewItem::hoverChanged(bool hovered)
{
    m_mouseInTrackingArea = hovered;
    updateHoverAppearance();
}

void SearchCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    // The poster and the ring are in no layout, so they are fitted to the tile here; without this
    // they would keep their old size.
    m_posterView->setGeometry(rect());
    m_focusRing->setGeometry(rect());
}

void SearchCollectionViewItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // This shows through wherever the poster is not fully opaque.
    painter.fillRect(rect(), style::searchTile().background);
}

void SearchCollectionViewItem::updateHoverAppearance()
{
    // Either flag is enough: when the pointer leaves a tile that the keyboard still highlights,
    // the tile stays raised.
    m_hoverLift->setHovered(m_mouseInTrackingArea || m_keyboardHighlighted, isVisible());
}

} // namespace lumivast
