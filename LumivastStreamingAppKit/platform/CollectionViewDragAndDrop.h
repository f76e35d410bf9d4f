#pragma once

#include "LumivastStreamingAppKit/platform/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QPoint>

#include <functional>
#include <optional>

class QDrag;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;

namespace lumivast::platform {

class CollectionView;
struct CollectionViewDropInfo;

// Drags a grid's items out and takes drops on it, as the grid's delegate allows: tells a click
// from the beginning of a drag, carries the items' data, and marks where a drop would land.
// Belongs to one grid and lives as long as it. Main thread only.
class CollectionViewDragAndDrop {
public:
    explicit CollectionViewDragAndDrop(CollectionView& grid);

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
    class DropIndicator;

    void beginDrag(const IndexPath& pressed, const QPoint& pressInItem);
    bool updateDrop(QDropEvent* event);
    void clearDrop();
    CollectionViewDropInfo dropInfo(const QDropEvent* event) const;

    CollectionView& m_grid;

    // A press on an item that may become a click or a drag.
    std::optional<IndexPath> m_pressedIndexPath;
    QPoint m_pressPoint; // in the pressed item
    QPoint m_pressGlobal;
    bool m_dragBegun = false;
    QList<IndexPath> m_draggingIndexPaths;

    std::optional<CollectionViewDropTarget> m_dropTarget;
    Qt::DropAction m_dropAction = Qt::IgnoreAction;
    DropIndicator* m_dropIndicator;
};

// How a grid carries out a drag it begins: by default QDrag::exec(), which returns after the
// drop. The offscreen platform ends every drag at once; tests put a runner in its place that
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
