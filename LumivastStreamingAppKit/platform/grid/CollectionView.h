#pragma once

// CollectionView shows a grid's elements in and near view where its layout places them, and
// follows the pointer and the keys over them; the views it is made of, its data source and its
// delegate are declared first.

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewDragAndDrop.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewKeyboard.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewReusePool.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewScrolling.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewSelection.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QMimeData;

namespace lumivast::platform {

class CollectionView;
class CollectionViewBatchUpdate;

// What a screen reader reads of grids (CollectionViewAccessibility.h), asked before Qt's own
// interfaces; installed once, by the first grid made.
void installCollectionViewAccessibility();

// Where the items of a grid come from. The grid asks for counts at reloadData() and at each
// batch update, and for a view only when its element comes into or near the visible area: a
// data source answers itemForIndexPath() with the grid's reusePool().makeItem() and fills the
// item.
class CollectionViewDataSource : public WeaklyReferenced<CollectionViewDataSource> {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(const CollectionView& collectionView) const { return 1; }
    virtual int numberOfItemsInSection(const CollectionView& collectionView, int section) const = 0;
    // A view made by collectionView.reusePool().makeItem(identifier), filled for the element.
    virtual CollectionViewItem* itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // A header or footer made by collectionView.reusePool().makeSupplementaryView(); none: no
    // view there.
    virtual CollectionReusableView* viewForSupplementaryElement(CollectionView& collectionView, SupplementaryElementKind kind,
                                                               const IndexPath& indexPath)
    {
        return nullptr;
    }
};

// Told of what the user does with a grid; every answer has a default that allows nothing.
class CollectionViewDelegate : public WeaklyReferenced<CollectionViewDelegate> {
public:
    virtual ~CollectionViewDelegate() = default;

    // Selection (only in a selectable grid): a click on an item selects it alone (with Ctrl it
    // adds or removes it where several may be selected); a click on the background clears the
    // selection where an empty one is allowed.
    virtual QList<IndexPath> shouldSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths)
    {
        return indexPaths;
    }
    virtual void didSelectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths) {}
    virtual void didDeselectItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths) {}

    // Dragging items out: a press on an item and a move beyond the desktop's drag distance asks
    // whether the items (the selection when the pressed item is selected, else the pressed item)
    // may be dragged; items without pasteboard data are left out, and a drag without any is not
    // begun. The drag shows the pressed item's picture.
    virtual bool canDragItems(CollectionView& collectionView, const QList<IndexPath>& indexPaths) { return false; }
    virtual QMimeData* pasteboardWriterForItem(CollectionView& collectionView, const IndexPath& indexPath)
    {
        return nullptr;
    }
    // The point is in screen coordinates.
    virtual void draggingSessionWillBegin(CollectionView& collectionView, const QPointF& screenPoint,
                                          const QList<IndexPath>& indexPaths)
    {
    }
    virtual void draggingSessionEnded(CollectionView& collectionView, const QPointF& screenPoint, Qt::DropAction operation) {}

    // Dropping: on every move over the grid the layout proposes a target (dropTargetForPoint());
    // the delegate may change it and answers the action it would take there (IgnoreAction: no
    // drop here). The grid marks the target: a bar before an item, a frame around it.
    virtual Qt::DropAction validateDrop(CollectionView& collectionView, const CollectionViewDropInfo& info,
                                        CollectionViewDropTarget& proposedTarget)
    {
        return Qt::IgnoreAction;
    }
    // Only for a target the last validation took; true when the drop was taken.
    virtual bool acceptDrop(CollectionView& collectionView, const CollectionViewDropInfo& info,
                            const CollectionViewDropTarget& target)
    {
        return false;
    }
};

// The sizes a flow layout may take from its grid's delegate, per section or item; nothing keeps
// the layout's own value.
class CollectionViewDelegateFlowLayout : public CollectionViewDelegate {
public:
    virtual std::optional<QSizeF> sizeForItem(CollectionView& collectionView, const IndexPath& indexPath) { return {}; }
    virtual std::optional<QMarginsF> insetForSection(CollectionView& collectionView, int section) { return {}; }
    virtual std::optional<qreal> minimumLineSpacingForSection(CollectionView& collectionView, int section) { return {}; }
    virtual std::optional<qreal> minimumInteritemSpacingForSection(CollectionView& collectionView, int section)
    {
        return {};
    }
    virtual std::optional<QSizeF> referenceSizeForHeader(CollectionView& collectionView, int section) { return {}; }
    virtual std::optional<QSizeF> referenceSizeForFooter(CollectionView& collectionView, int section) { return {}; }
};

