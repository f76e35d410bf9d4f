/*
 * Implements a scrolling grid that keeps widgets only for the items near its viewport and reuses
 * them. Changes mark the layout or the placement stale; layoutIfNeeded() then prepares the layout,
 * sets the scroll ranges and lets placeViews() fetch missing views from the data source. Layout
 * frames are in content coordinates, which contentOffset() ties to the viewport. Item counts are
 * cached, so data changes must be told through reloadData() or the batch methods. Selection,
 * current item and hover are kept as index paths, since the widgets come and go.
 */
#include "LumivastStreamingAppKit/platform/CollectionView.h"

#include "LumivastStreamingAppKit/platform/FocusRing.h"
#include "LumivastStreamingAppKit/platform/Log.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QScopeGuard>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumivast::platform {

namespace {

// Returns a reference to the one runner of the process, so that ScopedDragRunner can swap it. The
// default runs the drag's own blocking loop.
DragRunner& currentDragRunner()
{
    static DragRunner runner = [](QDrag& drag, Qt::DropActions actions) { return drag.exec(actions); };
    return runner;
}

constexpr int kScrollAnimationMilliseconds = 200;
constexpr int kLineScrollStep = 20;

// Returns the paths in order with each one once. std::unique drops only neighbours that are equal,
// so the sort must come first.
QList<IndexPath> sorted(QList<IndexPath> paths)
{
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

// Keeps the runner it replaces and puts it back at its end. Nested scopes must therefore end in
// the reverse order of their start.
ScopedDragRunner::ScopedDragRunner(DragRunner runner) : m_previous(std::exchange(currentDragRunner(), std::move(runner))) {}

ScopedDragRunner::~ScopedDragRunner()
{
    currentDragRunner() = std::move(m_previous);
}

// ---- reusable views ------------------------------------------------------------------------------

CollectionReusableView::CollectionReusableView(QWidget* parent) : QWidget(parent) {}

CollectionViewItem::CollectionViewItem(QWidget* parent) : CollectionReusableView(parent) {}

// With `always` set, hoverChanged() runs even when the state stays the same. The grid needs that
// after a drag, when the item has to refresh its look although its hover flag did not change.
void CollectionViewItem::setHovered(bool hovered, bool always)
{
    if (hovered == m_hovered && !always)
        return;
    m_hovered = hovered;
    hoverChanged(hovered);
}

void CollectionViewItem::mousePressEvent(QMouseEvent* event)
{
    // An ignored press would go on to the viewport, where viewportEvent() takes it for a click on
    // the background and clears the selection. The grid's event filter has seen the press before
    // it gets here.
    event->accept();
}

void CollectionViewItem::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// ---- the drop mark -------------------------------------------------------------------------------

// A bar in the gap before the target item, or a frame around it.
class CollectionView::DropIndicator : public QWidget {
public:
    explicit DropIndicator(QWidget* parent) : QWidget(parent)
    {
        // The mark lies over the items, so pointer events have to pass through it to what is
        // below.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void mark(const QRect& rect, bool frame)
    {
        m_frame = frame;
        setGeometry(rect);
        raise();
        show();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = QColor::fromRgbF(1, 1, 1, 0.8f);
        if (m_frame) {
            painter.setPen(QPen(color, 2));
            painter.setBrush(Qt::NoBrush);
            // The pen is 2 wide and centred on its path, so the frame moves in by 1 to stay whole
            // inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        } else {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(rect()), 1.5, 1.5);
            painter.fillPath(bar, color);
        }
    }

private:
    bool m_frame = false;
};

// ---- the current item's ring ----------------------------------------------------------------------

// The focus ring of a grid: around its current item, a little outside the tile.
class CollectionView::CurrentItemRing : public QWidget {
public:
    // How far the ring reaches past the tile on each side; updateCurrentItemRing() enlarges the
    // tile's frame by it.
    static constexpr int outset = 3;

    explicit CurrentItemRing(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("currentItemRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(FocusRing::color(this), 2.5));
        painter.setBrush(Qt::NoBrush);
        // Half of the 2.5 pen width, so that the outer edge of the stroke is not cut off by the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25), 8, 8);
    }
};

// ---- batches -----------------------------------------------------------------------------------

namespace {

// The changes a batch makes to one section, by place.
struct BatchSectionPlaces {
    QList<int> removed; // old places: deletions and the items moved away
    QList<int> taken;   // new places: insertions and the items moved in
    int oldCount = 0;

    // Once all changes are in: in order, each place once, and no removal past the old items.
    void settle(int count)
    {
        oldCount = count;
        auto sortUnique = [](QList<int>& places) {
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
        };
        // newPlace() depends on this order: it searches `removed` by halves and stops at the first
        // taken place that lies too far.
        sortUnique(removed);
        sortUnique(taken);
        // Only real removals may lower keptCount(): with 5 old items, a deletion at place 7 is
        // dropped and 5 items are still kept.
        removed.removeIf([count](int place) { return place < 0 || place >= count; });
    }
    int keptCount() const { return oldCount - int(removed.size()); }
    int takenCount() const { return int(taken.size()); }

    // Where an item that stays goes: the place of its rank among the items that stay, counting
    // only the places no change takes. None for an item removed.
    std::optional<int> newPlace(int oldPlace) const
    {
        if (oldPlace < 0 || oldPlace >= oldCount)
            return std::nullopt;
        // Example: of 5 old items place 1 is removed, and places 0 and 3 are taken. Old place 3
        // has one removal before it, so its rank is 2. Taken place 0 pushes it to 3, taken place 3
        // pushes it to 4, and 4 is the result.
        const auto before = std::lower_bound(removed.cbegin(), removed.cend(), oldPlace);
        if (before != removed.cend() && *before == oldPlace)
            return std::nullopt;
        int place = oldPlace - int(before - removed.cbegin());
        // The places are in ascending order, and each one at or before the current result moves it
        // on by one. The comparison uses the result as already moved, not the first rank.
        for (int takenPlace : taken) {
            if (takenPlace > place)
                break;
            ++place;
        }
        return place;
    }
};

} // namespace

// The changes collected while a batch is open. Deletions, reloads and the first path of a move
// name places before the batch; insertions and the second path of a move name places after it.
struct CollectionView::Batch {
    QList<IndexPath> inserts;
    QList<IndexPath> deletes;
    QList<IndexPath> reloads;
    QList<std::pair<IndexPath, IndexPath>> moves;
};

// ---- the grid ----------------------------------------------------------------------------------

CollectionView::CollectionView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    // Hover has to follow the pointer while no button is held, and Qt sends such moves only to
    // widgets that track the mouse.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(kLineScrollStep);
    horizontalScrollBar()->setSingleStep(kLineScrollStep);
    // Both marks are children of the viewport, so they share its coordinates with the items and
    // can be raised above them.
    m_dropIndicator = new DropIndicator(viewport());
    m_currentItemRing = new CurrentItemRing(viewport());
    FocusRing::setDrawnByWidget(this);
}

CollectionView::~CollectionView()
{
    // The layout is destroyed with the members, after this body, so its pointer back to the grid
    // is cleared while both still exist.
    if (m_layout)
        m_layout->m_collectionView = nullptr;
}

void CollectionView::setDataSource(WeakReference<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // Items, counts and selection of the former data source mean nothing for the new one.
    reloadData();
}

void CollectionView::setDelegate(WeakReference<CollectionViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    setNeedsLayout(true);
}

void CollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout)
{
    // The old layout loses its pointer to the grid before the assignment below destroys it.
    if (m_layout)
        m_layout->m_collectionView = nullptr;
    m_layout = std::move(layout);
    if (m_layout)
        m_layout->m_collectionView = this;
    setNeedsLayout(true);
}

void CollectionView::registerItem(const QString& identifier, ItemFactory factory)
{
    m_itemFactories.insert(identifier, std::move(factory));
}

void CollectionView::registerSupplementaryView(SupplementaryElementKind kind, const QString& identifier,
                                               SupplementaryViewFactory factory)
{
    // The key holds the kind too, so a header and a footer can be registered under the same
    // identifier.
    m_supplementaryFactories.insert({int(kind), identifier}, std::move(factory));
}

// Returns a waiting view of this identifier, the last one recycled first, and calls the factory
// only when none is left. The data source gets its views here, so it must set all content anew on
// what it receives. An identifier without a factory ends the program.
CollectionViewItem* CollectionView::makeItem(const QString& identifier, const IndexPath&)
{
    QList<QPointer<CollectionViewItem>>& waiting = m_reusableItems[identifier];
    while (!waiting.isEmpty()) {
        // The queue holds guarded pointers: a view deleted while it waited comes out as null and
        // is skipped.
        if (CollectionViewItem* item = waiting.takeLast()) {
            item->prepareForReuse();
            return item;
        }
    }
    const auto factory = m_itemFactories.constFind(identifier);
    if (factory == m_itemFactories.cend())
        qFatal("No grid item is registered under \"%s\"", qPrintable(identifier));
    CollectionViewItem* item = (*factory)();
    // recycle() reads this identifier to put the view back into the right queue.
    item->m_reuseIdentifier = identifier;
    item->setParent(viewport());
    // Moves without a button reach an item only while it tracks the pointer.
    item->setMouseTracking(true);
    // The grid sees the item's mouse events before the item does, which is how clicks and drags
    // are recognised.
    item->installEventFilter(this);
    return item;
}

// Works as makeItem() does, with queues kept per kind and identifier. These views get no event
// filter, so the grid's click and drag tracking leaves them out.
CollectionReusableView* CollectionView::makeSupplementaryView(SupplementaryElementKind kind, const QString& identifier,
                                                              const IndexPath&)
{
    QList<QPointer<CollectionReusableView>>& waiting = m_reusableSupplementaryViews[{int(kind), identifier}];
    while (!waiting.isEmpty()) {
        if (CollectionReusableView* view = waiting.takeLast()) {
            view->prepareForReuse();
            return view;
        }
    }
    const auto factory = m_supplementaryFactories.constFind({int(kind), identifier});
    if (factory == m_supplementaryFactories.cend())
        qFatal("No grid header or footer is registered under \"%s\"", qPrintable(identifier));
    CollectionReusableView* view = (*factory)();
    view->m_reuseIdentifier = identifier;
    view->setParent(viewport());
    return view;
}

int CollectionView::numberOfItemsInSection(int section) const
{
    // A section out of range has no items instead of being an error.
    return m_itemCounts.value(section, 0);
}

// Refreshes the cached counts from the data source, taking negative numbers as zero, and then
// repairs the current item. It must run before a layout pass that follows a data change, because
// the path checks and the counts given to others read the cache.
void CollectionView::countItems()
{
    m_itemCounts.clear();
    const CollectionViewDataSource* dataSource = m_dataSource.get();
    if (!dataSource)
        return;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section)
        m_itemCounts.append(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
    // The current item stays where it was, or on the last of its section when that shrank.
    if (m_current && !isValidIndexPath(*m_current)) {
        // Example: with the current item at 9 and the section shrunk to 4 items, item 3 becomes
        // current. When the section is empty or gone, the first item of the grid takes over, or
        // none in an empty grid.
        const int section = m_current->section;
        if (section < m_itemCounts.size() && m_itemCounts[section] > 0)
            m_current = IndexPath{section, m_itemCounts[section] - 1};
        else
            m_current = itemBeside(IndexPath{0, -1}, 1);
    }
}

// Hides the view and queues it for makeItem(). It does not touch m_visibleItems, so the caller
// must drop the entry there, or one widget could stand for two items.
void CollectionView::recycle(CollectionViewItem* item)
{
    if (!item)
        return;
    // Hover ends here, so that the view does not come back under another item still looking
    // hovered.
    item->setHovered(false, false);
    item->hide();
    m_reusableItems[item->reuseIdentifier()].append(item);
}

void CollectionView::recycle(CollectionReusableView* view)
{
    if (!view)
        return;
    view->hide();
    // The kind was written on the view by placeViews(); together with the identifier it gives the
    // queue that makeSupplementaryView() looks in.
    m_reusableSupplementaryViews[{view->m_kind, view->reuseIdentifier()}].append(view);
}

// Sends all views back to the queues and starts from fresh counts. The selection is emptied
// without telling the delegate, while the current item survives as far as countItems() can keep
// it. The new views appear with the queued layout pass, not on return.
void CollectionView::reloadData()
{
    for (const QPointer<CollectionViewItem>& item : std::as_const(m_visibleItems))
        recycle(item.data());
    m_visibleItems.clear();
    for (const QPointer<CollectionReusableView>& view : std::as_const(m_visibleSupplementaryViews))
        recycle(view.data());
    m_visibleSupplementaryViews.clear();
    m_selection.clear();
    m_hovered.reset();
    m_pressedIndexPath.reset();
    countItems();
    setNeedsLayout(true);
}

// Marks work as due and queues one pass, however many calls come before it runs. The flag for
// preparing is only ever added to, so a later call with false does not cancel an earlier true. A
// direct layoutIfNeeded() in between leaves the queued pass nothing to do.
void CollectionView::setNeedsLayout(bool invalidate)
{
    m_needsPrepare = m_needsPrepare || invalidate;
    m_needsPlacement = true;
    if (m_layoutRequested)
        return;
    m_layoutRequested = true;
    // With the grid as the context object, Qt drops the queued call when the grid is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutRequested = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

QSize CollectionView::viewportSize() const
{
    // A grid sized while hidden has not placed its viewport yet: that waits for the resize
    // event its first show delivers.
    return testAttribute(Qt::WA_PendingResizeEvent) ? maximumViewportSize() : viewport()->size();
}

QSizeF CollectionView::layoutAreaSize() const
{
    // Clamped because insets can exceed a small viewport: 100 wide with 60 on either side gives 0,
    // not -20.
    const QSize size = viewportSize();
    return QSizeF(std::max<qreal>(0, size.width() - m_contentInsets.left() - m_contentInsets.right()),
                  std::max<qreal>(0, size.height() - m_contentInsets.top() - m_contentInsets.bottom()));
}

void CollectionView::layoutIfNeeded()
{
    // A scroll bar that comes or goes resizes the viewport in the middle of a pass and starts
    // another; the depth stops a pathological chain.
    if ((!m_needsPrepare && !m_needsPlacement && !m_repositionAll) || m_layoutDepth > 3)
        return;
    ++m_layoutDepth;
    // Lowers the depth on every way out, so that an early return added later cannot leave the grid
    // stuck at the limit.
    const auto leave = qScopeGuard([this] { --m_layoutDepth; });
    bool relayout = false;
    if (m_needsPrepare) {
        // Cleared before prepare(), so that an invalidation made during it stays noted for another
        // pass.
        m_needsPrepare = false;
        const QSizeF before = m_contentSize;
        if (m_layout) {
            // The layout gets its bounds before prepare() runs; they leave out the content insets.
            m_preparedBounds = QRectF(QPointF(), layoutAreaSize());
            m_layout->prepare();
            m_contentSize = m_layout->collectionViewContentSize();
        } else {
            m_contentSize = QSizeF();
        }
        relayout = true;
        // The ranges need the new content size. Setting them can move a bar's value and so call
        // scrollContentsBy(), which enters layoutIfNeeded() again.
        updateScrollBars();
        if (m_contentSize != before) {
            // sizeHint() is made of the content size, so a parent layout has to ask for it again.
            updateGeometry();
            emit contentSizeChanged(m_contentSize);
        }
    }
    placeViews(relayout || std::exchange(m_repositionAll, false));
}

// Sets ranges so that insets scroll along with the content. Content 1000 high with insets of 20
// and 10 in a viewport of 400 gives a vertical range from 0 to 630.
void CollectionView::updateScrollBars()
{
    const QSize viewportSize = this->viewportSize();
    const qreal width = m_contentSize.width() + m_contentInsets.left() + m_contentInsets.right();
    const qreal height = m_contentSize.height() + m_contentInsets.top() + m_contentInsets.bottom();
    horizontalScrollBar()->setPageStep(viewportSize.width());
    verticalScrollBar()->setPageStep(viewportSize.height());
    // Rounded up, so that a last fraction of a pixel can still be scrolled into view; content
    // smaller than the viewport gets the range 0 to 0.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(width)) - viewportSize.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(height)) - viewportSize.height()));
}

QSizeF CollectionView::contentSize() const
{
    return m_contentSize;
}

void CollectionView::setContentInsets(const QMarginsF& insets)
{
    if (insets == m_contentInsets)
        return;
    // The scroll bars keep their values: a grid at rest stays at rest below the new top inset.
    m_contentInsets = insets;
    // The bars do not move, yet each view shifts with the inset, so all of them need new positions
    // and not only the newcomers.
    m_repositionAll = true;
    updateScrollBars();
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange(QRectF(QPointF(), layoutAreaSize())))
        setNeedsLayout(true);
    else
        setNeedsLayout(false);
    updateGeometry();
}

// Gives the content point at the viewport's top left corner. With a top inset of 20 and the bar at
// 0 it is -20: the content starts 20 below the viewport's edge.
QPointF CollectionView::contentOffset() const
{
    return QPointF(horizontalScrollBar()->value() - m_contentInsets.left(), verticalScrollBar()->value() - m_contentInsets.top());
}

// Scrolls at once or over a short animation. The completion runs before the return when not
// animated, and otherwise when the animation reaches its end. The scroll bars limit the values to
// their ranges, so an offset outside the content ends at its edge.
void CollectionView::setContentOffset(const QPointF& offset, bool animated, std::function<void()> completion)
{
    // The reverse of contentOffset(): adding the inset turns a content offset into a bar value.
    const int x = int(std::lround(offset.x() + m_contentInsets.left()));
    const int y = int(std::lround(offset.y() + m_contentInsets.top()));
    auto* running = findChild<QVariantAnimation*>(QStringLiteral("lumivastScroll"), Qt::FindDirectChildrenOnly);
    // A new scroll replaces a running one, or both would pull at the bars. An animation stopped
    // early does not emit finished, so the completion of the replaced scroll is not called.
    if (running) {
        running->stop();
        running->deleteLater();
    }
    if (!animated) {
        horizontalScrollBar()->setValue(x);
        verticalScrollBar()->setValue(y);
        if (completion)
            completion();
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setObjectName(QStringLiteral("lumivastScroll"));
    animation->setDuration(kScrollAnimationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()));
    animation->setEndValue(QPointF(x, y));
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const QPointF point = value.toPointF();
        horizontalScrollBar()->setValue(int(std::lround(point.x())));
        verticalScrollBar()->setValue(int(std::lround(point.y())));
    });
    if (completion)
        connect(animation, &QVariantAnimation::finished, this, std::move(completion));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The part of the content under the whole viewport, with the area behind the insets counted in.
QRectF CollectionView::visibleRect() const
{
    return QRectF(contentOffset(), QSizeF(viewportSize()));
}

// Scrolls to the rectangle around all the given items. Paths the layout has no frame for are left
// out; when none remains, nothing scrolls but the completion still runs.
void CollectionView::scrollToItems(const QList<IndexPath>& indexPaths, ScrollPosition position, bool animated,
                                   std::function<void()> completion)
{
    // Frames and scroll ranges have to be current, or a pending change would send the scroll to an
    // old place.
    layoutIfNeeded();
    if (!m_layout) {
        if (completion)
            completion();
        return;
    }
    QRectF frame;
    for (const IndexPath& path : indexPaths) {
        if (const auto attributes = m_layout->layoutAttributesForItem(path))
            frame = frame.isNull() ? attributes->frame : frame.united(attributes->frame);
    }
    if (frame.isNull()) {
        if (completion)
            completion();
        return;
    }

    const QSizeF area = layoutAreaSize();
    QPointF offset = contentOffset();
    const qreal top = m_contentInsets.top();
    const qreal left = m_contentInsets.left();
    switch (position) {
    case ScrollPosition::nearest:
        // The area between the insets begins at offset plus inset. Example: top inset 20, area 400
        // high, offset -20, so 0 to 400 shows. An item from 500 to 600 gives 600 - 20 - 400 = 180,
        // after which 200 to 600 shows. An item already inside leaves the offset alone.
        if (frame.top() < offset.y() + top)
            offset.setY(frame.top() - top);
        else if (frame.bottom() > offset.y() + top + area.height())
            offset.setY(frame.bottom() - top - area.height());
        if (frame.left() < offset.x() + left)
            offset.setX(frame.left() - left);
        else if (frame.right() > offset.x() + left + area.width())
            offset.setX(frame.right() - left - area.width());
        break;
    case ScrollPosition::top:
        offset.setY(frame.top() - top);
        break;
    case ScrollPosition::centeredVertically:
        // With the item's centre at 300, inset 20 and an area 400 high, the offset is 80; the area
        // then shows 100 to 500, with 300 in its middle.
        offset.setY(frame.center().y() - top - area.height() / 2);
        break;
    case ScrollPosition::bottom:
        offset.setY(frame.bottom() - top - area.height());
        break;
    case ScrollPosition::left:
        offset.setX(frame.left() - left);
        break;
    case ScrollPosition::centeredHorizontally:
        offset.setX(frame.center().x() - left - area.width() / 2);
        break;
    case ScrollPosition::right:
        offset.setX(frame.right() - left - area.width());
        break;
    }
    setContentOffset(offset, animated, std::move(completion));
}

QRectF CollectionView::prefetchRect() const
{
    const QRectF visible = visibleRect();
    // Half a viewport is added on each side: 800 by 600 becomes 1600 by 1200. Views in that margin
    // exist before they scroll in, at the price of more widgets.
    return visible.adjusted(-visible.width() / 2, -visible.height() / 2, visible.width() / 2, visible.height() / 2);
}

QPoint CollectionView::viewportPointFor(const QPointF& documentPoint) const
{
    const QPointF point = documentPoint - contentOffset();
    return QPoint(int(std::lround(point.x())), int(std::lround(point.y())));
}

// Puts a view at its frame and brings its selected state in line with the selection. A reused view
// can still carry the state of the item it showed before, so this has to run for each newcomer.
void CollectionView::showItem(CollectionViewItem* item, const IndexPath& indexPath, const QRectF& frame)
{
    item->setGeometry(QRect(viewportPointFor(frame.topLeft()), frame.size().toSize()));
    const bool selected = m_selection.contains(indexPath);
    if (item->isSelected() != selected)
        item->setSelected(selected);
    item->show();
}

// Makes the views match what the layout wants around the viewport: it recycles those that left,
// asks the data source for those missing, and positions them. With `relayout` false, items that
// already have a view are not moved, because the viewport's own scrolling has carried them along.
void CollectionView::placeViews(bool relayout)
{
    m_needsPlacement = false;
    CollectionViewDataSource* dataSource = m_dataSource.get();
    // Without a layout or a data source the list is empty, and so all the views are recycled.
    const QList<CollectionViewLayoutAttributes> elements =
        m_layout && dataSource ? m_layout->layoutAttributesForElements(prefetchRect()) : QList<CollectionViewLayoutAttributes>();

    QSet<IndexPath> wantedItems;
    // Keyed by kind and section, so a section shows one view of each kind.
    QSet<std::pair<int, int>> wantedSupplementary;
    for (const CollectionViewLayoutAttributes& attributes : elements) {
        if (attributes.representedElementKind)
            wantedSupplementary.insert({int(*attributes.representedElementKind), attributes.indexPath.section});
        else
            wantedItems.insert(attributes.indexPath);
    }
    // Views that leave go back to the queues first, so that the newcomers can take them.
    for (auto it = m_visibleItems.begin(); it != m_visibleItems.end();) {
        // Entries whose widget was deleted elsewhere go too, so that the loop below asks for a new
        // view.
        if (!it.value() || !wantedItems.contains(it.key())) {
            recycle(it.value().data());
            it = m_visibleItems.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_visibleSupplementaryViews.begin(); it != m_visibleSupplementaryViews.end();) {
        if (!it.value() || !wantedSupplementary.contains(it.key())) {
            recycle(it.value().data());
            it = m_visibleSupplementaryViews.erase(it);
        } else {
            ++it;
        }
    }

    const QPointer<CollectionView> self(this);
    for (const CollectionViewLayoutAttributes& attributes : elements) {
        // The data source is called inside this loop and may destroy the grid or go away itself.
        // The grid is tested first, since its members cannot be read once it is gone.
        if (!self || !m_dataSource.get())
            return;
        if (attributes.representedElementKind) {
            const SupplementaryElementKind kind = *attributes.representedElementKind;
            const std::pair<int, int> key{int(kind), attributes.indexPath.section};
            QPointer<CollectionReusableView>& view = m_visibleSupplementaryViews[key];
            if (!view) {
                view = dataSource->viewForSupplementaryElement(*this, kind, attributes.indexPath);
                if (!view) {
                    // The lookup above created an empty entry; it is removed when the data source
                    // gives no view, so the next pass asks again.
                    m_visibleSupplementaryViews.remove(key);
                    continue;
                }
                view->m_kind = int(kind);
                // Items later in the list are now positioned again as well, even if they were
                // already shown.
                relayout = true;
            }
            // Headers and footers are positioned on each pass, unlike items, so a layout can
            // change their frames while the grid scrolls.
            view->setGeometry(QRect(viewportPointFor(attributes.frame.topLeft()), attributes.frame.size().toSize()));
            view->show();
            continue;
        }
        const auto existing = m_visibleItems.constFind(attributes.indexPath);
        if (existing != m_visibleItems.cend()) {
            if (relayout)
                showItem(existing.value(), attributes.indexPath, attributes.frame);
            continue;
        }
        CollectionViewItem* item = dataSource->itemForIndexPath(*this, attributes.indexPath);
        if (!self)
            return;
        // No entry is made for an item without a view, so the data source is asked again on the
        // next pass.
        if (!item)
            continue;
        m_visibleItems.insert(attributes.indexPath, item);
        showItem(item, attributes.indexPath, attributes.frame);
    }
    // Views created or shown above may lie over the drop mark, so it goes back on top.
    if (m_dropTarget)
        m_dropIndicator->raise();
    updateCurrentItemRing();
    // Scrolling can bring another item under a pointer that did not move.
    updateHover();
}

// Returns null for a valid item too when it is too far from the viewport to have a view, so
// callers must check.
CollectionViewItem* CollectionView::itemAtIndexPath(const IndexPath& indexPath) const
{
    return m_visibleItems.value(indexPath).data();
}

std::optional<IndexPath> CollectionView::indexPathForItem(const CollectionViewItem* item) const
{
    if (!item)
        return std::nullopt;
    // The map leads from path to view, so the way back is a search over the views in place. A
    // recycled view is no longer in the map and gives none.
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        if (it.value() == item)
            return it.key();
    }
    return std::nullopt;
}

CollectionReusableView* CollectionView::supplementaryView(SupplementaryElementKind kind, int section) const
{
    return m_visibleSupplementaryViews.value({int(kind), section}).data();
}

QList<CollectionViewItem*> CollectionView::visibleItems() const
{
    QList<CollectionViewItem*> items;
    for (const IndexPath& path : indexPathsForVisibleItems()) {
        if (CollectionViewItem* item = itemAtIndexPath(path))
            items.append(item);
    }
    return items;
}

QList<IndexPath> CollectionView::indexPathsForVisibleItems() const
{
    QList<IndexPath> paths;
    if (!m_layout)
        return paths;
    const QRectF visible = visibleRect();
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        // m_visibleItems also holds the prefetched items around the viewport, so each one is
        // tested against what really shows. Adding the offset turns the widget's viewport geometry
        // into content coordinates.
        if (it.value() && framesIntersect(QRectF(it.value()->geometry()).translated(contentOffset()), visible))
            paths.append(it.key());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const QPointF& viewportPoint) const
{
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        const CollectionViewItem* item = it.value();
        if (item && item->isVisible() && QRectF(item->geometry()).contains(viewportPoint))
            return it.key();
    }
    return std::nullopt;
}

