#pragma once

// CollectionView shows a grid's elements in and near view where its layout places them, and
// follows the pointer and the keys over them; the views it is made of, its data source and its
// delegate are declared first.

#include "LumivastStreamingAppKit/platform/grid/CollectionViewDragAndDrop.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewReusePool.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewSelection.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QMimeData;

namespace lumivast::platform {

class OutlineOverlay;

class CollectionView;
class CollectionViewBatchUpdate;

// What a screen reader reads of grids (CollectionViewAccessibility.h), asked before Qt's own
// interfaces; installed once, by the first grid made.
void installCollectionViewAccessibility();

// Where the items of a grid come from. The grid asks for counts at reloadData() and at each
// batch update, and for a view only when its element comes into or near the visible area: a
// data source answers itemForIndexPath() with CollectionView::makeItem() and fills the item.
class CollectionViewDataSource : public WeaklyReferenced<CollectionViewDataSource> {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(const CollectionView& collectionView) const { return 1; }
    virtual int numberOfItemsInSection(const CollectionView& collectionView, int section) const = 0;
    // A view made by collectionView.makeItem(identifier, indexPath), filled for the element.
    virtual CollectionViewItem* itemForIndexPath(CollectionView& collectionView, const IndexPath& indexPath) = 0;
    // A header or footer made by collectionView.makeSupplementaryView(); none: no view there.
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
// identifier (registerItem()) and reused: only the elements in or near the visible area
// (within half a visible extent beyond it) have a view, so a grid of thousands scrolls at the
// cost of the few that come into view.
//
// Content insets add room around the document that scrolls with it: at rest the first line sits
// below the top inset, and the end can be scrolled clear of a bar laid over the bottom. The
// grid's size hint is its document with the insets, so that a page can fit itself to it.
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
// Keys: while the grid has the keyboard one item is current, the selected one or else the first
// in view when the grid gets it. Left and Right move it to the item before or after (across
// sections), Up and Down to the nearest item of the line above or below; the grid scrolls to
// show it. Return, Enter and Space activate it (CollectionViewItem::activateFromKeyboard()); other
// keys go to it first (CollectionViewItem::keyPressedWhileCurrent()), and the context-menu key (or
// Shift+F10) gives it a context-menu event at its middle, which opens its menu if it has one.
// While the user works by keys (FocusRing) a ring in the palette's highlight colour marks the
// current item. Page keys scroll; subclasses may take keys over. Main thread only.
//
// The grid places views and follows the pointer and the keys; it hands the making and keeping
// of views to a CollectionViewReusePool, the bookkeeping of a batch to a
// CollectionViewBatchUpdate, what is selected and current to a CollectionViewSelection, and
// dragging and dropping to a CollectionViewDragAndDrop.
class CollectionView : public QAbstractScrollArea, private CollectionViewDragAndDropGrid, private CollectionViewLayoutGrid {
    Q_OBJECT
public:
    using ItemFactory = CollectionViewReusePool::ItemFactory;
    using SupplementaryViewFactory = CollectionViewReusePool::SupplementaryViewFactory;

    enum class ScrollPosition {
        // The least scroll that shows the items whole.
        nearest,
        top,
        centeredVertically,
        bottom,
        left,
        centeredHorizontally,
        right,
    };

    explicit CollectionView(QWidget* parent = nullptr);
    ~CollectionView() override;

    // Held weakly.
    void setDataSource(WeakReference<CollectionViewDataSource> dataSource);
    void setDelegate(WeakReference<CollectionViewDelegate> delegate);
    CollectionViewDelegate* delegate() const { return m_delegate.get(); }

    // Takes the layout; the previous one is deleted. A grid without a layout shows nothing.
    void setCollectionViewLayout(std::unique_ptr<CollectionViewLayout> layout);
    CollectionViewLayout* collectionViewLayout() const { return m_layout.get(); }

    void registerItem(const QString& identifier, ItemFactory factory);
    void registerSupplementaryView(SupplementaryElementKind kind, const QString& identifier, SupplementaryViewFactory factory);
    // For data sources: a view waiting for reuse (prepareForReuse() already run) or a new one.
    // An identifier that was never registered is a programming error: the process stops.
    CollectionViewItem* makeItem(const QString& identifier, const IndexPath& indexPath);
    CollectionReusableView* makeSupplementaryView(SupplementaryElementKind kind, const QString& identifier,
                                                  const IndexPath& indexPath);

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
    void layoutIfNeeded();