// The program's one grid of tiles: channels, the home page's strip, discovery, recents, saved
// media, the icon picker and the onboarding sites. A scroll area whose document is laid out by
// a CollectionViewLayout; items and headers are widgets from the data source, made by
// identifier (reusePool().registerItem()) and reused: only the elements in or near the visible
// area (within half a visible extent beyond it) have a view, so a grid of thousands scrolls at
// the cost of the few that come into view.
//
// Content insets (scrolling().setContentInsets()) add room around the document that scrolls
// with it. The grid's size hint is its document with the insets, so that a page can fit itself
// to it.
//
// Updates: reloadData() counts anew and replaces every view; a batch update
// (performBatchUpdates(), or one insert, delete, move or reload on its own) keeps the views of
// the elements that stay, moves the selection along, and lays out once at its end. The data
// source must already answer the new counts when the batch ends; counts that do not add up to
// the changes are taken as a reload (with a system-log line).
//
// Layout is lazy: changes mark the grid and it lays out when the event loop gets to it, when it
// is shown, or at once on layoutIfNeeded().
//
// Keys: arrows move the current item and Return activates it (CollectionViewKeyboard). Page keys
// scroll; subclasses may take keys over. Main thread only.
//
// The grid places views and follows the pointer; it hands the making and keeping of views to a
// CollectionViewReusePool, the offset, the insets and scrolling to a CollectionViewScrolling,
// the bookkeeping of a batch to a CollectionViewBatchUpdate, what is selected and current to a
// CollectionViewSelection, the keys and the current item's ring to a CollectionViewKeyboard, and
// dragging and dropping to a CollectionViewDragAndDrop.
class CollectionView : public QAbstractScrollArea,
                       private CollectionViewDragAndDropGrid,
                       private CollectionViewLayoutGrid,
                       private CollectionViewScrollingGrid,
                       private CollectionViewKeyboardGrid {
    Q_OBJECT
public:
    using ItemFactory = CollectionViewReusePool::ItemFactory;
    using ScrollPosition = CollectionViewScrolling::ScrollPosition;

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    // Held weakly.
    void setDataSource(WeakReference<CollectionViewDataSource> dataSource);
    void setDelegate(WeakReference<CollectionViewDelegate> delegate);
    CollectionViewDelegate* delegate() const { return m_delegate.get(); }

    // Takes the layout; the previous one is deleted. A grid without a layout shows nothing.
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);
    CollectionViewLayout* collectionViewLayout() const override { return m_layout.get(); }

    // Where views are registered by identifier and where data sources make them.
    CollectionViewReusePool& reusePool() { return m_reusePool; }

    // The counts of the last reload or batch update.
    int numberOfSections() const override { return int(m_itemCounts.size()); }
    int numberOfItemsInSection(int section) const override;

    void reloadData();
    void insertItems(const QList<IndexPath>& indexPaths);
    void deleteItems(const QList<IndexPath>& indexPaths);
    void moveItem(const IndexPath& from, const IndexPath& to);
    void reloadItems(const QList<IndexPath>& indexPaths);
    // Collects the changes `updates` makes (deletes and reloads name the old index paths,
    // inserts the new ones, moves both) and applies them together; `completion` runs once the
    // grid shows the result, with true, or false when the batch fell back to a reload.
    void performBatchUpdates(const std::function<void()>& updates, const std::function<void(bool)>& completion = {});

    // Prepares the layout when it was invalidated and places the views of the elements in and
    // near view, now.
    void layoutIfNeeded() override;

    // The size of the document, once laid out.
    QSizeF contentSize() const override;
    // The viewport's size less the content insets: what a flow layout fills.
    QSizeF layoutAreaSize() const override;
    // The offset, the content insets, and scrolling items into view.
    CollectionViewScrolling& scrolling() override { return m_scrolling; }

    // Views: only elements that have one (in or near view).
    CollectionViewItem* itemAtIndexPath(const IndexPath& indexPath) const override;
    std::optional<IndexPath> indexPathForItem(const CollectionViewItem* item) const;
    CollectionReusableView* supplementaryView(SupplementaryElementKind kind, int section) const;
    QList<CollectionViewItem*> visibleItems() const;
    // The items whose frames meet the visible rect, in index-path order.
    QList<IndexPath> indexPathsForVisibleItems() const override;
    // The item under a point of the viewport.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& viewportPoint) const;

    // What is selected and how clicks select. Change what is selected through the functions
    // below, which also mark the views.
    CollectionViewSelection& selection() override { return m_selection; }
    // Not selectable by default; a grid made unselectable deselects all.
    void setSelectable(bool selectable);
    // Sorted.
    QList<IndexPath> selectionIndexPaths() const;
    // Programmatic: the delegate is not told.
    void selectItems(const QList<IndexPath>& indexPaths);
    void deselectItems(const QList<IndexPath>& indexPaths);
    void deselectAll();

    // The item under the pointer.
    std::optional<IndexPath> hoveredIndexPath() const { return m_hovered; }

    // The item the keys act on, and its ring.
    CollectionViewKeyboard& keyboard() { return m_keyboard; }

    // The drag this grid began and the drop it is offered.
    const CollectionViewDragAndDrop& dragAndDrop() const { return m_dragAndDrop; }

    QSize sizeHint() const override;