// ---- hover -------------------------------------------------------------------------------------

void CollectionView::updateHover(bool afterDrag)
{
    // Stays empty when the pointer is outside the viewport or unknown, which ends the hover.
    std::optional<IndexPath> hovered;
    if (m_pointer && viewport()->rect().contains(*m_pointer))
        hovered = indexPathForItemAtPoint(*m_pointer);
    setHovered(hovered, afterDrag);
}

void CollectionView::setHovered(std::optional<IndexPath> indexPath, bool afterDrag)
{
    // The new path is stored before any item is told. The old item loses its hover before the new
    // one gets it, and a path that stays the same causes no change.
    const std::optional<IndexPath> previous = std::exchange(m_hovered, indexPath);
    if (previous && previous != indexPath) {
        if (CollectionViewItem* item = itemAtIndexPath(*previous))
            item->setHovered(false, false);
    }
    if (indexPath) {
        if (CollectionViewItem* item = itemAtIndexPath(*indexPath))
            item->setHovered(true, false);
    }
    if (afterDrag) {
        // The dragged item never saw the release of the press that began the drag.
        for (const QPointer<CollectionViewItem>& item : std::as_const(m_visibleItems)) {
            if (item && item->m_pressed) {
                // The pressed mark would otherwise stay, since a drag swallows the release that
                // eventFilter() waits for. The forced call makes the item refresh even if its
                // hover flag is already right.
                item->m_pressed = false;
                item->setHovered(indexPath && item == itemAtIndexPath(*indexPath), true);
            }
        }
    }
}

