/*
 * Runs a horizontal strip of posters with an arrow at each end and a filter button above it. The
 * view model's titles reload the strip and its loading status chooses what is shown in the strip's
 * place. updateVisibleIndexPaths() measures which tiles lie wholly in view and stores the first,
 * the last and their number; the arrows take their scroll targets from these, and observers of the
 * first and last index hide each arrow at its end. Scrolling, resizing and reloading all lead back
 * to that measure. The view model has to be set before the first showing, which subscribes and
 * starts the load.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewController.h"

#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewController.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>

namespace lumivast {

using platform::CollectionView;
using platform::IndexPath;

namespace discoverablestrip {

// A tile counts only when it lies wholly between the left and right edges, the edges included;
// height plays no part. With 300 to 900 in view, a tile from 700 to 900 counts and one from 700 to
// 901 does not.
VisibleRange visibleRange(QList<TileFrame> tiles, const QRectF& visibleRect)
{
    return homepagestrip::shownTiles(std::move(tiles), [&visibleRect](const QRectF& frame) {
        return frame.left() >= visibleRect.left() && visibleRect.left() + visibleRect.width() >= frame.right();
    });
}

// The tile before the first whole one, which is then scrolled to the right edge. With tiles 10 to
// 14 in view the target is 9, so 5 to 9 come next; at the start it stays 0.
int leftPagingTarget(int firstVisibleItem)
{
    return std::max(firstVisibleItem - 1, 0);
}

// Pages forward by one tile less than fits, so the last whole tile stays in view as the first.
// With tiles 0 to 4 in view out of 20 the target is 4 + 5 - 1 = 8, giving 4 to 8; from 17 it would
// be 21 and is held at 19. An empty row gives at most -1, which scrollToTrailingEdge() refuses.
int rightPagingTarget(int lastVisibleItem, int numberOfVisibleItems, int tileCount)
{
    return std::min(lastVisibleItem + numberOfVisibleItems - 1, tileCount - 1);
}

} // namespace discoverablestrip

namespace {

const StoryboardScene<DiscoverableMediasViewController> scene(QStringLiteral("DiscoverableMediasViewController"));

constexpr int kArrowIconSide = 18;

void fillGrey(QWidget* widget)
{
    // A plain child widget paints no ground of its own; without this flag the palette colour set
    // below would not be seen.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, style::catalogueGrid().arrowGround);
    widget->setPalette(palette);
}

QPushButton* makeArrow(QWidget* parent, const QString& objectName, const QString& image, const QString& accessibleName)
{
    auto* arrow = new QPushButton(parent);
    arrow->setObjectName(objectName);
    // A chevron alone: a screen reader reads this.
    arrow->setAccessibleName(accessibleName);
    arrow->setFlat(true);
    // A click on an arrow leaves the keyboard focus where it was instead of drawing it away from
    // the strip.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setIconSize(QSize(kArrowIconSide, kArrowIconSide));
    // Drawn for the screen density known at creation. If the asset is missing the arrow has no
    // icon but still works.
    if (std::optional<QPixmap> chevron = platform::vectorImage(image, arrow->iconSize(), arrow->devicePixelRatioF()))
        arrow->setIcon(QIcon(*chevron));
    style::apply(*arrow, style::catalogueGrid().arrow);
    fillGrey(arrow);
    return arrow;
}

} // namespace

// Builds and wires the parts but loads nothing; that waits for loadViewIfNeeded(). No view model
// is passed in, so the callbacks test for one when they run.
DiscoverableMediasViewController::DiscoverableMediasViewController(QWidget* parent)
    : GridScreen(parent),
      m_discoverableMediasCollectionView(new CustomKeyEventColletionView(this)),
      m_mediasFilterButton(makeMediasFilterButton(this)),
      m_collectionViewLeftArrow(makeArrow(this, QStringLiteral("collectionViewLeftArrow"), QStringLiteral("back_chevron_button"),
                                          tr("Scroll back"))),
      m_collectionViewRightArrow(makeArrow(this, QStringLiteral("collectionViewRightArrow"), QStringLiteral("forward_chevron_button"),
                                           tr("Scroll forward"))),
      m_additionalMediasLoadingIndicatorView(new QWidget(this)),
      m_additionalMediasProgressIndicator(new CircularIndicatorView(m_additionalMediasLoadingIndicatorView)),
      m_loadingViews(this, m_discoverableMediasCollectionView, QStringLiteral("No titles to show."), QStringLiteral("Could not load titles."),
                     [this] {
                         if (m_viewModel)
                             m_viewModel->retry();
                     })
{
    setObjectName(QStringLiteral("DiscoverableMediasViewController"));
    fillGrey(this);
    setFixedHeight(preferredHeight);

    CustomKeyEventColletionView* strip = m_discoverableMediasCollectionView;
    strip->setObjectName(QStringLiteral("discoverableMediasCollectionView"));
    strip->setAccessibleName(tr("Titles"));
    // The factory runs whenever the pool needs a new tile and reads m_imageLoader at that moment,
    // so a change of loader affects tiles made afterwards, not those already in the pool.
    strip->reusePool().registerItem(QString::fromLatin1(DiscoverableMediasCollectionViewItem::reuseIdentifier), [this] {
        auto* tile = new DiscoverableMediasCollectionViewItem(nullptr, m_imageLoader);
        tile->resize(int(cellWidth), int(cellHeight));
        return tile;
    });
    auto flow = std::make_unique<platform::CollectionViewFlowLayout>();
    flow->setScrollDirection(platform::CollectionViewFlowLayout::ScrollDirection::horizontal);
    flow->setItemSize(QSizeF(cellWidth, cellHeight));
    flow->setMinimumLineSpacing(cellSpacing);
    flow->setMinimumInteritemSpacing(cellSpacing);
    // layoutSubviews() adds the same inset to the strip's height; the two must change together for
    // one line of tiles to fit exactly.
    flow->setSectionInset(QMarginsF(0, 0, 0, bottomInset));
    strip->setCollectionViewLayout(std::move(flow));
    // This object fills both roles, so the casts choose which interface's weak reference is handed
    // over. Being weak, the references do not keep the screen alive.
    strip->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    strip->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
    strip->setSelectable(true);
    strip->useDarkPageLook();
    // The row is paged by the arrows (or the wheel); a scroll bar would lie over the titles.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // While the strip is hidden updateVisibleIndexPaths() returns without measuring, so the
    // arrows' state waits until it is in view.
    strip->hide();

    m_loadingViews.progressIndicator()->hide();

    m_additionalMediasLoadingIndicatorView->setObjectName(QStringLiteral("additionalMediasLoadingIndicatorView"));
    fillGrey(m_additionalMediasLoadingIndicatorView);
    m_additionalMediasProgressIndicator->setBackgroundIsHidden(true);
    m_additionalMediasLoadingIndicatorView->hide();

    // The callbacks below reach the screen through a guarded pointer, which turns null once the
    // screen is deleted.
    const QPointer<DiscoverableMediasViewController> self(this);
    connect(m_mediasFilterButton, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->filterButtonClicked();
    });
    connect(m_collectionViewLeftArrow, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->leftCollectionViewArrowClicked();
    });
    connect(m_collectionViewRightArrow, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->rightCollectionViewArrowClicked();
    });
    connect(strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self)
            self->updateVisibleIndexPaths();
    });

    // From the first measure on, each arrow hides at its end of the row.
    m_disposeBag.add(m_firstVisibleIndexPath.dropFirst().observe([self](const std::optional<IndexPath>& first) {
        if (self && first)
            self->m_collectionViewLeftArrow->setHidden(first->item == 0);
    }));
    // With 20 titles the right arrow hides when the last whole tile is item 19. The count is read
    // at each measure, so it follows a list that has grown.
    m_disposeBag.add(m_lastVisibleIndexPath.dropFirst().observe([self](const std::optional<IndexPath>& last) {
        if (self && last)
            self->m_collectionViewRightArrow->setHidden(self->m_viewModel && last->item == self->m_viewModel->numberOfItems() - 1);
    }));
    // dropFirst() passes over the value held when subscribing, so both arrows stay hidden from
    // here until a measure sets an index.
    m_collectionViewLeftArrow->hide();
    m_collectionViewRightArrow->hide();
    layoutSubviews();
}

DiscoverableMediasViewController::~DiscoverableMediasViewController()
{
    // Ends the subscriptions while all members still exist, before the strip and the arrows are
    // torn down.
    m_disposeBag.dispose();
}

void DiscoverableMediasViewController::loadViewIfNeeded()
{
    if (m_viewLoaded)
        return;
    // Set before the view model is looked for, so this is the one chance to follow it: a view
    // model set after the first showing would not be observed or loaded by this method.
    m_viewLoaded = true;
    updateVisibleIndexPaths();
    if (!m_viewModel)
        return;
    const QPointer<DiscoverableMediasViewController> self(this);
    m_disposeBag.add(m_viewModel->medias().observe([self](const QList<std::shared_ptr<const tavrin::MediaItem>>&) {
        if (self)
            self->reload();
    }));
    m_disposeBag.add(m_viewModel->loadingStatus().observe([self](const MediasLoadingStatus& status) {
        if (self)
            self->applyLoadingStatus(status);
    }));
    // Comes after both subscriptions, so that the first status and the first titles find their
    // observers in place.
    m_viewModel->loadMedias();
}

void DiscoverableMediasViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Frames are settled before loading starts, so the first measure uses the real width of the
    // row.
    layoutSubviews();
    loadViewIfNeeded();
}

void DiscoverableMediasViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
    // Another width fits another number of whole tiles, which changes both the paging step and
    // which arrow is at its end.
    updateVisibleIndexPaths();
}

void DiscoverableMediasViewController::layoutSubviews()
{
    const int rowHeight = int(cellHeight + bottomInset);
    // The arrows stand beside the row, not over it, so the row loses both their widths; the lower
    // bound covers a screen narrower than the two together.
    const int rowWidth = std::max(0, width() - 2 * arrowWidth);
    const QRect row(arrowWidth, headerHeight, rowWidth, rowHeight);
    m_discoverableMediasCollectionView->setGeometry(row);
    // The arrows are as high as a tile and leave out the inset below it, so their icons centre on
    // the posters' tiles rather than on the whole row.
    m_collectionViewLeftArrow->setGeometry(0, headerHeight, arrowWidth, int(cellHeight));
    m_collectionViewRightArrow->setGeometry(width() - arrowWidth, headerHeight, arrowWidth, int(cellHeight));
    // The filter button ends where the row ends, left of the right arrow's column, and is centred
    // in the header's height.
    m_mediasFilterButton->move(width() - arrowWidth - m_mediasFilterButton->width(), (headerHeight - m_mediasFilterButton->height()) / 2);
    m_loadingViews.setGeometry(row, row);
    // Lies over the right end of the row instead of taking width from it, so showing it does not
    // move the tiles.
    m_additionalMediasLoadingIndicatorView->setGeometry(row.right() - 60, headerHeight, 60, int(cellHeight));
    m_additionalMediasProgressIndicator->setGeometry(m_additionalMediasLoadingIndicatorView->rect());
}

void DiscoverableMediasViewController::applyLoadingStatus(MediasLoadingStatus status)
{
    m_loadingViews.show(status);
    m_additionalMediasLoadingIndicatorView->hide();
    m_additionalMediasProgressIndicator->stopAnimating();
    // For a populated strip the arrows are left alone here: the observers of the first and last
    // index decide about them after a measure.
    if (status != MediasLoadingStatus::populated) {
        // Nothing to page through: the arrows would page an empty row.
        m_collectionViewLeftArrow->hide();
        m_collectionViewRightArrow->hide();
    }
}

void DiscoverableMediasViewController::reload()
{
    m_discoverableMediasCollectionView->reloadData();
    const QPointer<DiscoverableMediasViewController> self(this);
    // The measure waits a moment so that the strip can lay out its new tiles first. asyncAfter()
    // takes seconds, and dividing by 1000.0 keeps the fraction. The screen may be gone by then,
    // hence the guarded pointer.
    platform::MainQueue::asyncAfter(measureDelayMs / 1000.0, [self] {
        if (self)
            self->updateVisibleIndexPaths();
    });
}

void DiscoverableMediasViewController::updateVisibleIndexPaths()
{
    CustomKeyEventColletionView* strip = m_discoverableMediasCollectionView;
    if (!strip->isVisible())
        return;
    // Any layout still due is done first; otherwise the frames read below could belong to the
    // previous titles or size.
    strip->layoutIfNeeded();
    QList<discoverablestrip::TileFrame> tiles;
    platform::CollectionViewLayout* layout = strip->collectionViewLayout();
    for (platform::CollectionViewItem* item : strip->visibleItems()) {
        const std::optional<IndexPath> indexPath = strip->indexPathForItem(item);
        // A tile without an index path or layout attributes is left out, as it has no place in the
        // row to compare.
        if (!indexPath || !layout)
            continue;
        if (const std::optional<platform::CollectionViewLayoutAttributes> attributes = layout->layoutAttributesForItem(*indexPath))
            tiles.append({indexPath->item, attributes->frame});
    }
    const discoverablestrip::VisibleRange range = discoverablestrip::visibleRange(tiles, strip->scrolling().visibleRect());
    // The number is replaced on each measure, but an index is set only when the range has one.
    // With no whole tile in view the arrows therefore go on from the last known position.
    m_numberOfVisibleItems = range.count;
    if (range.first)
        m_firstVisibleIndexPath.setValue(IndexPath{0, *range.first});
    if (range.last)
        m_lastVisibleIndexPath.setValue(IndexPath{0, *range.last});
}

void DiscoverableMediasViewController::filterButtonClicked()
{
    if (DiscoverableMediasViewControllerDelegate* delegate = m_delegate.get())
        delegate->showMediasFilter(m_mediasFilterButton);
}

void DiscoverableMediasViewController::leftCollectionViewArrowClicked()
{
    // Before any measure the first item stands in for the missing index, so the target is 0.
    const std::optional<IndexPath> first = m_firstVisibleIndexPath.value();
    scrollToTrailingEdge(discoverablestrip::leftPagingTarget(first ? first->item : 0));
}

void DiscoverableMediasViewController::rightCollectionViewArrowClicked()
{
    if (!m_viewModel)
        return;
    const std::optional<IndexPath> last = m_lastVisibleIndexPath.value();
    scrollToTrailingEdge(discoverablestrip::rightPagingTarget(last ? last->item : 0, m_numberOfVisibleItems,
                                                              m_viewModel->numberOfItems()));
}

void DiscoverableMediasViewController::scrollToTrailingEdge(int item)
{
    // Stops targets outside the row, such as the -1 of an empty one, and those the strip does not
    // hold because its count differs from the view model's.
    if (item < 0 || item >= m_discoverableMediasCollectionView->numberOfItemsInSection(0))
        return;
    const QPointer<DiscoverableMediasViewController> self(this);
    // Measured again once the scroll reports its end, so the arrows and the next paging step rest
    // on the final position.
    m_discoverableMediasCollectionView->scrolling().scrollToItems({IndexPath{0, item}}, CollectionView::ScrollPosition::right, true, [self] {
        if (self)
            self->updateVisibleIndexPaths();
    });
}

int DiscoverableMediasViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    return m_viewModel ? m_viewModel->numberOfItems() : 0;
}

platform::CollectionViewItem* DiscoverableMediasViewController::itemForIndexPath(CollectionView& collectionView,
                                                                                 const IndexPath& indexPath)
{
    platform::CollectionViewItem* item =
        collectionView.reusePool().makeItem(QString::fromLatin1(DiscoverableMediasCollectionViewItem::reuseIdentifier));
    auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(item);
    if (tile && m_viewModel) {
        // updateContent() reads the view model, so it has to be set first. For a reused tile this
        // also replaces the subscription to the earlier title's state.
        tile->setViewModel(m_viewModel->cellViewModel(indexPath.item));
        tile->updateContent();
    }
    return item;
}

void DiscoverableMediasViewController::didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
{
    if (indexPaths.isEmpty())
        return;
    // Copied before the selection is cleared, because the list comes by reference and
    // deselectAll() may alter what it refers to. Clearing it leaves no tile marked, so the strip
    // acts as a row of buttons, and only the first of several picked titles is opened.
    const IndexPath picked = indexPaths.first();
    collectionView.deselectAll();
    if (m_viewModel)
        m_viewModel->openMedia(picked.item);
}

} // namespace lumivast
