/*
 * Tells a click from a drag on a grid's items and handles both ends of drag and drop, with the
 * delegate deciding what may leave and what may land. On the way out, press() records the item and
 * moveWithButton() queues beginDrag(), which blocks until the drag ends. On the way in,
 * dragEnter(), dragMove() and drop() go through updateDrop(), which stores the target and action
 * and places the mark; clearDrop() undoes that. The two ends meet in m_draggingIndexPaths, filled
 * while the grid's own drag runs, so that a drop knows where it came from.
 */
#include "LumivastStreamingAppKit/platform/CollectionViewDragAndDrop.h"

#include "LumivastStreamingAppKit/platform/CollectionView.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

namespace lumivast::platform {

namespace {

// Built on first use, so even a ScopedDragRunner made during static initialisation finds the
// default to save.
DragRunner& currentDragRunner()
{
    static DragRunner runner = [](QDrag& drag, Qt::DropActions actions) { return drag.exec(actions); };
    return runner;
}

} // namespace

ScopedDragRunner::ScopedDragRunner(DragRunner runner) : m_previous(std::exchange(currentDragRunner(), std::move(runner))) {}

ScopedDragRunner::~ScopedDragRunner()
{
    // Scopes must end in the reverse order of their creation, since each puts back the runner it
    // found.
    currentDragRunner() = std::move(m_previous);
}

// A bar in the gap before the target item, or a frame around it.
class CollectionViewDragAndDrop::DropIndicator : public QWidget {
public:
    explicit DropIndicator(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    void mark(const QRect& rect, bool frame)
    {
        m_frame = frame;
        setGeometry(rect);
        raise();
        show();
        // A bar turned frame at the same geometry would not repaint by itself.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The palette's bright text (white in the program's palettes) reads over any tile.
        QColor color = palette().color(QPalette::BrightText);
        color.setAlphaF(0.8f);
        if (m_frame) {
            painter.setPen(QPen(color, 2));
            painter.setBrush(Qt::NoBrush);
            // The 2 pixel pen is centred on the outline; the inset of 1 keeps its outer half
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

CollectionViewDragAndDrop::CollectionViewDragAndDrop(CollectionView& grid)
    : m_grid(grid), m_dropIndicator(new DropIndicator(grid.viewport()))
{
}

// ---- dragging out ------------------------------------------------------------------------------

void CollectionViewDragAndDrop::press(std::optional<IndexPath> indexPath, const QPoint& pointInItem, const QPoint& globalPoint)
{
    m_pressedIndexPath = indexPath;
    m_pressPoint = pointInItem;
    m_pressGlobal = globalPoint;
    // release() leaves this flag set, so a new press must clear it, or its click would be
    // swallowed.
    m_dragBegun = false;
}

void CollectionViewDragAndDrop::moveWithButton(const QPoint& globalPoint)
{
    // The distance is the sum of both axes: with a drag distance of 10, a move of 6 across and 4
    // down begins the drag, 6 and 3 does not.
    if (!m_pressedIndexPath || m_dragBegun
        || (globalPoint - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    // Set before the call is queued, so that further moves do not queue a second drag.
    m_dragBegun = true;
    // Copied, because the press may be cleared or replaced before the queued call runs, and
    // beginDrag() compares the two. With the grid as context, Qt drops the call if the grid is
    // destroyed first.
    const IndexPath pressed = *m_pressedIndexPath;
    // The drag runs its own event loop: the handling of the event that began it ends first.
    QMetaObject::invokeMethod(&m_grid, [this, pressed, point = m_pressPoint] { beginDrag(pressed, point); },
                              Qt::QueuedConnection);
}

std::optional<IndexPath> CollectionViewDragAndDrop::release()
{
    const std::optional<IndexPath> pressed = std::exchange(m_pressedIndexPath, std::nullopt);
    // Past the drag distance the press is no click, even if the delegate then refuses the drag.
    return m_dragBegun ? std::nullopt : pressed;
}

void CollectionViewDragAndDrop::beginDrag(const IndexPath& pressed, const QPoint& pressInItem)
{
    // Released before the drag could begin.
    if (m_pressedIndexPath != pressed)
        return;
    CollectionViewDelegate* delegate = m_grid.delegate();
    CollectionViewItem* pressedItem = m_grid.itemAtIndexPath(pressed);
    if (!delegate || !pressedItem)
        return;
    // With A and B selected, pressing B asks to drag both, while pressing C asks for C alone.
    const QList<IndexPath> asked = m_grid.m_selection.contains(pressed) ? m_grid.selectionIndexPaths()
                                                                         : QList<IndexPath>{pressed};
    if (!delegate->canDragItems(m_grid, asked))
        return;
    // Holds just the items that gave data; an item without a writer stays behind and is not
    // reported to the delegate.
    QList<IndexPath> carried;
    QMimeData* data = nullptr;
    QStringList texts;
    for (const IndexPath& path : asked) {
        QMimeData* writer = delegate->pasteboardWriterForItem(m_grid, path);
        if (!writer)
            continue;
        carried.append(path);
        if (writer->hasText())
            texts.append(writer->text());
        if (!data) {
            data = writer;
        } else {
            // The first writer becomes the drag's data; a later one has served once its text is
            // copied, and this function owns it.
            delete writer;
        }
    }
    if (!data)
        return;
    // Several items carry their texts one a line.
    if (texts.size() > 1)
        data->setText(texts.join(u'\n'));

    auto* drag = new QDrag(&m_grid);
    drag->setMimeData(data);
    drag->setPixmap(pressedItem->grab());
    drag->setHotSpot(pressInItem);

    const QPointer<CollectionView> self(&m_grid);
    // Set before the drag loop runs, since dropInfo() reads it when the drag comes back over this
    // grid.
    m_draggingIndexPaths = carried;
    delegate->draggingSessionWillBegin(m_grid, QCursor::pos(), carried);
    // A copy, so that replacing the shared runner during the drag cannot destroy the function
    // being run.
    const DragRunner runner = currentDragRunner();
    const Qt::DropAction result = runner(*drag, Qt::MoveAction | Qt::CopyAction);
    // A grid closed during the drag took the drag, its child, with it.
    if (!self)
        return;
    drag->deleteLater();
    // The drag state goes before the delegate is told, so that its handler finds the grid at rest.
    m_draggingIndexPaths.clear();
    clearDrop();
    m_pressedIndexPath.reset();
    // Asked for again, since the delegate may have been replaced while the drag loop ran.
    if (CollectionViewDelegate* ended = m_grid.delegate())
        ended->draggingSessionEnded(m_grid, QCursor::pos(), result);
    if (!self)
        return;
    m_grid.pointerBackAfterDrag();
}

// ---- dropping ----------------------------------------------------------------------------------

CollectionViewDropInfo CollectionViewDragAndDrop::dropInfo(const QDropEvent* event) const
{
    CollectionViewDropInfo info;
    info.mimeData = event->mimeData();
    info.location = event->position();
    info.windowLocation = m_grid.viewport()->mapTo(m_grid.window(), event->position());
    info.isFromThisGrid = !m_draggingIndexPaths.isEmpty();
    return info;
}

bool CollectionViewDragAndDrop::updateDrop(QDropEvent* event)
{
    CollectionViewDelegate* delegate = m_grid.delegate();
    CollectionViewLayout* layout = m_grid.collectionViewLayout();
    if (!delegate || !layout) {
        clearDrop();
        return false;
    }
    // The layout must be current before it is asked what lies under the pointer.
    m_grid.layoutIfNeeded();
    // The event is in viewport coordinates, the layout in content coordinates: y 30 in a grid
    // scrolled down by 200 asks for y 230.
    std::optional<CollectionViewDropTarget> target = layout->dropTargetForPoint(event->position() + m_grid.contentOffset());
    if (!target) {
        clearDrop();
        return false;
    }
    const Qt::DropAction action = delegate->validateDrop(m_grid, dropInfo(event), *target);
    if (action == Qt::IgnoreAction) {
        clearDrop();
        return false;
    }
    m_dropTarget = target;
    m_dropAction = action;

    // The mark: a frame around the target item, or a bar in the gap before it (after the last
    // item of its section for a drop at the end).
    const bool onItem = target->operation == CollectionViewDropOperation::on;
    std::optional<CollectionViewLayoutAttributes> attributes = layout->layoutAttributesForItem(target->indexPath);
    bool afterItem = false;
    // In a section of 5 items a drop at the end targets item 5, which has no attributes, so the
    // bar goes by the right edge of item 4.
    if (!attributes && !onItem && target->indexPath.item > 0) {
        attributes = layout->layoutAttributesForItem({target->indexPath.section, target->indexPath.item - 1});
        afterItem = true;
    }
    // With nothing to mark, as in an empty section, the drop is still valid; just the mark is
    // missing.
    if (!attributes) {
        m_dropIndicator->hide();
        return true;
    }
    const QRect frame(m_grid.viewportPointFor(attributes->frame.topLeft()), attributes->frame.size().toSize());
    if (onItem) {
        m_dropIndicator->mark(frame, true);
    } else {
        // QRect::right() is left + width - 1: a frame at 100, 50 wide, gives 149, and the 1 added
        // reaches the true edge at 150.
        const int x = afterItem ? frame.right() + 1 : frame.left();
        // The bar is centred on x and 8 shorter than the item at each end, but at least 8 high: 44
        // for a height of 60, 8 for a height of 20.
        m_dropIndicator->mark(QRect(x - 2, frame.top() + 8, 4, std::max(8, frame.height() - 16)), false);
    }
    return true;
}

void CollectionViewDragAndDrop::clearDrop()
{
    m_dropTarget.reset();
    m_dropAction = Qt::IgnoreAction;
    m_dropIndicator->hide();
}

void CollectionViewDragAndDrop::raiseDropMark()
{
    if (m_dropTarget)
        m_dropIndicator->raise();
}

void CollectionViewDragAndDrop::dragEnter(QDragEnterEvent* event)
{
    if (!m_grid.delegate()) {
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
    // Validated again at the drop point, since the grid or the pointer may have moved after the
    // last move event.
    if (!updateDrop(event)) {
        event->ignore();
        return;
    }
    // Target and action are copied because clearDrop() resets both; the mark is gone before the
    // delegate changes the grid.
    const CollectionViewDropTarget target = *m_dropTarget;
    const Qt::DropAction action = m_dropAction;
    const CollectionViewDropInfo info = dropInfo(event);
    clearDrop();
    CollectionViewDelegate* delegate = m_grid.delegate();
    if (delegate && delegate->acceptDrop(m_grid, info, target)) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace lumivast::platform