// ---- selection ---------------------------------------------------------------------------------

void CollectionView::setSelectable(bool selectable)
{
    m_selectable = selectable;
    if (!selectable)
        deselectAll();
}

QList<IndexPath> CollectionView::selectionIndexPaths() const
{
    // m_selection keeps the order in which items were selected; callers get a sorted copy.
    return sorted(m_selection);
}

void CollectionView::selectItems(const QList<IndexPath>& indexPaths)
{
    changeSelection(indexPaths, {}, false);
}

void CollectionView::deselectItems(const QList<IndexPath>& indexPaths)
{
    changeSelection({}, indexPaths, false);
}

void CollectionView::deselectAll()
{
    changeSelection({}, m_selection, false);
}

// Applies a selection change to the paths and to the views in place. Deselection comes first, so a
// path in both lists ends up selected. Paths out of range, duplicates and items already in the
// wanted state are passed over and not reported. The delegate hears only of changes made by
// clicking or activating; calls from code pass false.
void CollectionView::changeSelection(const QList<IndexPath>& select, const QList<IndexPath>& deselect, bool tellDelegate)
{
    QList<IndexPath> deselected;
    // Callers pass m_selection itself as the list. The sorted copy is what the loop runs over, so
    // removing from m_selection inside it is sound.
    for (const IndexPath& path : sorted(deselect)) {
        if (m_selection.removeAll(path) > 0) {
            deselected.append(path);
            if (CollectionViewItem* item = itemAtIndexPath(path))
                item->setSelected(false);
        }
    }
    QList<IndexPath> selected;
    for (const IndexPath& path : sorted(select)) {
        if (path.section < 0 || path.section >= numberOfSections() || path.item < 0
            || path.item >= numberOfItemsInSection(path.section) || m_selection.contains(path))
            continue;
        m_selection.append(path);
        selected.append(path);
        if (CollectionViewItem* item = itemAtIndexPath(path))
            item->setSelected(true);
    }
    if (!tellDelegate)
        return;
    // A delegate's answer to the first call may destroy the grid or replace the delegate, so both
    // are looked up again before the second.
    const QPointer<CollectionView> self(this);
    if (!deselected.isEmpty()) {
        if (CollectionViewDelegate* delegate = m_delegate.get())
            delegate->didDeselectItems(*this, deselected);
    }
    if (self && !selected.isEmpty()) {
        if (CollectionViewDelegate* delegate = m_delegate.get())
            delegate->didSelectItems(*this, selected);
    }
}

