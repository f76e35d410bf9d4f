/*
 * Shows a data source's items as child widgets of a scrolling viewport, keeping views only for the
 * elements its layout reports near the visible area. Changes to data, delegate, layout or insets
 * set flags through setNeedsLayout(), and layoutIfNeeded() later prepares the layout and lets
 * placeViews() recycle, fetch and position views. Item counts are a snapshot taken by
 * countItems(), which batch updates compare with the data source's new answers. Mouse, key and
 * drag events are turned into index paths and passed to the selection, keyboard and drag helpers,
 * which share the grid's maps of visible views.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionViewBatchUpdate.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <QCursor>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QScopeGuard>
#include <QWheelEvent>

#include <algorithm>
#include <type_traits>

namespace lumivast::platform {

namespace {

constexpr int kLineScrollStep = 20;

// What the grid's delegate answers, where it is a flow layout's delegate; none otherwise.
template <typename Answer, typename Parameter>
std::optional<Answer> askFlowLayoutDelegate(CollectionView& view,
                                            std::optional<Answer> (CollectionViewDelegateFlowLayout::*question)(CollectionView&, Parameter),
                                            std::type_identity_t<Parameter> argument)
{
    // A missing delegate passes through the cast as null and gives no answer, just like a delegate
    // of another kind. Parameter is deduced from the member pointer alone, so one helper serves
    // questions about an index path and about a section number.
    auto* flow = dynamic_cast<CollectionViewDelegateFlowLayout*>(view.delegate());
    return flow ? (flow->*question)(view, argument) : std::nullopt;
}

} // namespace

// ---- the grid ----------------------------------------------------------------------------------

CollectionView::CollectionView(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_reusePool(viewport(), this),
      m_scrolling(*this),
      m_dragAndDrop(*this, *viewport()),
      m_keyboard(*this, *viewport())
{
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves would arrive only while a button is down, and hover could not follow
    // a free pointer.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(kLineScrollStep);
    horizontalScrollBar()->setSingleStep(kLineScrollStep);
    FocusRing::setDrawnByWidget(this);
    installCollectionViewAccessibility();
}

CollectionView::~CollectionView()
{
    // The layout points back at the grid, so the link is cut before the members are torn down.
    if (m_layout)
        m_layout->m_grid = nullptr;
}

// The new source is stored before the reload, because reloadData() counts the items through it.
void CollectionView::setDataSource(WeakReference<CollectionViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void CollectionView::setDelegate(WeakReference<CollectionViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    // A delegate may supply item sizes, insets and spacings, so the layout has to be prepared
    // again and not merely placed.
    setNeedsLayout(true);
}

void CollectionView::setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout)
{
    // The outgoing layout loses its link before it is replaced, and the new one gets its link
    // before any pass can prepare it.
    if (m_layout)
        m_layout->m_grid = nullptr;
    m_layout = std::move(layout);
    if (m_layout)
        m_layout->m_grid = this;
    setNeedsLayout(true);
}

std::optional<QSizeF> CollectionView::delegateItemSize(const IndexPath& indexPath)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::sizeForItem, indexPath);
}

std::optional<QMarginsF> CollectionView::delegateSectionInset(int section)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::insetForSection, section);
}

std::optional<qreal> CollectionView::delegateLineSpacing(int section)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::minimumLineSpacingForSection, section);
}

std::optional<qreal> CollectionView::delegateInteritemSpacing(int section)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::minimumInteritemSpacingForSection, section);
}

std::optional<QSizeF> CollectionView::delegateHeaderSize(int section)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::referenceSizeForHeader, section);
}

std::optional<QSizeF> CollectionView::delegateFooterSize(int section)
{
    return askFlowLayoutDelegate(*this, &CollectionViewDelegateFlowLayout::referenceSizeForFooter, section);
}

int CollectionView::numberOfItemsInSection(int section) const
{
    // A section outside the counted range, negative ones included, has 0 items.
    return m_itemCounts.value(section, 0);
}

// Takes the snapshot that the rest of the grid relies on until the next count. Negative answers
// are raised to 0, so a source that reports -1 sections gives an empty list. Without a data source
// the counts stay empty.
void CollectionView::countItems()
{
    m_itemCounts.clear();
    const CollectionViewDataSource* dataSource = m_dataSource.get();
    if (!dataSource)
        return;
    const int sections = std::max(0, dataSource->numberOfSections(*this));
    for (int section = 0; section < sections; ++section)
        m_itemCounts.append(std::max(0, dataSource->numberOfItemsInSection(*this, section)));
    m_selection.keepCurrentWithin(m_itemCounts);
}

void CollectionView::recycle(CollectionViewItem* item)
{
    if (!item)
        return;
    // Hover ends before the view is queued, or it would still look hovered when it is reused for
    // another item.
    item->setHovered(false, false);
    m_reusePool.enqueue(item);
}

void CollectionView::recycle(CollectionReusableView* view)
{
    if (!view)
        return;
    m_reusePool.enqueue(view);
}

// Drops everything tied to the old index paths before counting again, since a path may now mean a
// different item. The selection is cleared without telling the delegate. New views do not appear
// here but in the layout pass requested at the end.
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
    m_dragAndDrop.forgetPress();
    countItems();
    setNeedsLayout(true);
}

void CollectionView::setNeedsLayout(bool invalidate)
{
    // Requests add up: a later call that asks only for placement cannot cancel a pending prepare.
    m_needsPrepare = m_needsPrepare || invalidate;
    m_needsPlacement = true;
    if (m_layoutRequested)
        return;
    // However many requests come before the event loop runs, one queued call serves them. The grid
    // is the call's context object, so Qt drops the call if the grid is destroyed first.
    m_layoutRequested = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the pass, so a request made while it runs can queue another one.
            m_layoutRequested = false;
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

QSizeF CollectionView::layoutAreaSize() const
{
    return m_scrolling.insetViewportSize();
}

void CollectionView::layoutIfNeeded()
{
    // A scroll bar that comes or goes resizes the viewport in the middle of a pass and starts
    // another; the depth stops a pathological chain.
    if ((!m_needsPrepare && !m_needsPlacement && !m_repositionAll) || m_layoutDepth > 3)
        return;
    // Passes may nest four deep, at depths 0 to 3. A fifth returns at once and leaves its flags
    // set for a later pass.
    ++m_layoutDepth;
    const auto leave = qScopeGuard([this] { --m_layoutDepth; });
    bool relayout = false;
    if (m_needsPrepare) {
        // Cleared before prepare(), so that an invalidation raised during the preparation is kept
        // and not wiped out afterwards.
        m_needsPrepare = false;
        const QSizeF before = m_contentSize;
        if (m_layout) {
            // Stored before prepare() runs, so the bounds are in place while the layout computes.
            // The origin is always zero; only the size matters.
            m_preparedBounds = QRectF(QPointF(), layoutAreaSize());
            m_layout->prepare();
            m_contentSize = m_layout->collectionViewContentSize();
        } else {
            m_contentSize = QSizeF();
        }
        relayout = true;
        // Comes after the new content size is known. It may show or hide a bar, which resizes the
        // viewport and re-enters this method through resizeEvent().
        m_scrolling.updateScrollBars();
        // sizeHint() is derived from the content size, so the parent layout is told only when that
        // size really changed.
        if (m_contentSize != before) {
            updateGeometry();
            emit contentSizeChanged(m_contentSize);
        }
    }
    placeViews(relayout || std::exchange(m_repositionAll, false));
}

QSizeF CollectionView::contentSize() const
{
    return m_contentSize;
}

// Insets shift the place of every view even when the layout's own frames stay valid. All views are
// therefore repositioned, while prepare() runs again only if the layout says the new area size
// matters to it.
void CollectionView::contentInsetsDidChange()
{
    m_repositionAll = true;
    m_scrolling.updateScrollBars();
    if (m_layout && m_layout->shouldInvalidateLayoutForBoundsChange(QRectF(QPointF(), layoutAreaSize())))
        setNeedsLayout(true);
    else
        setNeedsLayout(false);
    updateGeometry();
}

// Gives the union of the items' frames in content coordinates, after finishing any pending layout
// so that the frames are current. Frames of 100 by 50 at x 0 and x 110 give one frame of 210 by
// 50. Paths the layout does not know are skipped, and if nothing is left there is no answer.
std::optional<QRectF> CollectionView::laidOutFrameOfItems(const QList<IndexPath>& indexPaths)
{
    layoutIfNeeded();
    if (!m_layout)
        return std::nullopt;
    QRectF frame;
    for (const IndexPath& path : indexPaths) {
        if (const auto attributes = m_layout->layoutAttributesForItem(path))
            frame = frame.isNull() ? attributes->frame : frame.united(attributes->frame);
    }
    if (frame.isNull())
        return std::nullopt;
    return frame;
}

void CollectionView::showItem(CollectionViewItem* item, const IndexPath& indexPath, const QRectF& frame)
{
    // Layout frames are in content coordinates and widgets sit in viewport coordinates. The size
    // is rounded, so 100.4 by 60.6 becomes 100 by 61.
    item->setGeometry(QRect(m_scrolling.viewportPointFor(frame.topLeft()), frame.size().toSize()));
    // A view from the reuse queue may still carry the selected state of the item it showed before,
    // so the state is compared with the selection each time it is placed.
    const bool selected = m_selection.indexPaths().contains(indexPath);
    if (item->isSelected() != selected)
        item->setSelected(selected);
    item->show();
}

// Compares the elements the layout wants with the views on hand: surplus views are recycled,
// missing ones are asked from the data source. With relayout false, items that already have a view
// keep their geometry. Without a layout or a data source the wanted list is empty, so every view
// is recycled.
void CollectionView::placeViews(bool relayout)
{
    m_needsPlacement = false;
    CollectionViewDataSource* dataSource = m_dataSource.get();
    const QList<CollectionViewLayoutAttributes> elements =
        m_layout && dataSource ? m_layout->layoutAttributesForElements(m_scrolling.prefetchRect()) : QList<CollectionViewLayoutAttributes>();

    QSet<IndexPath> wantedItems;
    // Supplementary views are told apart by kind and section only, so a section can show one view
    // of each kind.
    QSet<std::pair<int, int>> wantedSupplementary;
    for (const CollectionViewLayoutAttributes& attributes : elements) {
        if (attributes.representedElementKind)
            wantedSupplementary.insert({int(*attributes.representedElementKind), attributes.indexPath.section});
        else
            wantedItems.insert(attributes.indexPath);
    }
    // Views that leave go back to the queues first, so that the newcomers can take them.
    for (auto it = m_visibleItems.begin(); it != m_visibleItems.end();) {
        // A null pointer means the view was destroyed elsewhere. Its entry is erased too, and
        // recycle() ignores the null.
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
        if (!self || !m_dataSource.get())
            return;
        if (attributes.representedElementKind) {
            const SupplementaryElementKind kind = *attributes.representedElementKind;
            const std::pair<int, int> key{int(kind), attributes.indexPath.section};
            QPointer<CollectionReusableView>& view = m_visibleSupplementaryViews[key];
            if (!view) {
                view = dataSource->viewForSupplementaryElement(*this, kind, attributes.indexPath);
                if (!view) {
                    // The lookup above has already created an entry for the key. It is taken out
                    // again when the data source gives no view, so the map holds no empty entries
                    // from here.
                    m_visibleSupplementaryViews.remove(key);
                    continue;
                }
                view->m_kind = int(kind);
                relayout = true;
            }
            // Unlike items, supplementary views are placed in every pass, so one whose frame
            // depends on the scroll offset keeps up with it.
            view->setGeometry(QRect(m_scrolling.viewportPointFor(attributes.frame.topLeft()), attributes.frame.size().toSize()));
            view->show();
            continue;
        }
        const auto existing = m_visibleItems.constFind(attributes.indexPath);
        if (existing != m_visibleItems.cend()) {
            // Scrolling has already moved the existing child widgets along with the viewport, so
            // their geometry is set only after a new layout or a forced reposition.
            if (relayout)
                showItem(existing.value(), attributes.indexPath, attributes.frame);
            continue;
        }
        CollectionViewItem* item = dataSource->itemForIndexPath(*this, attributes.indexPath);
        if (!self)
            return;
        if (!item)
            continue;
        m_visibleItems.insert(attributes.indexPath, item);
        showItem(item, attributes.indexPath, attributes.frame);
    }
    // These come last because they depend on the finished placement: new children may cover the
    // drop mark, and a different item may now lie under a pointer that has not moved.
    m_dragAndDrop.raiseDropMark();
    m_keyboard.updateCurrentItemRing();
    updateHover();
}

CollectionViewItem* CollectionView::itemAtIndexPath(const IndexPath& indexPath) const
{
    return m_visibleItems.value(indexPath).data();
}

// Searches the visible items, so an item that has been recycled has no index path.
std::optional<IndexPath> CollectionView::indexPathForItem(const CollectionViewItem* item) const
{
    if (!item)
        return std::nullopt;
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

// The items come in index path order, not in the arbitrary order of the hash.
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
    // Views can exist outside the visible area because placeViews() works on the prefetch area, so
    // they are filtered here. Their geometry is shifted back into content coordinates first: at a
    // vertical offset of 500, a view at y -40 with height 100 covers 460 to 560 and still counts
    // as visible.
    const QRectF visible = m_scrolling.visibleRect();
    const QPointF offset = visible.topLeft();
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        if (it.value() && framesIntersect(QRectF(it.value()->geometry()).translated(offset), visible))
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
    std::optional<IndexPath> hovered;
    if (m_pointer) {
        // The pointer is stored in screen coordinates and mapped anew each time, so the result
        // stays right after the grid itself has moved.
        const QPoint pointer = viewport()->mapFromGlobal(*m_pointer);
        if (viewport()->rect().contains(pointer))
            hovered = indexPathForItemAtPoint(pointer);
    }
    setHovered(hovered, afterDrag);
}

void CollectionView::setHovered(std::optional<IndexPath> indexPath, bool afterDrag)
{
    const std::optional<IndexPath> previous = std::exchange(m_hovered, indexPath);
    if (previous && previous != indexPath) {
        if (CollectionViewItem* item = itemAtIndexPath(*previous))
            item->setHovered(false, false);
    }
    // Done even when the path is unchanged, because the view behind it may be a different one
    // after a reload or a placement.
    if (indexPath) {
        if (CollectionViewItem* item = itemAtIndexPath(*indexPath))
            item->setHovered(true, false);
    }
    if (afterDrag) {
        // The dragged item never saw the release of the press that began the drag.
        for (const QPointer<CollectionViewItem>& item : std::as_const(m_visibleItems)) {
            if (item && item->m_pressed) {
                item->m_pressed = false;
                item->setHovered(indexPath && item == itemAtIndexPath(*indexPath), true);
            }
        }
    }
}

void CollectionView::pointerBackAfterDrag()
{
    // No move reached the viewport while the drag ran.
    const QPoint pointer = QCursor::pos();
    // A drag can end outside the grid; the pointer is then forgotten, so no item is hovered.
    m_pointer = viewport()->rect().contains(viewport()->mapFromGlobal(pointer)) ? std::optional<QPoint>(pointer) : std::nullopt;
    updateHover(true);
}

// ---- selection ---------------------------------------------------------------------------------

void CollectionView::setSelectable(bool selectable)
{
    m_selection.setSelectable(selectable);
    // A grid that can no longer be selected keeps no selection, and the delegate is not told, as
    // with the other calls made from code.
    if (!selectable)
        deselectAll();
}

QList<IndexPath> CollectionView::selectionIndexPaths() const
{
    return m_selection.sortedIndexPaths();
}

// Selection from code passes false for tellDelegate, so a delegate that selects items in its own
// callback does not call itself again. Clicks pass true.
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
    changeSelection({}, m_selection.indexPaths(), false);
}

void CollectionView::changeSelection(const QList<IndexPath>& select, const QList<IndexPath>& deselect, bool tellDelegate)
{
    // The selection returns only what really changed. Items without a view are skipped here and
    // receive their state from showItem() when they come into view.
    const CollectionViewSelection::Change change = m_selection.change(select, deselect, m_itemCounts);
    for (const IndexPath& path : change.deselected) {
        if (CollectionViewItem* item = itemAtIndexPath(path))
            item->setSelected(false);
    }
    for (const IndexPath& path : change.selected) {
        if (CollectionViewItem* item = itemAtIndexPath(path))
            item->setSelected(true);
    }
    if (!tellDelegate)
        return;
    // The delegate may delete the grid in the first callback, so the second one runs only if the
    // grid still exists. Deselections are reported before selections.
    const QPointer<CollectionView> self(this);
    if (!change.deselected.isEmpty()) {
        if (CollectionViewDelegate* delegate = m_delegate.get())
            delegate->didDeselectItems(*this, change.deselected);
    }
    if (self && !change.selected.isEmpty()) {
        if (CollectionViewDelegate* delegate = m_delegate.get())
            delegate->didSelectItems(*this, change.selected);
    }
}

void CollectionView::clickItem(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers)
{
    // The delegate may narrow the proposed items; without a delegate the proposal stands as it is.
    const auto shouldSelect = [this](const QList<IndexPath>& select) {
        CollectionViewDelegate* delegate = m_delegate.get();
        return delegate ? delegate->shouldSelectItems(*this, select) : select;
    };
    if (const auto request = m_selection.requestForClick(indexPath, modifiers, shouldSelect))
        changeSelection(request->select, request->deselect, true);
}

void CollectionView::clickBackground()
{
    if (const auto request = m_selection.requestForBackgroundClick())
        changeSelection(request->select, request->deselect, true);
}

// ---- updates -----------------------------------------------------------------------------------

void CollectionView::insertItems(const QList<IndexPath>& indexPaths)
{
    // A single change made outside a batch opens one and calls itself inside it. The second call
    // finds m_batch set and only records the change. The delete, move and reload calls below do
    // the same.
    if (!m_batch)
        return performBatchUpdates([&] { insertItems(indexPaths); });
    m_batch->insertItems(indexPaths);
}

void CollectionView::deleteItems(const QList<IndexPath>& indexPaths)
{
    if (!m_batch)
        return performBatchUpdates([&] { deleteItems(indexPaths); });
    m_batch->deleteItems(indexPaths);
}

void CollectionView::moveItem(const IndexPath& from, const IndexPath& to)
{
    if (!m_batch)
        return performBatchUpdates([&] { moveItem(from, to); });
    m_batch->moveItem(from, to);
}

void CollectionView::reloadItems(const QList<IndexPath>& indexPaths)
{
    if (!m_batch)
        return performBatchUpdates([&] { reloadItems(indexPaths); });
    m_batch->reloadItems(indexPaths);
}

// Records the changes made inside updates, then counts the data again and moves the existing views
// to their new paths. The data source must give the new counts by the time updates returns, since
// they are read right after it.
void CollectionView::performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion)
{
    if (m_batch) {
        // Inside a running batch: its changes join it.
        if (updates)
            updates();
        // A nested call reports success at once, before the outer batch has been checked against
        // the data.
        if (completion)
            completion(true);
        return;
    }
    m_batch = std::make_unique<CollectionViewBatchUpdate>();
    if (updates)
        updates();
    // Moved out of the member first, so a change made by the completion or during the recount
    // opens a batch of its own and does not join this finished one.
    const std::unique_ptr<CollectionViewBatchUpdate> batch = std::move(m_batch);
    // Copied before countItems() overwrites the snapshot, because resolve() needs the counts from
    // both sides of the change.
    const QList<int> oldCounts = m_itemCounts;
    countItems();
    if (!batch->resolve(oldCounts, m_itemCounts)) {
        systemLog(QStringLiteral("A grid's update does not match its data; the grid is reloaded"));
        // The fallback discards all views and the selection, which stays correct whatever the data
        // holds; the completion learns of it through false.
        reloadData();
        if (completion)
            completion(false);
        return;
    }
    // Only the places of the items in view and selected are looked up.
    QHash<IndexPath, QPointer<CollectionViewItem>> items;
    for (auto it = m_visibleItems.cbegin(); it != m_visibleItems.cend(); ++it) {
        // Deleted items have no place to go; reloaded ones get a view made anew.
        const std::optional<IndexPath> target = batch->newPlace(it.key());
        if (!target || batch->isReloaded(it.key()))
            recycle(it.value().data());
        else
            items.insert(*target, it.value());
    }
    // Built apart and put in place as a whole. Were the map changed in the loop, an item going
    // from 3 to 4 would overwrite the entry of item 4 before that one had been moved.
    m_visibleItems = items;
    m_selection.follow(*batch);
    m_dragAndDrop.forgetPress();
    setNeedsLayout(true);
    // The pass runs now and not from the event loop, so the completion finds the views in place.
    // The queued pass then has nothing left to do.
    layoutIfNeeded();
    if (completion)
        completion(true);
}

// ---- events ------------------------------------------------------------------------------------

void CollectionView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Finishes a pending layout as the grid appears instead of waiting for the queued call.
    layoutIfNeeded();
}

void CollectionView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QRectF bounds(QPointF(), layoutAreaSize());
    const bool invalidate = !m_layout || m_layout->shouldInvalidateLayoutForBoundsChange(bounds);
    // The flags are set directly, not through setNeedsLayout(), because the pass follows
    // immediately and needs no queued call.
    m_needsPrepare = m_needsPrepare || invalidate;
    m_needsPlacement = true;
    // When the layout is prepared again, that pass updates the scroll bars. Otherwise it has to
    // happen here, as the page size has changed with the viewport.
    if (!invalidate)
        m_scrolling.updateScrollBars();
    layoutIfNeeded();
}

void CollectionView::scrollContentsBy(int dx, int dy)
{
    // A hidden widget does not scroll its children.
    if (viewport()->isVisible())
        viewport()->scroll(dx, dy);
    else
        m_repositionAll = true;
    // Only placement is needed: the content has not changed, but other elements may have entered
    // or left the prefetch area.
    m_needsPlacement = true;
    layoutIfNeeded();
}

bool CollectionView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        m_pointer = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        updateHover();
        break;
    case QEvent::Enter:
        m_pointer = static_cast<QEnterEvent*>(event)->globalPosition().toPoint();
        updateHover();
        break;
    case QEvent::Wheel: {
        // Where the pointer is now, which the last move seen may not tell: the grid may have moved
        // under it since, or the move ended in a part of a tile that does not follow the pointer.
        m_pointer = static_cast<QWheelEvent*>(event)->globalPosition().toPoint();
        // The base class scrolls first, so hover is then worked out from the items' new positions.
        const bool handled = QAbstractScrollArea::viewportEvent(event);
        updateHover();
        return handled;
    }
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

bool CollectionView::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on items that sit directly in the viewport; events of other objects go on to the
    // base class.
    auto* item = qobject_cast<CollectionViewItem*>(watched);
    if (!item || item->parentWidget() != viewport())
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // The press is noted both as the start of a possible drag and as the first half of a
        // click, which the release decides.
        m_dragAndDrop.press(indexPathForItem(item), mouse->position().toPoint(), mouse->globalPosition().toPoint());
        item->m_pressed = true;
        break;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_pointer = mouse->globalPosition().toPoint();
        if (mouse->buttons() & Qt::LeftButton)
            m_dragAndDrop.moveWithButton(mouse->globalPosition().toPoint());
        else
            updateHover();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const std::optional<IndexPath> pressed = m_dragAndDrop.release();
        item->m_pressed = false;
        // It is a click only if the item still has the path that was pressed and the pointer is
        // still inside it. The release goes to the pressed widget even when the pointer has left
        // it, hence the test against its rectangle.
        if (pressed && pressed == indexPathForItem(item) && item->rect().contains(mouse->position().toPoint())) {
            m_selection.setCurrent(pressed);
            clickItem(*pressed, mouse->modifiers());
        }
        break;
    }
    default:
        break;
    }
    // The events are only watched, so the item still receives its own presses, moves and releases.
    return false;
}

// ---- keys ----------------------------------------------------------------------------------------

void CollectionView::keyPressEvent(QKeyEvent* event)
{
    // Keys the keyboard helper does not take keep the scroll area's usual behaviour.
    if (!m_keyboard.keyPress(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void CollectionView::contextMenuEvent(QContextMenuEvent* event)
{
    m_keyboard.contextMenu(event);
}

void CollectionView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_keyboard.focusIn();
}

void CollectionView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_keyboard.focusOut();
}

// ---- dragging and dropping --------------------------------------------------------------------

QList<IndexPath> CollectionView::itemsToDrag(const IndexPath& pressed)
{
    CollectionViewDelegate* delegate = this->delegate();
    if (!delegate)
        return {};
    // Pressing a selected item drags the whole selection, pressing another drags that item alone.
    // With items 1, 2 and 3 selected, a press on 2 takes all three and a press on 5 takes only 5.
    // The delegate then allows all of them or none.
    const QList<IndexPath> asked = m_selection.indexPaths().contains(pressed) ? selectionIndexPaths() : QList<IndexPath>{pressed};
    return delegate->canDragItems(*this, asked) ? asked : QList<IndexPath>{};
}

QMimeData* CollectionView::pasteboardWriter(const IndexPath& indexPath)
{
    CollectionViewDelegate* delegate = this->delegate();
    return delegate ? delegate->pasteboardWriterForItem(*this, indexPath) : nullptr;
}

QWidget* CollectionView::itemView(const IndexPath& indexPath)
{
    return itemAtIndexPath(indexPath);
}

void CollectionView::dragWillBegin(const QPoint& screenPoint, const QList<IndexPath>& items)
{
    if (CollectionViewDelegate* delegate = this->delegate())
        delegate->draggingSessionWillBegin(*this, screenPoint, items);
}

void CollectionView::dragEnded(const QPoint& screenPoint, Qt::DropAction result)
{
    // The delegate may delete the grid at the end of the drag, so the pointer is looked up only if
    // the grid survived.
    const QPointer<CollectionView> self(this);
    if (CollectionViewDelegate* delegate = this->delegate())
        delegate->draggingSessionEnded(*this, screenPoint, result);
    if (!self)
        return;
    pointerBackAfterDrag();
}

std::optional<CollectionViewDropTarget> CollectionView::proposedDropTarget(const QPointF& point)
{
    if (!delegate() || !m_layout)
        return std::nullopt;
    // Pending changes are laid out first, so the target is found among current frames. The layout
    // expects content coordinates: point (10, 20) at offset (0, 300) is asked as (10, 320).
    layoutIfNeeded();
    return m_layout->dropTargetForPoint(point + m_scrolling.contentOffset());
}

std::optional<QRect> CollectionView::itemFrame(const IndexPath& indexPath)
{
    // Taken from the layout and not from a view, so it also works for items that are scrolled out
    // of sight.
    const std::optional<CollectionViewLayoutAttributes> attributes = m_layout ? m_layout->layoutAttributesForItem(indexPath) : std::nullopt;
    if (!attributes)
        return std::nullopt;
    return QRect(m_scrolling.viewportPointFor(attributes->frame.topLeft()), attributes->frame.size().toSize());
}

Qt::DropAction CollectionView::validateDrop(const CollectionViewDropInfo& info, CollectionViewDropTarget& target)
{
    CollectionViewDelegate* delegate = this->delegate();
    // Without a delegate each drop is refused. The target is passed by reference, so the delegate
    // can redirect the drop.
    return delegate ? delegate->validateDrop(*this, info, target) : Qt::IgnoreAction;
}

bool CollectionView::acceptDrop(const CollectionViewDropInfo& info, const CollectionViewDropTarget& target)
{
    CollectionViewDelegate* delegate = this->delegate();
    return delegate && delegate->acceptDrop(*this, info, target);
}

void CollectionView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragAndDrop.dragEnter(event);
}

void CollectionView::dragMoveEvent(QDragMoveEvent* event)
{
    m_dragAndDrop.dragMove(event);
}

void CollectionView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragAndDrop.dragLeave();
}

void CollectionView::dropEvent(QDropEvent* event)
{
    m_dragAndDrop.drop(event);
}

QSize CollectionView::sizeHint() const
{
    // The frame is counted on both sides: a frame width of 1 adds 2 to the width and to the
    // height. The hint is the full content with its insets, so a parent with enough room can show
    // the grid without scrolling.
    const int frame = 2 * frameWidth();
    const QSize document = m_scrolling.insetContentSize();
    return QSize(document.width() + frame, document.height() + frame);
}

} // namespace lumivast::platform