signals:
    // After every layout pass that changed the document's size.
    void contentSizeChanged(const QSizeF& size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Dragging and dropping, as CollectionViewDragAndDrop asks (the widget also for the keys).
    QWidget& gridWidget() override { return *this; }
    bool hasDelegate() const override { return delegate(); }
    QList<IndexPath> itemsToDrag(const IndexPath& pressed) override;
    QMimeData* pasteboardWriter(const IndexPath& indexPath) override;
    QWidget* itemView(const IndexPath& indexPath) override;
    void dragWillBegin(const QPoint& screenPoint, const QList<IndexPath>& items) override;
    void dragEnded(const QPoint& screenPoint, Qt::DropAction result) override;
    std::optional<CollectionViewDropTarget> proposedDropTarget(const QPointF& point) override;
    std::optional<QRect> itemFrame(const IndexPath& indexPath) override;
    Qt::DropAction validateDrop(const CollectionViewDropInfo& info, CollectionViewDropTarget& target) override;
    bool acceptDrop(const CollectionViewDropInfo& info, const CollectionViewDropTarget& target) override;

    // What the layout reads of the grid beyond its public counts, as CollectionViewLayout asks.
    void layoutDidInvalidate() override { setNeedsLayout(true); }
    std::optional<QSizeF> delegateItemSize(const IndexPath& indexPath) override;
    std::optional<QMarginsF> delegateSectionInset(int section) override;
    std::optional<qreal> delegateLineSpacing(int section) override;
    std::optional<qreal> delegateInteritemSpacing(int section) override;
    std::optional<QSizeF> delegateHeaderSize(int section) override;
    std::optional<QSizeF> delegateFooterSize(int section) override;

    // Scrolling, as CollectionViewScrolling asks beyond contentSize().
    QAbstractScrollArea& scrollArea() override { return *this; }
    void contentInsetsDidChange() override;
    std::optional<QRectF> laidOutFrameOfItems(const QList<IndexPath>& indexPaths) override;

    // Following the keys, as CollectionViewKeyboard asks beyond the public functions above.
    const QList<int>& itemCounts() const override { return m_itemCounts; }
    void clickItem(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers) override;

    void setNeedsLayout(bool invalidate);
    void countItems();
    void placeViews(bool relayout);
    void recycle(CollectionViewItem* item);
    void recycle(CollectionReusableView* view);
    void showItem(CollectionViewItem* item, const IndexPath& indexPath, const QRectF& frame);
    void updateHover(bool afterDrag = false);
    void setHovered(std::optional<IndexPath> indexPath, bool afterDrag);
    void pointerBackAfterDrag();
    void clickBackground();
    void changeSelection(const QList<IndexPath>& select, const QList<IndexPath>& deselect, bool tellDelegate);

    WeakReference<CollectionViewDataSource> m_dataSource;
    WeakReference<CollectionViewDelegate> m_delegate;
    std::unique_ptr<CollectionViewLayout> m_layout;
    CollectionViewReusePool m_reusePool;

    QList<int> m_itemCounts;
    QHash<IndexPath, QPointer<CollectionViewItem>> m_visibleItems;
    QHash<std::pair<int, int>, QPointer<CollectionReusableView>> m_visibleSupplementaryViews; // (kind, section)
    CollectionViewSelection m_selection;
    std::optional<IndexPath> m_hovered;
    // On the screen, while over the viewport: mapped into the viewport when used, so that it
    // stays true when the grid moves in its window (a page laid out anew, a panel sliding in).
    std::optional<QPoint> m_pointer;

    CollectionViewScrolling m_scrolling;
    QSizeF m_contentSize;
    bool m_needsPrepare = true;
    bool m_needsPlacement = true;
    bool m_repositionAll = false; // every view's place is stale (a scroll while hidden, new insets)
    bool m_layoutRequested = false;
    int m_layoutDepth = 0;
    QRectF m_preparedBounds;

    std::unique_ptr<CollectionViewBatchUpdate> m_batch;
    CollectionViewDragAndDrop m_dragAndDrop;
    CollectionViewKeyboard m_keyboard;
};

} // namespace lumivast::platform