// Turns a click into a selection change. A plain click leaves just this item selected. With
// Control or Meta, and only where multiple selection is allowed, the click adds or removes this
// item and leaves the others.
void CollectionView::clickItem(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers)
{
    if (!m_selectable)
        return;
    const bool toggle = m_allowsMultipleSelection && (modifiers & (Qt::ControlModifier | Qt::MetaModifier));
    const bool wasSelected = m_selection.contains(indexPath);
    if (toggle && wasSelected) {
        // The last selected item stays selected when an empty selection is not allowed.
        if (m_allowsEmptySelection || m_selection.size() > 1)
            changeSelection({}, {indexPath}, true);
        return;
    }
    QList<IndexPath> select;
    if (!wasSelected) {
        select = {indexPath};
        // The delegate is asked only about a newly selected item and may return fewer paths. An
        // empty answer cancels the whole click, so the former selection stays too.
        if (CollectionViewDelegate* delegate = m_delegate.get())
            select = delegate->shouldSelectItems(*this, select);
        if (select.isEmpty())
            return;
    }
    QList<IndexPath> deselect;
    if (!toggle) {
        for (const IndexPath& path : std::as_const(m_selection)) {
            if (path != indexPath)
                deselect.append(path);
        }
    }
    changeSelection(select, deselect, true);
}