    // The size of the document, once laid out.
    QSizeF contentSize() const;
    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF& insets);
    // The viewport's size less the content insets: what a flow layout fills.
    QSizeF layoutAreaSize() const override;
    // The document point at the viewport's top left (less than 0 in an inset).
    QPointF contentOffset() const;
    // Clamped to what the scroll bars allow; an animated scroll takes 0.2 s. The completion runs
    // once the grid stands there: at once without animation, else at the animation's end; an
    // animation that a later scroll replaces never runs its completion.
    void setContentOffset(const QPointF& offset, bool animated = false, std::function<void()> completion = {});
    // The part of the document the viewport shows.
    QRectF visibleRect() const;
    // Scrolls so that the items' united frame stands at the position, inside the content
    // insets; nothing for items the layout does not place (the completion then runs at once).
    // The completion runs as setContentOffset()'s.
    void scrollToItems(const QList<IndexPath>& indexPaths, ScrollPosition position, bool animated = false,
                       std::function<void()> completion = {});

    // Views: only elements that have one (in or near view).
    CollectionViewItem* itemAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForItem(const CollectionViewItem* item) const;
    CollectionReusableView* supplementaryView(SupplementaryElementKind kind, int section) const;
    QList<CollectionViewItem*> visibleItems() const;
    // The items whose frames meet the visible rect, in index-path order.
    QList<IndexPath> indexPathsForVisibleItems() const;
    // The item under a point of the viewport.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& viewportPoint) const;

    // Selection; not selectable by default.
    bool isSelectable() const { return m_selection.isSelectable(); }
    void setSelectable(bool selectable);
    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool allows) { m_selection.setAllowsMultipleSelection(allows); }
    bool allowsEmptySelection() const { return m_selection.allowsEmptySelection(); }
    void setAllowsEmptySelection(bool allows) { m_selection.setAllowsEmptySelection(allows); }
    // Sorted.
    QList<IndexPath> selectionIndexPaths() const;
    // Programmatic: the delegate is not told.
    void selectItems(const QList<IndexPath>& indexPaths);
    void deselectItems(const QList<IndexPath>& indexPaths);
    void deselectAll();

    // The item under the pointer.
    std::optional<IndexPath> hoveredIndexPath() const { return m_hovered; }

    // The item the keys act on; none before the grid first had the keyboard or once it is empty.
    std::optional<IndexPath> currentIndexPath() const { return m_selection.current(); }
    // Scrolls to the item; none, or one beyond the counts, clears it.
    void setCurrentIndexPath(std::optional<IndexPath> indexPath);
    // Makes the item current and does what Return on it does (a screen reader's press).
    void activateItem(const IndexPath& indexPath);
    // Where the current item's ring is drawn in the viewport; none while it is hidden.
    std::optional<QRect> currentItemRing() const;

    // The items of the drag this grid began and that still runs; empty otherwise.
    const QList<IndexPath>& draggingIndexPaths() const { return m_dragAndDrop.draggingIndexPaths(); }
    // Where the last validated drop would land (the grid marks it); none while no drop is offered.
    std::optional<CollectionViewDropTarget> dropTarget() const { return m_dragAndDrop.dropTarget(); }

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
    bool isValidIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> firstItemInView();
    std::optional<IndexPath> itemForArrow(int key);
    void activateCurrentItem();
    bool showCurrentItemsContextMenu(Qt::KeyboardModifiers modifiers);
    void updateCurrentItemRing();
    void announceCurrentItem();

    // Dragging and dropping, as CollectionViewDragAndDrop asks.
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

    void setNeedsLayout(bool invalidate);
    QSize viewportSize() const;
    void countItems();
    void placeViews(bool relayout);
    void updateScrollBars();
    void recycle(CollectionViewItem* item);
    void recycle(CollectionReusableView* view);
    void showItem(CollectionViewItem* item, const IndexPath& indexPath, const QRectF& frame);
    QRectF prefetchRect() const;
    QPoint viewportPointFor(const QPointF& documentPoint) const;
    void updateHover(bool afterDrag = false);
    void setHovered(std::optional<IndexPath> indexPath, bool afterDrag);
    void pointerBackAfterDrag();
    void clickItem(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers);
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

    QMarginsF m_contentInsets;
    QSizeF m_contentSize;
    bool m_needsPrepare = true;
    bool m_needsPlacement = true;
    bool m_repositionAll = false; // every view's place is stale (a scroll while hidden, new insets)
    bool m_layoutRequested = false;
    int m_layoutDepth = 0;
    QRectF m_preparedBounds;

    std::unique_ptr<CollectionViewBatchUpdate> m_batch;
    CollectionViewDragAndDrop m_dragAndDrop;
    OutlineOverlay* m_currentItemRing = nullptr;
    // While the current item is given a context-menu event by the keys: asked, then cameBack
    // when it reached the grid unanswered.
    enum class ItemsContextMenu { none, asked, cameBack };
    ItemsContextMenu m_itemsContextMenu = ItemsContextMenu::none;
    // The item a screen reader was last told has the focus; none while the grid has not.
    std::optional<IndexPath> m_announcedItem;
};

} // namespace lumivast::platform
