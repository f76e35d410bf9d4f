/*
 * Runs a one-row strip of channel tiles with a paging arrow at each end. Tiles come from the view
 * model through the data source methods; a rebuild of the model, a resize or a show leads to
 * chooseLayout(), which installs either a centring or a sideways-scrolling layout. For the
 * scrolling one, updateVisibleRange() measures which tiles are on show and stores the first and
 * last in observed properties, whose observers enable or disable the arrows. A click on an arrow
 * works from those stored values rather than a new measurement, scrolls to a target tile, and then
 * the range is measured again.
 */
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"

#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/CustomClickButton.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QPointer>
#include <QScrollBar>

namespace lumivast {

using platform::CollectionView;
using platform::CollectionViewFlowLayout;
using platform::IndexPath;

namespace {

const StoryboardScene<HomePageChannelSelectorViewController> scene(QStringLiteral("ModernHomePageViewController"));

constexpr qreal kTopInset = 5;
constexpr int kArrowIconSide = 18;

// A chevron drawn white, light grey while pressed, dim while there is nothing more that way.
class StripArrow : public CustomClickButton {
public:
    StripArrow(const QString& image, QWidget* parent) : CustomClickButton(parent)
    {
        // Clicking an arrow leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        // The spoken name follows from the image name: one that starts with "back" pages to the
        // previous channels, all others to the next. Renaming an image can therefore change the
        // accessible name.
        setAccessibleName(image.startsWith(QLatin1String("back")) ? QStringLiteral("Previous Channels")
                                                                  : QStringLiteral("Next Channels"));
        setCursor(Qt::PointingHandCursor);
        // Set before the image is made, because the next step reads iconSize(). If no image comes
        // back, the button simply keeps no icon.
        setIconSize(QSize(kArrowIconSide, kArrowIconSide));
        if (std::optional<QPixmap> chevron = platform::vectorImage(image, iconSize(), devicePixelRatioF()))
            setIcon(QIcon(*chevron));
    }

protected:
    QPixmap iconPixmap() const override
    {
        if (isEnabled())
            return CustomClickButton::iconPixmap();
        // Starts from LayerButton's pixmap and not from CustomClickButton's override, which serves
        // the enabled state only.
        return tinted(LayerButton::iconPixmap(), style::channelSheet().disabledArrow);
    }
};

// Both layouts of the strip place 86 x 119 tiles below a top inset of 5, 8 apart.
template <class Layout>
std::unique_ptr<Layout> stripLayout()
{
    auto layout = std::make_unique<Layout>();
    layout->setItemSize(QSizeF(homepagestrip::cellWidth, homepagestrip::cellHeight));
    layout->setSectionInset(QMarginsF(0, kTopInset, 0, 0));
    layout->setMinimumLineSpacing(homepagestrip::cellSpacing);
    return layout;
}

// False for a null layout, since dynamic_cast of null gives null; chooseLayout() then installs a
// layout whichever way the row goes.
bool isCentring(const platform::CollectionViewLayout* layout)
{
    return dynamic_cast<const CenteringCollectionViewFlowLayout*>(layout) != nullptr;
}

// The centring layout is ruled out by name, so it never counts as a sideways row, whatever its
// scroll direction says.
bool isSidewaysRow(const platform::CollectionViewLayout* layout)
{
    const auto* flow = dynamic_cast<const CollectionViewFlowLayout*>(layout);
    return flow && !isCentring(layout) && flow->scrollDirection() == CollectionViewFlowLayout::ScrollDirection::horizontal;
}

} // namespace

HomePageChannelSelectorViewController::HomePageChannelSelectorViewController(QWidget* parent)
    : QWidget(parent),
      m_channelSelectorCollectionView(new CollectionView(this)),
      m_collectionViewLeftArrow(new StripArrow(QStringLiteral("back_chevron_button"), this)),
      m_collectionViewRightArrow(new StripArrow(QStringLiteral("forward_chevron_button"), this))
{
    // A child widget paints its palette's Window colour only with auto-fill on; without this the
    // background colour set below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, style::channelSheet().stripBackground);
    setPalette(palette);

    CollectionView* strip = m_channelSelectorCollectionView;
    strip->setFrameShape(QFrame::NoFrame);
    strip->setAccessibleName(QStringLiteral("Channels"));
    strip->reusePool().registerItem(ChannelSelectorCollectionViewItem::identifier, [] {
        auto* tile = new ChannelSelectorCollectionViewItem;
        tile->resize(int(homepagestrip::cellWidth), int(homepagestrip::cellHeight));
        return tile;
    });
    strip->setCollectionViewLayout(stripLayout<CenteringCollectionViewFlowLayout>());
    // The two bases are private, so only the class itself can make these casts; each one picks the
    // base whose weakReference() is handed over.
    strip->setDataSource(static_cast<platform::CollectionViewDataSource*>(this)->weakReference());
    strip->setDelegate(static_cast<platform::CollectionViewDelegate*>(this)->weakReference());
    // Lets the strip's own background show between and around the tiles.
    strip->viewport()->setAutoFillBackground(false);
    // The row is paged by the arrows (or scrolled by the wheel); a scroll bar would sit over the
    // tiles' names.
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const QPointer<HomePageChannelSelectorViewController> self(this);
    // Keeps the arrows in step while the row moves, by wheel or by animation. A centred row is
    // skipped because its range is not used for paging.
    connect(strip->horizontalScrollBar(), &QScrollBar::valueChanged, this, [self] {
        if (self && isSidewaysRow(self->m_channelSelectorCollectionView->collectionViewLayout()))
            self->updateVisibleRange();
    });
    connect(m_collectionViewLeftArrow, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->leftArrowClicked();
    });
    connect(m_collectionViewRightArrow, &QAbstractButton::clicked, this, [self] {
        if (self)
            self->rightArrowClicked();
    });