void CollectionView::clickBackground()
{
    if (m_selectable && m_allowsEmptySelection && !m_selection.isEmpty())
        changeSelection({}, m_selection, true);
}

// ---- updates -----------------------------------------------------------------------------------

void CollectionView::insertItems(const QList<IndexPath>& indexPaths)
{
    // Outside a batch the call opens one of its own and runs again inside it, where m_batch is
    // set. Capturing by reference is fine because the updates run before performBatchUpdates()
    // returns.
    if (!m_batch)
        return performBatchUpdates([&] { insertItems(indexPaths); });
    m_batch->inserts += indexPaths;
}

void CollectionView::deleteItems(const QList<IndexPath>& indexPaths)
{
    if (!m_batch)
        return performBatchUpdates([&] { deleteItems(indexPaths); });
    m_batch->deletes += indexPaths;
}

void CollectionView::moveItem(const IndexPath& from, const IndexPath& to)
{
    if (!m_batch)
        return performBatchUpdates([&] { moveItem(from, to); });
    m_batch->moves.append({from, to});
}

void CollectionView::reloadItems(const QList<IndexPath>& indexPaths)
{
    if (!m_batch)
        return performBatchUpdates([&] { reloadItems(indexPaths); });
    m_batch->reloads += indexPaths;
}

