#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

#include <functional>
#include <optional>

class QDrag;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QWidget;

namespace lumivast::platform {

class OutlineOverlay;

// What a drop over a grid carries and where.
struct CollectionViewDropInfo {
    const QMimeData* mimeData = nullptr;
    // In the grid's viewport and in its window.
    QPointF location;
    QPointF windowLocation;
    // The drag began in this grid (draggingIndexPaths() are the items it carries).
    bool isFromThisGrid = false;
};

// What dragging and dropping asks of the grid it serves, which answers from its delegate, its
// layout and its selection. Points and frames are in the grid's viewport.
class CollectionViewDragAndDropGrid {
public:
    // The grid as a widget: the parent of the drags it begins.
    virtual QWidget& gridWidget() = 0;
    virtual bool hasDelegate() const = 0;
    // What a drag that begins on `pressed` carries: the selection when it holds the pressed item,
    // the pressed item otherwise; empty when the delegate allows no drag of them.
    virtual QList<IndexPath> itemsToDrag(const IndexPath& pressed) = 0;
    // The item's data for the drag, the caller's to keep; null: the item carries none.
    virtual QMimeData* pasteboardWriter(const IndexPath& indexPath) = 0;
    // The item's view while the grid shows it (the drag's picture); null otherwise.
    virtual QWidget* itemView(const IndexPath& indexPath) = 0;
    virtual void dragWillBegin(const QPoint& screenPoint, const QList<IndexPath>& items) = 0;
    // The drag the grid began has ended; the last call of the drag, which may close the grid.
    virtual void dragEnded(const QPoint& screenPoint, Qt::DropAction result) = 0;
    // Where the layout would put a drop at the point (laid out first); none without a delegate or
    // a layout, or where no drop lands.
    virtual std::optional<CollectionViewDropTarget> proposedDropTarget(const QPointF& point) = 0;
    // The item's frame as laid out; none: the layout has no such item.
    virtual std::optional<QRect> itemFrame(const IndexPath& indexPath) = 0;
    // The delegate's answers; it may move the target.
    virtual Qt::DropAction validateDrop(const CollectionViewDropInfo& info, CollectionViewDropTarget& target) = 0;
    virtual bool acceptDrop(const CollectionViewDropInfo& info, const CollectionViewDropTarget& target) = 0;

protected:
    ~CollectionViewDragAndDropGrid() = default;
};

// Drags a grid's items out and takes drops on it, as the grid's delegate allows: tells a click
// from the beginning of a drag, carries the items' data, and marks where a drop would land (in
// the grid's viewport, in the viewport's bright text colour). Belongs to one grid and lives as
// long as it. Main thread only.
class CollectionViewDragAndDrop {
public:
    CollectionViewDragAndDrop(CollectionViewDragAndDropGrid& grid, QWidget& viewport);

    // The left button went down on an item (none: on an item the grid does not show).
    void press(std::optional<IndexPath> indexPath, const QPoint& pointInItem, const QPoint& globalPoint);
    // A move with the left button down: once it has gone the desktop's drag distance, the drag
    // begins as soon as the event loop is free (the drag runs a loop of its own).
    void moveWithButton(const QPoint& globalPoint);
    // The left button came up: the pressed item, when the press stayed a click.
    std::optional<IndexPath> release();
    // The items changed under the press: it becomes neither a click nor a drag.
    void forgetPress() { m_pressedIndexPath.reset(); }

    const QList<IndexPath>& draggingIndexPaths() const { return m_draggingIndexPaths; }
    std::optional<CollectionViewDropTarget> dropTarget() const { return m_dropTarget; }
    // Keeps the mark above views the grid has just placed.
    void raiseDropMark();

    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave();
    void drop(QDropEvent* event);

private:
    void markDrop(const QRect& rect, bool frame);
    void beginDrag(const IndexPath& pressed, const QPoint& pressInItem);
    bool updateDrop(QDropEvent* event);
    void clearDrop();
    CollectionViewDropInfo dropInfo(const QDropEvent* event) const;

    CollectionViewDragAndDropGrid& m_grid;
    QWidget& m_viewport;

    // A press on an item that may become a click or a drag.
    std::optional<IndexPath> m_pressedIndexPath;
    QPoint m_pressPoint; // in the pressed item
    QPoint m_pressGlobal;
    bool m_dragBegun = false;
    QList<IndexPath> m_draggingIndexPaths;

    std::optional<CollectionViewDropTarget> m_dropTarget;
    Qt::DropAction m_dropAction = Qt::IgnoreAction;
    OutlineOverlay* m_dropMark;
};

// How a grid carries out a drag it begins: by default QDrag::exec(), which returns after the
// drop, and on Wayland itself runInWindowDrag(). The offscreen platform ends every drag at once; tests put a runner in its place that
// delivers the drag and drop events themselves.
using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supportedActions)>;

// Replaces the drag runner of every grid while it lives; the previous one comes back at its end.
class ScopedDragRunner {
public:
    explicit ScopedDragRunner(DragRunner runner);
    ~ScopedDragRunner();
    ScopedDragRunner(const ScopedDragRunner&) = delete;
    ScopedDragRunner& operator=(const ScopedDragRunner&) = delete;

private:
    DragRunner m_previous;
};

} // namespace lumivast::platform
