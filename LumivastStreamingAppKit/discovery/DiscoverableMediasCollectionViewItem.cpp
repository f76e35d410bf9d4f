/*
 * Shows one title of a poster grid: poster, title text and a save button that follows the saved
 * state. updateContent() reads the view model, starts the poster load and subscribes to the
 * bookmark state, so the view model must be set first; prepareForReuse() undoes the poster part
 * before another title comes. The save button depends on two inputs, the saved state and the
 * pointer, so both updateSaveButton() and hoverChanged() set its visibility. A click on it goes to
 * the view model, and the new look comes back through the subscription. The hover lift's alpha
 * reaches the poster by a signal and is painted there.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageViewLoading.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/ElidedText.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QHash>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

constexpr int kTitleHeight = 22;
constexpr int kSaveBoxSize = 30;
constexpr int kSaveButtonSize = 26;
constexpr int kSaveBoxInset = 6;
constexpr qreal kHoverShadowRadius = 5.0;
constexpr qreal kRestingPosterAlpha = 0.85;

// Looked up once and kept for the life of the process. A missing asset gives a null image, so
// callers test isNull() before using it.
const QImage& placeholderImage()
{
    static const QImage image = ImageAssets::main().image(QStringLiteral("lumivastStreaming")).value_or(QImage());
    return image;
}

// Keeps one icon per asset name, because updateSaveButton() asks for it on each state change. A
// missing asset is stored as an empty icon, so it is not looked up again. The table has no lock
// and relies on the main thread.
QIcon saveButtonIcon(const QString& name)
{
    static QHash<QString, QIcon> icons;
    const auto found = icons.constFind(name);
    if (found != icons.cend())
        return *found;
    QIcon icon;
    if (const std::optional<QImage> image = ImageAssets::main().image(name, 36))
        icon = QIcon(QPixmap::fromImage(*image));
    icons.insert(name, icon);
    return icon;
}

} // namespace

// ---- DiscoverablePosterView

DiscoverablePosterView::DiscoverablePosterView(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("mediaPoster"));
}

void DiscoverablePosterView::setImageScaling(ImageScaling scaling)
{
    if (m_imageScaling == scaling)
        return;
    m_imageScaling = scaling;
    update();
}

void DiscoverablePosterView::setAlphaValue(qreal alpha)
{
    // Skips the repaint when the animation reports an alpha that is practically the one already
    // drawn.
    if (qFuzzyCompare(m_alphaValue, alpha))
        return;
    m_alphaValue = alpha;
    update();
}

// Replaces QLabel's own painting altogether: the label serves as the holder of the pixmap, and its
// text, alignment and scaled-contents settings have no effect here.
void DiscoverablePosterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The opacity covers the grey ground as well as the image, so at 0.85 the card's background
    // shows through both by 15 %.
    painter.setOpacity(m_alphaValue);
    painter.fillRect(rect(), style::palette::controlFill());
    const QPixmap image = pixmap();
    if (image.isNull())
        return;
    if (m_imageScaling == ImageScaling::axesIndependently) {
        painter.drawPixmap(rect(), image);
        return;
    }
    // Only shrinks, never enlarges. In a 100 by 150 view a 200 by 200 image becomes 100 by 100 and
    // is drawn 25 from the top; a 50 by 50 image keeps its size and lies at (25, 50).
    QSizeF fitted = image.deviceIndependentSize();
    if (fitted.width() > width() || fitted.height() > height())
        fitted.scale(QSizeF(QWidget::size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    // The target is in logical units and the source in the pixmap's own pixels, so the whole image
    // is drawn on high-density screens too.
    painter.drawPixmap(target, image, QRectF(image.rect()));
}

// ---- DiscoverableMediasCollectionViewItem

DiscoverableMediasCollectionViewItem::DiscoverableMediasCollectionViewItem(QWidget* parent, const platform::ImageLoader* loader)
    : platform::CollectionViewItem(parent),
      m_loader(loader),
      m_cardView(new QWidget(this)),
      m_mediaPoster(new DiscoverablePosterView(m_cardView)),
      m_mediaTitle(new QLabel(m_cardView)),
      m_saveButtonContainerView(new LayerView(m_cardView)),
      m_saveButton(new CustomHiglightButton(m_cardView)),
      m_hoverLift(new HoverLift(m_cardView, {.milliseconds = hoverMilliseconds,
                                             .restingAlpha = kRestingPosterAlpha,
                                             .hoveredAlpha = 1.0,
                                             .scale = hoverScale,
                                             .shadowRadius = kHoverShadowRadius}))
{
    // The card's children stack in the order they were created, later ones on top: poster, title,
    // box, button. Reordering the members would change what covers what.
    setObjectName(QStringLiteral("DiscoverableMediasCollectionViewItem"));
    setCursor(Qt::PointingHandCursor);
    m_cardView->setObjectName(QStringLiteral("cardView"));
    // The card must take part in hit testing, since the attribute would also shut out the button
    // inside it. A plain QWidget ignores mouse presses, so those on the card itself travel on to
    // the tile.
    m_cardView->setAttribute(Qt::WA_TransparentForMouseEvents, false);

    m_mediaTitle->setObjectName(QStringLiteral("mediaTitle"));
    // A catalogue's title is text, never markup.
    m_mediaTitle->setTextFormat(Qt::PlainText);
    QFont font = m_mediaTitle->font();
    font.setPointSizeF(11);
    m_mediaTitle->setFont(font);
    const style::PosterTileStyle& look = style::tile::discoverable();
    style::apply(*m_mediaTitle, look.title);
    m_mediaTitle->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_saveButtonContainerView->setObjectName(QStringLiteral("saveButtonContainerView"));
    m_saveButtonContainerView->setCornerRadius(6.0);
    m_saveButtonContainerView->setBackgroundColor(look.saveChipBackground);

    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setButtonIsImageCentered(true);
    m_saveButton->setIconSize(QSize(16, 16));
    m_saveButton->setToolTip(QStringLiteral("Save"));
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { saveButonClicked(); });

    m_mediaPoster->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The present alpha is copied first, since the connection below hears only what is emitted
    // after it is made.
    m_mediaPoster->setAlphaValue(m_hoverLift->alpha());
    connect(m_hoverLift, &HoverLift::alphaChanged, m_mediaPoster, &DiscoverablePosterView::setAlphaValue);

    // The button and its box are separate siblings, not parent and child, so each change of
    // visibility has to be made to both.
    m_saveButton->hide();
    m_saveButtonContainerView->hide();
}

DiscoverableMediasCollectionViewItem::~DiscoverableMediasCollectionViewItem()
{
    // The subscription's callback holds a bare pointer to this tile, so it ends before any member
    // or child widget is destroyed.
    m_disposeBag.dispose();
}

qreal DiscoverableMediasCollectionViewItem::hoverProgress() const
{
    return m_hoverLift->progress();
}

QRect DiscoverableMediasCollectionViewItem::restingCardGeometry() const
{
    // Room for the hovered card, which grows about the tile's centre.
    const int dx = int(std::ceil(width() * (hoverScale - 1) / 2));
    // Rounding up keeps the grown card inside the tile. A tile of 150 by 230 needs 4.5 and 6.9,
    // taken as 5 and 7, so the card rests at 140 by 216 and grows to 148.4 by 228.96.
    const int dy = int(std::ceil(height() * (hoverScale - 1) / 2));
    return rect().adjusted(dx, dy, -dx, -dy);
}

// Computed from the resting frame and the scale the lift was given; the card widget's own geometry
// does not change on hover.
QRect DiscoverableMediasCollectionViewItem::hoveredCardGeometry() const
{
    const QRectF resting(restingCardGeometry());
    const QPointF centre = QRectF(rect()).center();
    const QSizeF size = resting.size() * hoverScale;
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect();
}

void DiscoverableMediasCollectionViewItem::resizeEvent(QResizeEvent* event)
{
    platform::CollectionViewItem::resizeEvent(event);
    layOutCard();
}

void DiscoverableMediasCollectionViewItem::updateContent()
{
    if (!m_viewModel)
        return;
    // A view model without a media item gives an empty title and no poster address, and the rest
    // of the method still runs, so nothing of the previous title is left in the text.
    const tavrin::MediaItem* item = m_viewModel->mediaItem().get();
    // The title lets the pointer through to the tile, so the tile holds its tool tip.
    const QString title = item ? item->showTitle().value_or(item->title()) : QString();
    showElidedText(*m_mediaTitle, title, this);
    // The grid reads a poster by its whole title, however it is cut on screen.
    setAccessibleName(title);

    platform::ImageViewOptions options;
    if (!placeholderImage().isNull())
        options.placeholder = placeholderImage();
    options.delayPlaceholder = true;
    options.fade = true;
    options.thumbnailPixelSize = posterThumbnailPixelSize;
    std::optional<QUrl> url;
    if (item) {
        if (const std::optional<platform::Url> poster = item->posterURL())
            url = QUrl(poster->absoluteString());
    }
    // The load may end after the tile is gone, hence the guarded pointer. Without an image the
    // placeholder is put in and shrunk to fit rather than stretched; that scaling lasts until
    // prepareForReuse() sets it back.
    platform::loadImage(
        m_mediaPoster, url, options,
        [poster = QPointer<DiscoverablePosterView>(m_mediaPoster)](const std::optional<QImage>& image) {
            if (image || !poster)
                return;
            poster->setImageScaling(DiscoverablePosterView::ImageScaling::proportionallyDown);
            if (!placeholderImage().isNull())
                poster->setPixmap(QPixmap::fromImage(placeholderImage()));
        },
        m_loader ? *m_loader : platform::ImageLoader::shared());

    // One subscription per tile: the previous title's state must not keep reaching it.
    m_disposeBag.dispose();
    m_disposeBag.add(m_viewModel->bookmarkPersistedState().observe(
        [this](const BookmarkPersistenceState&) { updateSaveButton(); }));
    // Brings the button up to date at once, whether or not observe() reports the value it already
    // holds.
    updateSaveButton();
}

void DiscoverableMediasCollectionViewItem::prepareForReuse()
{
    platform::CollectionViewItem::prepareForReuse();
    m_mediaPoster->setImageScaling(DiscoverablePosterView::ImageScaling::axesIndependently);
    // Clearing the pixmap alone would not do: a load still under way could put the earlier title's
    // poster on the tile. The view model and its subscription stay until the next title replaces
    // them.
    platform::cancelImageLoad(m_mediaPoster);
    m_mediaPoster->clear();
}

void DiscoverableMediasCollectionViewItem::saveButonClicked()
{
    if (m_viewModel)
        m_viewModel->toggleSaved();
}

void DiscoverableMediasCollectionViewItem::updateSaveButton()
{
    if (!m_viewModel)
        return;
    const bool unsaved = m_viewModel->bookmarkPersistedState().value() == BookmarkPersistenceState::unPersisted;
    // Hidden only when the title is unsaved and the pointer is elsewhere. Removing a title with
    // the pointer on the tile thus leaves the button in view, while a removal made from another
    // place hides it.
    const bool hidden = unsaved && !m_mouseInTrackingArea;
    m_saveButton->setHidden(hidden);
    m_saveButtonContainerView->setHidden(hidden);
    const SaveButtonAppearance appearance = m_viewModel->saveButtonAppearance();
    m_saveButton->configure(appearance.backgroundColor, saveButtonIcon(appearance.imageName), true);
    m_saveButton->setAccessibleName(unsaved ? tr("Save") : tr("Remove from saved"));
}

void DiscoverableMediasCollectionViewItem::hoverChanged(bool hovered)
{
    m_mouseInTrackingArea = hovered;
    const bool unsaved =
        !m_viewModel || m_viewModel->bookmarkPersistedState().value() == BookmarkPersistenceState::unPersisted;
    // A saved title's button is already in view and stays so whatever the pointer does. Without a
    // view model the title counts as unsaved, and the second condition keeps the button hidden, as
    // there is nothing to save.
    if (unsaved) {
        m_saveButton->setVisible(m_mouseInTrackingArea && m_viewModel);
        m_saveButtonContainerView->setVisible(m_mouseInTrackingArea && m_viewModel);
    }
    m_hoverLift->setHovered(hovered, isVisible());
}

void DiscoverableMediasCollectionViewItem::layOutCard()
{
    // The card keeps its resting frame; the lift draws it grown, within the room left round it.
    m_cardView->setGeometry(restingCardGeometry());
    const QRect card = m_cardView->rect();
    // Frames below are in the card's coordinates. On a card of 140 by 216 the poster takes 140 by
    // 194, the title the 22 below it, the box lies at (104, 6) and the button, inset by 2, at
    // (106, 8) with a side of 26. The lower bound keeps a very low card from giving the poster a
    // negative height.
    m_mediaPoster->setGeometry(0, 0, card.width(), std::max(0, card.height() - kTitleHeight));
    m_mediaTitle->setGeometry(2, card.height() - kTitleHeight, card.width() - 4, kTitleHeight);
    const QRect box(card.width() - kSaveBoxInset - kSaveBoxSize, kSaveBoxInset, kSaveBoxSize, kSaveBoxSize);
    m_saveButtonContainerView->setGeometry(box);
    const int inset = (kSaveBoxSize - kSaveButtonSize) / 2;
    m_saveButton->setGeometry(box.adjusted(inset, inset, -inset, -inset));
}

} // namespace lumivast