// Collects the changes made by `updates`, checks them against the new counts and carries views and
// selection over to their new places. The data source must already give the new data when
// `updates` ends, because the counts are read right after it. The completion gets false when the
// changes do not fit and the grid was reloaded instead.
void CollectionView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    if (m_batch) {
        // Inside a running batch: its changes join it.
        if (updates)
            updates();
        if (completion)
            completion(true);
        return;
    }
    m_batch = std::make_unique<Batch>();
    if (updates)
        updates();
    // From here on no batch is open, so changes made by later callbacks start a new one.
    std::unique_ptr<Batch> batch = std::move(m_batch);
    // The old counts are copied first, because countItems() overwrites them and the old places are
    // worked out from them.
    const QList<int> oldCounts = m_itemCounts;
    countItems();
    const QList<int>& newCounts = m_itemCounts;

    // Where each old item goes: per section, the items that stay fill, in order, the places
    // that no insert and no move takes. Only the places of the items in view and selected are
    // looked up, so that a page added to thousands of items costs what the page costs.
    bool consistent = oldCounts.size() == newCounts.size();
    QList<BatchSectionPlaces> places(oldCounts.size());
    QHash<IndexPath, IndexPath> moved;
    auto remove = [&](const IndexPath& path) {
        if (path.section >= 0 && path.section < places.size())
            places[path.section].removed.append(path.item);
    };
    // A place to be taken must exist in the new data; one that does not marks the batch as
    // inconsistent. Removals out of range are only ignored, as settle() does for places past the
    // end.
    auto take = [&](const IndexPath& path) {
        const bool inRange = path.section >= 0 && path.section < newCounts.size() && path.item >= 0
                             && path.item < newCounts[path.section];
        consistent = consistent && inRange;
        if (inRange && path.section < places.size())
            places[path.section].taken.append(path.item);
    };
    for (const IndexPath& path : std::as_const(batch->deletes))
        remove(path);
    for (const IndexPath& path : std::as_const(batch->inserts))
        take(path);
    for (const auto& [from, to] : std::as_const(batch->moves)) {
        remove(from);
        take(to);
        moved.insert(from, to);
    }
    for (int section = 0; consistent && section < oldCounts.size(); ++section) {
        places[section].settle(oldCounts[section]);
        // Kept and taken items must fill the section exactly: of 10 old items with 2 deleted and 3
        // inserted, 8 + 3 = 11 must be the new count.
        consistent = places[section].keptCount() + places[section].takenCount() == newCounts[section];
    }
    if (!consistent) {
        systemLog(QStringLiteral("A grid's update does not match its data; the grid is reloaded"));
        // Reloading gives up the selection and each view's place, but it shows the data as it is
        // now.
        reloadData();
        if (completion)
            completion(false);
        return;
    }
    auto newPlace = [&](const IndexPath& old) -> std::optional<IndexPath> {
        // Moved items are looked up first: their old place counts as removed, so the section's own
        // search would find no new place for them.
        if (const auto move = moved.constFind(old); move != moved.cend())
            return *move;
        if (old.section < 0 || old.section >= places.size())
            return std::nullopt;
        if (const std::optional<int> item = places[old.section].newPlace(old.item))
            return IndexPath{old.section, *item};
        return std::nullopt;
    };

    const QSet<IndexPath> reloaded(batch->reloads.cbegin(), batch->reloads.cend());
    QHash<IndexPath, QPointer<CollectionViewItem>> items;
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        // Deleted items have no place to go; reloaded ones get a view made anew.
        const std::optional<IndexPath> target = newPlace(it.key());
        if (!target || reloaded.contains(it.key()))
            recycle(it.value().data());
        else
            items.insert(*target, it.value());
    }
    // The map is built apart and swapped in whole. Moving entries within it would overwrite
    // neighbours, as the new place of one item is often the old place of another.
    m_visibleItems = items;
    QList<IndexPath> selection;
    for (const IndexPath& path : std::as_const(m_selection)) {
        if (const std::optional<IndexPath> target = newPlace(path))
            selection.append(*target);
    }
    m_selection = selection;
    // The pressed path names an old place, so a release or drag after the batch would act on the
    // wrong item.
    m_pressedIndexPath.reset();
    setNeedsLayout(true);
    // The pass runs now instead of from the queue, so that the completion finds the new views in
    // place.
    layoutIfNeeded();
    if (completion)
        completion(true);
}

// ---- events ------------------------------------------------------------------------------------

void CollectionView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Does any pending work before the first paint instead of waiting for the queued pass.
    layoutIfNeeded();
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QRectF bounds(QPointF(), layoutAreaSize());
    // The layout decides whether the new size changes its frames. If not, preparing is skipped and
    // only the scroll ranges and the choice of views follow the size.
    const bool invalidate = !m_layout || m_layout->shouldInvalidateLayoutForBoundsChange(bounds);
    m_needsPrepare = m_needsPrepare || invalidate;
    m_needsPlacement = true;
    if (!invalidate)
        updateScrollBars();
    layoutIfNeeded();
}

void CollectionView::scrollContentsBy(int dx, int dy)
{
    // A hidden widget does not scroll its children.
    if (viewport()->isVisible())
        viewport()->scroll(dx, dy);
    else
        m_repositionAll = true;
    // Other items have come into the prefetched area, so views still have to be fetched and
    // recycled.
    m_needsPlacement = true;
    layoutIfNeeded();
}

bool CollectionView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        // The position is kept because updateHover() also runs without a mouse event, after
        // scrolling or a layout pass.
        m_pointer = static_cast<QMouseEvent*>(event)->position().toPoint();
        updateHover();
        break;
    case QEvent::Enter:
        m_pointer = static_cast<QEnterEvent*>(event)->position().toPoint();
        updateHover();
        break;
    case QEvent::Leave:
        m_pointer.reset();
        setHovered(std::nullopt, false);
        break;
    case QEvent::MouseButtonPress:
        // Items take their own presses: this one landed on the background.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            clickBackground();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Follows a press on an item to either a click or a drag. The press notes where it began, a move
