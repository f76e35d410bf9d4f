#include "LumivastStreamingAppKit/platform/grid/CollectionViewDragAndDrop.h"

#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/InWindowDrag.h"
#include "LumivastStreamingAppKit/platform/windowing/OutlineOverlay.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QWidget>

namespace lumivast::platform {

namespace {

DragRunner& currentDragRunner()
{
    // A grid's drags stay inside its window; on Wayland itself the compositor's drag would take
    // the pointer from that window (see runInWindowDrag()).
    static DragRunner runner = [](QDrag& drag, Qt::DropActions actions) {
        return isNativeWayland() ? runInWindowDrag(drag, actions) : drag.exec(actions);
    };
    return runner;
}

} // namespace

ScopedDragRunner::ScopedDragRunner(DragRunner runner) : m_previous(std::exchange(currentDragRunner(), std::move(runner))) {}

ScopedDragRunner::~ScopedDragRunner()
{
    currentDragRunner() = std::move(m_previous);
}

CollectionViewDragAndDrop::CollectionViewDragAndDrop(CollectionViewDragAndDropGrid& grid, QWidget& viewport)
    : m_grid(grid), m_viewport(viewport), m_dropMark(new OutlineOverlay(&viewport, {}))
{
}

// A frame around the target item, or a bar in the gap before it.
void CollectionViewDragAndDrop::markDrop(const QRect& rect, bool frame)
{
    m_dropMark->setLook(frame ? OutlineOverlay::Look{.width = 2, .radius = 6, .inset = 1} : OutlineOverlay::Look{.width = 0, .radius = 1.5, .inset = 0});
    // The palette's bright text (white in the program's palettes) reads over any tile.
    QColor color = m_viewport.palette().color(QPalette::BrightText);
    color.setAlphaF(0.8f);
    m_dropMark->place(rect, color);
}

// ---- dragging out ------------------------------------------------------------------------------

void CollectionViewDragAndDrop::press(std::optional<IndexPath> indexPath, const QPoint& pointInItem, const QPoint& globalPoint)
{
    m_pressedIndexPath = indexPath;
    m_pressPoint = pointInItem;
    m_pressGlobal = globalPoint;
    m_dragBegun = false;
}

void CollectionViewDragAndDrop::moveWithButton(const QPoint& globalPoint)
{
    if (!m_pressedIndexPath || m_dragBegun
        || (globalPoint - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragBegun = true;
    const IndexPath pressed = *m_pressedIndexPath;
    // The drag runs its own event loop: the handling of the event that began it ends first.
    QMetaObject::invokeMethod(&m_viewport, [this, pressed, point = m_pressPoint] { beginDrag(pressed, point); },
                              Qt::QueuedConnection);
}

std::optional<IndexPath> CollectionViewDragAndDrop::release()
{
    const std::optional<IndexPath> pressed = std::exchange(m_pressedIndexPath, std::nullopt);
    return m_dragBegun ? std::nullopt : pressed;
}

void CollectionViewDragAndDrop::beginDrag(const IndexPath& pressed, const QPoint& pressInItem)
{
    // Released before the drag could begin.
    if (m_pressedIndexPath != pressed)
        return;
    QWidget* pressedItem = m_grid.itemView(pressed);
    if (!pressedItem)
        return;
    const QList<IndexPath> asked = m_grid.itemsToDrag(pressed);
    if (asked.isEmpty())
        return;
    QList<IndexPath> carried;
    QMimeData* data = nullptr;
    QStringList texts;
    for (const IndexPath& path : asked) {
        QMimeData* writer = m_grid.pasteboardWriter(path);
        if (!writer)
            continue;
        carried.append(path);
        if (writer->hasText())
            texts.append(writer->text());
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

    QWidget& grid = m_grid.gridWidget();
    auto* drag = new QDrag(&grid);
    drag->setMimeData(data);
    drag->setPixmap(pressedItem->grab());
    drag->setHotSpot(pressInItem);

    const QPointer<QWidget> self(&grid);
    m_draggingIndexPaths = carried;
    m_grid.dragWillBegin(QCursor::pos(), carried);
    const DragRunner runner = currentDragRunner();
    const Qt::DropAction result = runner(*drag, Qt::MoveAction | Qt::CopyAction);
    // A grid closed during the drag took the drag, its child, with it.
    if (!self)
        return;
    drag->deleteLater();
    m_draggingIndexPaths.clear();
    clearDrop();
    m_pressedIndexPath.reset();
    m_grid.dragEnded(QCursor::pos(), result);
}

// ---- dropping ----------------------------------------------------------------------------------

CollectionViewDropInfo CollectionViewDragAndDrop::dropInfo(const QDropEvent* event) const
{
    CollectionViewDropInfo info;
    info.mimeData = event->mimeData();
    info.location = event->position();
    info.windowLocation = m_viewport.mapTo(m_viewport.window(), event->position());
    info.isFromThisGrid = !m_draggingIndexPaths.isEmpty();
    return info;
}

bool CollectionViewDragAndDrop::updateDrop(QDropEvent* event)
{
    std::optional<CollectionViewDropTarget> target = m_grid.proposedDropTarget(event->position());
    if (!target) {
        clearDrop();
        return false;
    }
    const Qt::DropAction action = m_grid.validateDrop(dropInfo(event), *target);
    if (action == Qt::IgnoreAction) {
        clearDrop();
        return false;
    }
    m_dropTarget = target;
    m_dropAction = action;

    // The mark: a frame around the target item, or a bar in the gap before it (after the last
    // item of its section for a drop at the end).
    const bool onItem = target->operation == CollectionViewDropOperation::on;
    std::optional<QRect> frame = m_grid.itemFrame(target->indexPath);
    bool afterItem = false;
    if (!frame && !onItem && target->indexPath.item > 0) {
        frame = m_grid.itemFrame({target->indexPath.section, target->indexPath.item - 1});
        afterItem = true;
    }
    if (!frame) {
        m_dropMark->hide();
        return true;
    }
    if (onItem) {
        markDrop(*frame, true);
    } else {
        const int x = afterItem ? frame->right() + 1 : frame->left();
        markDrop(QRect(x - 2, frame->top() + 8, 4, std::max(8, frame->height() - 16)), false);
    }
    return true;
}

void CollectionViewDragAndDrop::clearDrop()
{
    m_dropTarget.reset();
    m_dropAction = Qt::IgnoreAction;
    m_dropMark->hide();
}

void CollectionViewDragAndDrop::raiseDropMark()
{
    if (m_dropTarget)
        m_dropMark->raise();
}

void CollectionViewDragAndDrop::dragEnter(QDragEnterEvent* event)
{
    if (!m_grid.hasDelegate()) {
        event->ignore();
        return;
    }
    // Taken so that the moves come; each move says whether a drop may land where it is.
    if (updateDrop(event))
        event->setDropAction(m_dropAction);
    event->accept();
}

void CollectionViewDragAndDrop::dragMove(QDragMoveEvent* event)
{
    if (updateDrop(event)) {
        event->setDropAction(m_dropAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CollectionViewDragAndDrop::dragLeave()
{
    clearDrop();
}

void CollectionViewDragAndDrop::drop(QDropEvent* event)
{
    if (!updateDrop(event)) {
        event->ignore();
        return;
    }
    const CollectionViewDropTarget target = *m_dropTarget;
    const Qt::DropAction action = m_dropAction;
    const CollectionViewDropInfo info = dropInfo(event);
    clearDrop();
    if (m_grid.acceptDrop(info, target)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace lumivast::platform