    // The first value is dropped and an empty one ignored, so the arrow changes only after a real
    // measurement: item 0 disables it, item 3 enables it.
    m_disposeBag.add(m_firstVisibleIndexPath.dropFirst().observe([self](const std::optional<IndexPath>& first) {
        if (self && first)
            self->m_collectionViewLeftArrow->setEnabled(homepagestrip::leftArrowEnabled(first->item));
    }));
    // The tile count is read when the value arrives, not when the observer is added, so it follows
    // the model. With 12 tiles, last item 11 disables the arrow and item 10 enables it.
    m_disposeBag.add(m_lastVisibleIndexPath.dropFirst().observe([self](const std::optional<IndexPath>& last) {
        if (self && last)
            self->m_collectionViewRightArrow->setEnabled(homepagestrip::rightArrowEnabled(last->item, self->tileCount()));
    }));

    m_collectionViewLeftArrow->hide();
    m_collectionViewRightArrow->hide();
    layoutArrows();
}

HomePageChannelSelectorViewController::~HomePageChannelSelectorViewController() = default;

void HomePageChannelSelectorViewController::bindViewModel()
{
    if (!m_viewModel)
        return;
    // The model is shared and can outlive this widget while still holding the callback, hence the
    // guarded pointer.
    const QPointer<HomePageChannelSelectorViewController> self(this);
    // Installed before the fetch below, so that a rebuild happening during fetchChannels() already
    // reaches the strip.
    m_viewModel->refresh = [self] {
        if (!self)
            return;
        // The reload comes first so that the measurement in chooseLayout() sees the new tiles and
        // not the old ones.
        self->m_channelSelectorCollectionView->reloadData();
        self->chooseLayout();
    };
    m_viewModel->fetchChannels();
}

// The one count used by the data source, the layout choice and the arrows; these have to agree, or
// paging could aim at a tile the grid does not have.
int HomePageChannelSelectorViewController::tileCount() const
{
    return m_viewModel ? int(m_viewModel->selectorChannels().size()) : 0;
}

void HomePageChannelSelectorViewController::layoutArrows()
{
    const int arrowHeight = int(homepagestrip::cellHeight);
    // At a width of 400 the strip runs from 36 to 364, so it is 328 wide. The lower limit of 0
    // matters below a width of 72, where the two arrows alone use up the room.
    m_channelSelectorCollectionView->setGeometry(arrowWidth, 0, std::max(0, width() - 2 * arrowWidth), height());
    m_collectionViewLeftArrow->setGeometry(0, int(kTopInset), arrowWidth, arrowHeight);
    m_collectionViewRightArrow->setGeometry(width() - arrowWidth, int(kTopInset), arrowWidth, arrowHeight);
}

void HomePageChannelSelectorViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Has to precede chooseLayout(), which compares the row with the strip's width as set here.
    layoutArrows();
    chooseLayout();
}

void HomePageChannelSelectorViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    chooseLayout();
}