// far enough queues the drag, and a release without a drag becomes a click. It returns false for
// these events, so the item handles them as well.
bool CollectionView::eventFilter(QObject* watched, QEvent* event)
{
    auto* item = qobject_cast<CollectionViewItem*>(watched);
    if (!item || item->parentWidget() != viewport())
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressedIndexPath = indexPathForItem(item);
        // In the item's coordinates, as beginDrag() uses it for the hot spot of the picture under
        // the pointer.
        m_pressPoint = mouse->position().toPoint();
        // The distance is measured on the screen, so that an item moving under the pointer does
        // not count as a drag.
        m_pressGlobal = mouse->globalPosition().toPoint();
        m_dragBegun = false;
        item->m_pressed = true;
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves over an item do not arrive as the viewport's own, so the pointer is mapped and
        // noted here.
        m_pointer = item->mapTo(viewport(), mouse->position().toPoint());
        if (!(mouse->buttons() & Qt::LeftButton))
            updateHover();
        if (m_pressedIndexPath && !m_dragBegun && (mouse->buttons() & Qt::LeftButton)
            && (mouse->globalPosition().toPoint() - m_pressGlobal).manhattanLength() >= QApplication::startDragDistance()) {
            // Keeps further moves from queueing a second drag and the release from counting as a
            // click.
            m_dragBegun = true;
            const IndexPath pressed = *m_pressedIndexPath;
            // The drag runs its own event loop: this event's handling ends with it.
            QMetaObject::invokeMethod(this, [this, pressed, point = m_pressPoint] { beginDrag(pressed, point); },
                                      Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // Taking the path away also stops a drag that is queued but not begun: beginDrag()
        // compares it and returns.
        const std::optional<IndexPath> pressed = std::exchange(m_pressedIndexPath, std::nullopt);
        item->m_pressed = false;
        // The view may have been reused during the press, so it must still show the item pressed.
        // A release outside the item cancels the click.
        if (pressed && !m_dragBegun && pressed == indexPathForItem(item) && item->rect().contains(mouse->position().toPoint())) {
            // Set before the click is handled, so that the arrow keys go on from here whatever the
            // delegate does.
            m_current = pressed;
            clickItem(*pressed, mouse->modifiers());
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// ---- keys ----------------------------------------------------------------------------------------

bool CollectionView::isValidIndexPath(const IndexPath& indexPath) const
{
    return indexPath.section >= 0 && indexPath.section < m_itemCounts.size() && indexPath.item >= 0
           && indexPath.item < m_itemCounts[indexPath.section];
}

// Steps to the next item (step 1) or the previous one (step -1), across sections and past empty
// ones. With counts 3, 0 and 2, going on from item 2 of section 0 tries item 3, then the empty
// section 1, and returns item 0 of section 2. Starting at item -1 of section 0 gives the first
// item of the grid.
std::optional<IndexPath> CollectionView::itemBeside(const IndexPath& from, int step) const
{
    IndexPath path{from.section, from.item + step};
    while (path.section >= 0 && path.section < m_itemCounts.size()) {
        if (path.item >= 0 && path.item < m_itemCounts[path.section])
            return path;
        path.section += step;
        if (path.section < 0 || path.section >= m_itemCounts.size())
            break;
        path.item = step > 0 ? 0 : m_itemCounts[path.section] - 1;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::firstItemInView()
{
    layoutIfNeeded();
    for (const IndexPath& path : indexPathsForVisibleItems()) {
        if (isValidIndexPath(path))
            return path;
    }
    // Nothing shows, for example in a viewport without height, so the first item of the grid
    // serves.
    return itemBeside(IndexPath{0, -1}, 1);
}

// Finds the item above or below by frames, so it works for any layout. Among the items in the
// searched strip the nearest line wins, and within that line the item whose centre is horizontally
// closest. Gives none at the first or last line.
std::optional<IndexPath> CollectionView::itemInNextLine(const IndexPath& from, bool below)
{
    layoutIfNeeded();
    const std::optional<CollectionViewLayoutAttributes> current = m_layout ? m_layout->layoutAttributesForItem(from)
                                                                           : std::nullopt;
    if (!current)
        return std::nullopt;
    const QRectF frame = current->frame;
    // Far enough to pass a section's header and footer between two lines.
    const qreal reach = std::max<qreal>(frame.height() * 3, 400);
    const qreal width = std::max(contentSize().width(), frame.right()) + 1;
    // The strip begins at the middle of the item and reaches past its edge. For an item 100 high
    // the reach is the larger of 300 and 400, so the strip is 450 high.
    const QRectF searched = below ? QRectF(0, frame.center().y(), width, frame.height() / 2 + reach)
                                  : QRectF(0, frame.top() - reach, width, reach + frame.height() / 2);
    std::optional<CollectionViewLayoutAttributes> best;
    auto lineDistance = [&](const QRectF& other) { return below ? other.top() - frame.top() : frame.top() - other.top(); };
    for (const CollectionViewLayoutAttributes& attributes : m_layout->layoutAttributesForElements(searched)) {
        if (attributes.representedElementKind || !isValidIndexPath(attributes.indexPath))
            continue;
        const qreal distance = lineDistance(attributes.frame);
        // Leaves out the item itself, its neighbours in the line, and lines on the other side.
        // With items 100 high, a top less than 50 away counts as the same line.
        if (distance < frame.height() / 2)
            continue;
        if (!best) {
            best = attributes;
            continue;
        }
        const qreal bestDistance = lineDistance(best->frame);
        // Tops in one line may differ a little, so lines are told apart by half an item's height.
        // With the best so far at 110, an item at 120 competes by its centre and one at 220 is too
        // far.
        const bool sameLine = std::abs(distance - bestDistance) < frame.height() / 2;
        if ((!sameLine && distance < bestDistance)
            || (sameLine && std::abs(attributes.frame.center().x() - frame.center().x())
                                < std::abs(best->frame.center().x() - frame.center().x())))
            best = attributes;
    }
    return best ? std::optional<IndexPath>(best->indexPath) : std::nullopt;
}

// Moves the keyboard's place without touching the selection. A path that does not exist clears it.
void CollectionView::setCurrentIndexPath(std::optional<IndexPath> indexPath)
{
    m_current = indexPath && isValidIndexPath(*indexPath) ? indexPath : std::nullopt;
    if (m_current)
        scrollToItems({*m_current}, ScrollPosition::nearest);
    updateCurrentItemRing();
}

// Acts on the current item for Return, Enter and Space. The item may handle it itself through
// activateFromKeyboard(); if it does not, the result is that of a plain click.
void CollectionView::activateCurrentItem()
{
    if (!m_current)
        return;
    const IndexPath current = *m_current;
    // Scrolling first makes sure an item far outside the viewport has a view to activate.
    scrollToItems({current}, ScrollPosition::nearest);
    // The activation may close the page that holds the grid.
    const QPointer<CollectionView> self(this);
    if (CollectionViewItem* item = itemAtIndexPath(current); item && item->activateFromKeyboard())
        return;
    if (self)
        clickItem(current, Qt::NoModifier);
}

void CollectionView::keyPressEvent(QKeyEvent* event)
{
    // Combinations with these keys are left to the base class and so to the shortcuts around the
    // grid; Shift is let through.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QAbstractScrollArea::keyPressEvent(event);
    std::optional<IndexPath> next;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        event->accept();
        if (!m_current || !isValidIndexPath(*m_current)) {
            next = firstItemInView();
        } else if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            // In a right-to-left layout the next item is on the left, so there the Left key steps
            // forward and Right steps back.
            const bool forward = (event->key() == Qt::Key_Right) != (layoutDirection() == Qt::RightToLeft);
            next = itemBeside(*m_current, forward ? 1 : -1);
        } else {
            next = itemInNextLine(*m_current, event->key() == Qt::Key_Down);
        }
        if (next)
            setCurrentIndexPath(next);
        else
            updateCurrentItemRing();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (!m_current)
            return event->ignore();
        event->accept();
        return activateCurrentItem();
    default:
        return QAbstractScrollArea::keyPressEvent(event);
    }
}

void CollectionView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Connected on each focus, so the connection is unique and the ring is not updated several
    // times for one change.
    if (FocusRing* ring = FocusRing::instance())
        connect(ring, &FocusRing::keyboardDrivenChanged, this, &CollectionView::updateCurrentItemRing, Qt::UniqueConnection);
    // A grid entered by keyboard needs a starting point: the first selected item, else the first
    // one in view. An item that is already current keeps its place.
    if (!m_current || !isValidIndexPath(*m_current)) {
        const QList<IndexPath> selection = selectionIndexPaths();
        m_current = selection.isEmpty() ? firstItemInView() : std::optional<IndexPath>(selection.first());
    }
    updateCurrentItemRing();
}

void CollectionView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    updateCurrentItemRing();
}

std::optional<QRect> CollectionView::currentItemRing() const
{
    // Asks whether the ring would show if the grid did, so the answer also holds while the grid
    // itself is hidden.
    if (!m_currentItemRing->isVisibleTo(const_cast<CollectionView*>(this)))
        return std::nullopt;
    return m_currentItemRing->geometry();
}

// Shows the ring only while the grid has focus, the keyboard is in use and the current item
// exists. It must run again whenever one of these or the scroll position changes; placeViews()
// covers the scrolling.
void CollectionView::updateCurrentItemRing()
{
    std::optional<CollectionViewLayoutAttributes> attributes;
    // The frame comes from the layout and not from a widget, so the item needs no view for it.
    if (m_current && m_layout && hasFocus() && FocusRing::isKeyboardDriven() && isValidIndexPath(*m_current))
        attributes = m_layout->layoutAttributesForItem(*m_current);
    if (!attributes) {
        m_currentItemRing->hide();
        return;
    }
    const int outset = CurrentItemRing::outset;
    const QRect frame(viewportPointFor(attributes->frame.topLeft()), attributes->frame.size().toSize());
    // A tile of 100 by 80 at (10, 10) gets a ring of 106 by 86 at (7, 7).
    m_currentItemRing->setGeometry(frame.adjusted(-outset, -outset, outset, outset));
    m_currentItemRing->raise();
    m_currentItemRing->show();
    m_currentItemRing->update();
}

// ---- dragging out ------------------------------------------------------------------------------

void CollectionView::beginDrag(const IndexPath& pressed, const QPoint& pressInItem)
{
    // Released before the drag could begin.
    if (m_pressedIndexPath != pressed)
        return;
    CollectionViewDelegate* delegate = m_delegate.get();
    CollectionViewItem* pressedItem = itemAtIndexPath(pressed);
    if (!delegate || !pressedItem)
        return;
    // Dragging a selected item takes the whole selection along; dragging any other takes that item
    // alone and leaves the selection as it is.
    const QList<IndexPath> asked = m_selection.contains(pressed) ? selectionIndexPaths() : QList<IndexPath>{pressed};
    if (!delegate->canDragItems(*this, asked))
        return;
    QList<IndexPath> carried;
    QMimeData* data = nullptr;
    QStringList texts;
    for (const IndexPath& path : asked) {
        QMimeData* writer = delegate->pasteboardWriterForItem(*this, path);
        if (!writer)
            continue;
        carried.append(path);
        if (writer->hasText())
            texts.append(writer->text());
        // The first item's data becomes the data of the drag. The others add only their text and
        // are deleted here, so the delegate must return a new object for each path and give up its
        // ownership.
        if (!data) {
            data = writer;
        } else {
            delete writer;
        }
    }
    if (!data)
        return;
    // Several items carry their texts one a line.
    if (texts.size() > 1)
        data->setText(texts.join(u'\n'));

    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(pressedItem->grab());
    drag->setHotSpot(pressInItem);

    const QPointer<CollectionView> self(this);
    // While this list is filled, dropInfo() reports a drop as coming from this grid, so it is set
    // before the drag runs and emptied right after.
    m_draggingIndexPaths = carried;
    delegate->draggingSessionWillBegin(*this, QCursor::pos(), carried);
    const DragRunner runner = currentDragRunner();
    // Does not return until the drag ends. Events are handled meanwhile, so the grid may be gone
    // afterwards, which the guarded pointer tells.
    const Qt::DropAction result = runner(*drag, Qt::MoveAction | Qt::CopyAction);
    drag->deleteLater();
    if (!self)
        return;
    m_draggingIndexPaths.clear();
    // A drag that ends elsewhere or is cancelled can leave the drop mark behind.
    clearDrop();
    m_pressedIndexPath.reset();
    // The delegate is fetched anew, as the one that began the session may have gone while the drag
    // ran.
    if (CollectionViewDelegate* ended = m_delegate.get())
        ended->draggingSessionEnded(*this, QCursor::pos(), result);
    if (!self)
        return;
    // No move reached the viewport while the drag ran.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    m_pointer = viewport()->rect().contains(pointer) ? std::optional<QPoint>(pointer) : std::nullopt;
    updateHover(true);
}

// ---- dropping ----------------------------------------------------------------------------------

CollectionViewDropInfo CollectionView::dropInfo(const QDropEvent* event) const
{
    CollectionViewDropInfo info;
    info.mimeData = event->mimeData();
    info.location = event->position();
    // The same point in the coordinates of the window that holds the grid.
    info.windowLocation = viewport()->mapTo(window(), event->position());
    info.isFromThisGrid = !m_draggingIndexPaths.isEmpty();
    return info;
}

// Asks the layout for the target under the pointer and the delegate for the action, then stores
// both and places the mark. Enter, move and drop all go through it. Whenever it returns false the
// stored target is cleared, and after true m_dropTarget has a value, which dropEvent() relies on.
bool CollectionView::updateDrop(QDropEvent* event)
{
    CollectionViewDelegate* delegate = m_delegate.get();
    if (!delegate || !m_layout) {
        clearDrop();
        return false;
    }
    layoutIfNeeded();
    // The layout works in content coordinates, so the scroll offset is added to the viewport
    // position.
    std::optional<CollectionViewDropTarget> target = m_layout->dropTargetForPoint(event->position() + contentOffset());
    if (!target) {
        clearDrop();
        return false;
    }
    const Qt::DropAction action = delegate->validateDrop(*this, dropInfo(event), *target);
    if (action == Qt::IgnoreAction) {
        clearDrop();
        return false;
    }
    m_dropTarget = target;
    m_dropAction = action;

    // The mark: a frame around the target item, or a bar in the gap before it (after the last
    // item of its section for a drop at the end).
    const bool onItem = target->operation == CollectionViewDropOperation::on;
    std::optional<CollectionViewLayoutAttributes> attributes = m_layout->layoutAttributesForItem(target->indexPath);
    bool afterItem = false;
    // A drop at the end names the place after the last item, which has no frame. In a section of 5
    // items that is place 5, so the frame of item 4 is used and the bar goes behind it.
    if (!attributes && !onItem && target->indexPath.item > 0) {
        attributes = m_layout->layoutAttributesForItem({target->indexPath.section, target->indexPath.item - 1});
        afterItem = true;
    }
    if (!attributes) {
        m_dropIndicator->hide();
        // A target without any frame near it, such as an empty section, can still take the drop;
        // it just has no mark.
        return true;
    }
    const QRect frame(viewportPointFor(attributes->frame.topLeft()), attributes->frame.size().toSize());
    if (onItem) {
        m_dropIndicator->mark(frame, true);
    } else {
        // QRect::right() is the last pixel inside, hence the 1 added. A tile at 100, 80 wide, has
        // its bar centred on 100 before it or on 180 after it.
        const int x = afterItem ? frame.right() + 1 : frame.left();
        // The bar is 4 wide and 8 shorter than the tile at either end: a tile with its top at 50
        // and a height of 120 gets one from 58, 104 high. The minimum of 8 keeps it visible beside
        // very low tiles.
        m_dropIndicator->mark(QRect(x - 2, frame.top() + 8, 4, std::max(8, frame.height() - 16)), false);
    }
    return true;
}

void CollectionView::clearDrop()
{
    m_dropTarget.reset();
    m_dropAction = Qt::IgnoreAction;
    m_dropIndicator->hide();
}

void CollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_delegate.get()) {
        event->ignore();
        return;
    }
    // Taken so that the moves come; each move says whether a drop may land where it is.
    if (updateDrop(event))
        event->setDropAction(m_dropAction);
    event->accept();
}

void CollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    if (updateDrop(event)) {
        event->setDropAction(m_dropAction);
        event->accept();
    } else {
        // The grid refuses just this position; later moves are asked about again.
        event->ignore();
    }
}

void CollectionView::dragLeaveEvent(QDragLeaveEvent*)
{
    clearDrop();
}

// Checks the target once more at the point of release, since it may differ from that of the last
// move, and then lets the delegate do the work. The grid changes no items itself; the delegate has
// to update the data and tell the grid.
void CollectionView::dropEvent(QDropEvent* event)
{
    if (!updateDrop(event)) {
        event->ignore();
        return;
    }
    // Target and action are copied because clearDrop() resets both; the mark is gone before the
    // delegate runs.
    const CollectionViewDropTarget target = *m_dropTarget;
    const Qt::DropAction action = m_dropAction;
    const CollectionViewDropInfo info = dropInfo(event);
    clearDrop();
    CollectionViewDelegate* delegate = m_delegate.get();
    if (delegate && delegate->acceptDrop(*this, info, target)) {
        // The source of the drag gets this action as its result, which is how
        // draggingSessionEnded() can tell a move from a copy.
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

// Asks for room for the whole content with its insets and frame, so that a parent able to give it
// needs no scrolling. It is as fresh as the last layout pass, which calls updateGeometry() when
// the size changes.
QSize CollectionView::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const qreal width = m_contentSize.width() + m_contentInsets.left() + m_contentInsets.right();
    const qreal height = m_contentSize.height() + m_contentInsets.top() + m_contentInsets.bottom();
    return QSize(int(std::ceil(width)) + frame, int(std::ceil(height)) + frame);
}

} // namespace lumivast::platform