void HomePageChannelSelectorViewController::chooseLayout()
{
    if (!m_viewModel)
        return;
    CollectionView* strip = m_channelSelectorCollectionView;
    const int tiles = tileCount();
    // The width compared excludes both arrow columns. In a strip 328 wide, 3 tiles need 288 and
    // are centred, while 4 need 384 and scroll.
    if (!homepagestrip::scrollsHorizontally(tiles, strip->width())) {
        if (!isCentring(strip->collectionViewLayout()))
            strip->setCollectionViewLayout(stripLayout<CenteringCollectionViewFlowLayout>());
        return;
    }
    // A layout is replaced only when its kind is wrong, so resizing a row that already scrolls
    // does not install a new one each time.
    if (!isSidewaysRow(strip->collectionViewLayout())) {
        std::unique_ptr<CollectionViewFlowLayout> row = stripLayout<CollectionViewFlowLayout>();
        row->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::horizontal);
        strip->setCollectionViewLayout(std::move(row));
    }
    // Must run before the comparison below, which reads the m_numberOfVisibleItems it refreshes.
    // With 12 tiles and 4 counted as shown, both arrows appear.
    updateVisibleRange();
    const bool everyTileShown = m_numberOfVisibleItems >= tiles;
    m_collectionViewLeftArrow->setHidden(everyTileShown);
    m_collectionViewRightArrow->setHidden(everyTileShown);
}

void HomePageChannelSelectorViewController::updateVisibleRange()
{
    CollectionView* strip = m_channelSelectorCollectionView;
    // Brings the frames up to date first; otherwise tiles would be measured where they stood
    // before the last reload or layout change.
    strip->layoutIfNeeded();
    platform::CollectionViewLayout* layout = strip->collectionViewLayout();
    if (!layout)
        return;
    const QRectF visible = strip->scrolling().visibleRect();
    QList<homepagestrip::TileFrame> tiles;
    // The query can also return elements that are not tiles, which carry a representedElementKind.
    // Only section 0 is kept because TileFrame holds an item number and no section.
    for (const platform::CollectionViewLayoutAttributes& attributes : layout->layoutAttributesForElements(visible)) {
        if (!attributes.representedElementKind && attributes.indexPath.section == 0)
            tiles.append({attributes.indexPath.item, attributes.frame});
    }
    const homepagestrip::VisibleRange range = homepagestrip::visibleRange(tiles, visible);
    // The count is overwritten on every measurement, even with 0, whereas the first and last paths
    // change only when a tile was found.
    m_numberOfVisibleItems = range.count;
    if (range.first)
        m_firstVisibleIndexPath.setValue(IndexPath{0, *range.first});
    if (range.last)
        m_lastVisibleIndexPath.setValue(IndexPath{0, *range.last});
}

// Puts the last measurement back into the form the paging functions take. Before any measurement
// first and last are empty, so those functions return no target.
homepagestrip::VisibleRange HomePageChannelSelectorViewController::knownRange() const
{
    homepagestrip::VisibleRange range;
    range.count = m_numberOfVisibleItems;
    if (const std::optional<IndexPath> first = m_firstVisibleIndexPath.value())
        range.first = first->item;
    if (const std::optional<IndexPath> last = m_lastVisibleIndexPath.value())
        range.last = last->item;
    return range;
}

void HomePageChannelSelectorViewController::leftArrowClicked()
{
    page(homepagestrip::leftPagingTarget(knownRange()));
}

void HomePageChannelSelectorViewController::rightArrowClicked()
{
    if (!m_viewModel)
        return;
    page(homepagestrip::rightPagingTarget(knownRange(), tileCount()));
}

void HomePageChannelSelectorViewController::page(std::optional<int> target)
{
    if (!target)
        return;
    const QPointer<HomePageChannelSelectorViewController> self(this);
    // Both directions align the target with the right edge. Going left from tiles 4 to 7 puts tile
    // 3 there, and the tiles before it fill the rest of the strip. The callback measures the final
    // position, and the widget may be gone by the time it runs.
    m_channelSelectorCollectionView->scrolling().scrollToItems({IndexPath{0, *target}}, CollectionView::ScrollPosition::right, true, [self] {
        if (self)
            self->updateVisibleRange();
    });
}

int HomePageChannelSelectorViewController::numberOfItemsInSection(const CollectionView&, int) const
{
    return tileCount();
}

platform::CollectionViewItem* HomePageChannelSelectorViewController::itemForIndexPath(CollectionView& collectionView,
                                                                                       const IndexPath& indexPath)
{
    // Without a model tileCount() is 0 and no tile is counted, so for an index path within the
    // current count the pointer is not null.
    return ChannelSelectorCollectionViewItem::make(collectionView, indexPath, m_viewModel.get());
}

} // namespace lumivast
