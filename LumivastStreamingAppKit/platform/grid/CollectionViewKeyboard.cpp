/*
 * Turns the key, focus and context-menu events of a grid into moves and actions on one current
 * item. That item is kept in the grid's selection, not here, so the handlers read it from there
 * and mostly check it against the grid's counts before they use it. An arrow key runs from
 * keyPress() through itemForArrow() to setCurrentIndexPath(), which scrolls, then places the ring,
 * then tells a screen reader. The order matters, as the ring's place depends on the scroll
 * position. The context-menu state is shared by showCurrentItemsContextMenu() and contextMenu(),
 * which can run inside one another.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewKeyboard.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewScrolling.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewSelection.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/windowing/OutlineOverlay.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace lumivast::platform {

namespace {

// The focus ring of a grid goes around its current item, a little outside the tile.
constexpr int kCurrentItemRingOutset = 3;
const OutlineOverlay::Look kCurrentItemRing{.width = 2.5, .radius = 8, .inset = 1.25};

} // namespace

CollectionViewKeyboard::CollectionViewKeyboard(CollectionViewKeyboardGrid& grid, QWidget& viewport)
    : m_grid(grid), m_currentItemRing(new OutlineOverlay(&viewport, kCurrentItemRing))
{
    m_currentItemRing->setObjectName(QStringLiteral("currentItemRing"));
}

CollectionViewKeyboard::~CollectionViewKeyboard()
{
    // The connection's context is the grid widget, not this object, so it would not end by itself
    // if this object went first, and its lambda uses this object. Without a connection made in
    // focusIn() the call does nothing.
    QObject::disconnect(m_followsFocusRing);
}

bool CollectionViewKeyboard::isValidIndexPath(const IndexPath& indexPath) const
{
    return isWithinCounts(indexPath, m_grid.itemCounts());
}

std::optional<IndexPath> CollectionViewKeyboard::currentIndexPath() const
{
    return m_grid.selection().current();
}

std::optional<IndexPath> CollectionViewKeyboard::firstItemInView()
{
    // The visible paths come from placed views, so the layout has to be up to date before they are
    // read.
    m_grid.layoutIfNeeded();
    for (const IndexPath& path : m_grid.indexPathsForVisibleItems()) {
        if (isValidIndexPath(path))
            return path;
    }
    // With no visible item to take, starts just before item 0 of section 0 and steps forward by
    // one, which asks for the grid's first item.
    return itemBeside(IndexPath{0, -1}, 1, m_grid.itemCounts());
}

void CollectionViewKeyboard::setCurrentIndexPath(std::optional<IndexPath> indexPath)
{
    CollectionViewSelection& selection = m_grid.selection();
    // A path beyond the counts becomes none here, so the current item is cleared rather than left
    // pointing at nothing.
    selection.setCurrent(indexPath && isValidIndexPath(*indexPath) ? indexPath : std::nullopt);
    if (const std::optional<IndexPath> current = selection.current())
        m_grid.scrolling().scrollToItems({*current}, CollectionViewScrolling::ScrollPosition::nearest);
    updateCurrentItemRing();
    announceCurrentItem();
}

// Sets the selection directly instead of calling setCurrentIndexPath(): activateCurrentItem() does
// the scrolling, and no focus announcement is made from here.
void CollectionViewKeyboard::activateItem(const IndexPath& indexPath)
{
    if (!isValidIndexPath(indexPath))
        return;
    m_grid.selection().setCurrent(indexPath);
    updateCurrentItemRing();
    activateCurrentItem();
}

void CollectionViewKeyboard::activateCurrentItem()
{
    if (!m_grid.selection().current())
        return;
    // A copy, because the item's activation below may change the selection before the path is used
    // again for the click.
    const IndexPath current = *m_grid.selection().current();
    m_grid.scrolling().scrollToItems({current}, CollectionViewScrolling::ScrollPosition::nearest);
    // The activation may close the page that holds the grid.
    const QPointer<QWidget> self(&m_grid.gridWidget());
    // The item has the first say. If it answers false, or has no view, the activation becomes a
    // plain click, provided the grid's widget still exists.
    if (CollectionViewItem* item = m_grid.itemAtIndexPath(current); item && item->activateFromKeyboard())
        return;
    if (self)
        m_grid.clickItem(current, Qt::NoModifier);
}

std::optional<IndexPath> CollectionViewKeyboard::itemForArrow(int key)
{
    const std::optional<IndexPath> current = m_grid.selection().current();
    // Without a usable current item an arrow does not move from anywhere: whichever arrow it is,
    // it lands on the first item in view.
    if (!current || !isValidIndexPath(*current))
        return firstItemInView();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // The two tests cancel out when the grid reads right to left. Right then gives true !=
        // true, a step of -1, and Left gives false != true, a step of 1.
        const bool forward = (key == Qt::Key_Right) != (m_grid.gridWidget().layoutDirection() == Qt::RightToLeft);
        return itemBeside(*current, forward ? 1 : -1, m_grid.itemCounts());
    }
    // Up and Down compare frames and use the content width, so they need a prepared layout. Left
    // and Right need only the counts.
    m_grid.layoutIfNeeded();
    CollectionViewLayout* layout = m_grid.collectionViewLayout();
    if (!layout)
        return std::nullopt;
    return itemInNextLine(*layout, *current, key == Qt::Key_Down, m_grid.contentSize().width(), m_grid.itemCounts());
}

bool CollectionViewKeyboard::keyPress(QKeyEvent* event)
{
    // Shift is left out of the mask on purpose of the F10 case below, which needs it; an arrow
    // pressed with Shift therefore moves like a plain one.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    std::optional<IndexPath> next;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Accepted before the target is known: an arrow that leads nowhere is still used up and
        // does not reach the scroll area.
        event->accept();
        next = itemForArrow(event->key());
        if (next)
            setCurrentIndexPath(next);
        else
            updateCurrentItemRing();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Answering true keeps the key from the scroll area, while ignoring the event lets Qt
        // offer it to the parent widget.
        if (!m_grid.selection().current()) {
            event->ignore();
            return true;
        }
        // Accepted before the activation, which may destroy the grid and this object; nothing
        // after it may touch a member.
        event->accept();
        activateCurrentItem();
        return true;
    case Qt::Key_Menu:
        // The desktop turns the key into a context-menu event of its own (contextMenu()).
        event->accept();
        return true;
    default:
        break;
    }
    const std::optional<IndexPath> current = m_grid.selection().current();
    if (current && isValidIndexPath(*current)) {
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
            showCurrentItemsContextMenu(event->modifiers());
            event->accept();
            return true;
        }
        // An item out of view may have no view to ask. Then, or when the item declines, the key
        // goes to the scroll area.
        if (CollectionViewItem* item = m_grid.itemAtIndexPath(*current); item && item->keyPressedWhileCurrent(*event)) {
            event->accept();
            return true;
        }
    }
    return false;
}

bool CollectionViewKeyboard::showCurrentItemsContextMenu(Qt::KeyboardModifiers modifiers)
{
    const std::optional<IndexPath> current = m_grid.selection().current();
    if (!current || !isValidIndexPath(*current))
        return false;
    // Scrolling comes first because only items in or near view have a view, and the event needs
    // one to be sent to.
    m_grid.scrolling().scrollToItems({*current}, CollectionViewScrolling::ScrollPosition::nearest);
    CollectionViewItem* item = m_grid.itemAtIndexPath(*current);
    if (!item)
        return false;
    const QPoint middle = item->rect().center();
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, middle, item->mapToGlobal(middle), modifiers);
    // An item without a menu passes the event on to its parents, the grid first, which takes it
    // back here: it goes no further up, and no item's menu was shown.
    m_itemsContextMenu = ItemsContextMenu::asked;
    QCoreApplication::sendEvent(item, &menu);
    // contextMenu() accepts an event that came back, so acceptance alone does not prove that the
    // item took it. The state must also still be asked.
    const bool shown = m_itemsContextMenu == ItemsContextMenu::asked && menu.isAccepted();
    m_itemsContextMenu = ItemsContextMenu::none;
    return shown;
}

void CollectionViewKeyboard::contextMenu(QContextMenuEvent* event)
{
    // Has to come before the other tests: the returned event also has the keyboard as its reason
    // and would otherwise be sent to the item again, without end.
    if (m_itemsContextMenu == ItemsContextMenu::asked) {
        m_itemsContextMenu = ItemsContextMenu::cameBack;
        return event->accept();
    }
    // A click's menu belongs to what was clicked; the keyboard's to the current item, and to
    // nothing else while there is one, whether it has a menu or not.
    const std::optional<IndexPath> current = m_grid.selection().current();
    if (event->reason() != QContextMenuEvent::Keyboard || !current || !isValidIndexPath(*current))
        return event->ignore();
    showCurrentItemsContextMenu(event->modifiers());
    event->accept();
}

void CollectionViewKeyboard::focusIn()
{
    // Once per ring, at the first focus: the ring may come after the grid.
    if (FocusRing* ring = FocusRing::instance(); ring && !m_followsFocusRing)
        m_followsFocusRing = QObject::connect(ring, &FocusRing::keyboardDrivenChanged, &m_grid.gridWidget(),
                                              [this] { updateCurrentItemRing(); });
    CollectionViewSelection& selection = m_grid.selection();
    // A current item that is still valid is kept. Otherwise the first selected item in index-path
    // order is taken, or the first in view when nothing is selected. Nothing is scrolled here.
    if (!selection.current() || !isValidIndexPath(*selection.current())) {
        const QList<IndexPath> selected = selection.sortedIndexPaths();
        selection.setCurrent(selected.isEmpty() ? firstItemInView() : std::optional<IndexPath>(selected.first()));
    }
    updateCurrentItemRing();
    // Qt tells a screen reader of the grid's focus after this: the item's comes after that.
    m_announcedItem.reset();
    // The focus may have moved on by the time this runs, which announceCurrentItem() checks. Qt
    // drops the queued call if the grid's widget is destroyed first.
    QMetaObject::invokeMethod(&m_grid.gridWidget(), [this] { announceCurrentItem(); }, Qt::QueuedConnection);
}

void CollectionViewKeyboard::focusOut()
{
    m_announcedItem.reset();
    updateCurrentItemRing();
}

void CollectionViewKeyboard::announceCurrentItem()
{
    const std::optional<IndexPath> current = m_grid.selection().current();
    if (!m_grid.gridWidget().hasFocus() || !current || current == m_announcedItem)
        return;
    CollectionViewItem* item = m_grid.itemAtIndexPath(*current);
    // An item that was just scrolled to may not have its view yet, so the layout gets one chance
    // to place it. If there is still none, nothing is recorded and a later call can try again.
    if (!item) {
        m_grid.layoutIfNeeded();
        item = m_grid.itemAtIndexPath(*current);
    }
    if (!item)
        return;
    m_announcedItem = current;
    QAccessibleEvent focus(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

std::optional<QRect> CollectionViewKeyboard::currentItemRing() const
{
    // Asks whether the ring is shown relative to the grid, so the answer does not depend on the
    // grid's window being on screen.
    if (!m_currentItemRing->isVisibleTo(&m_grid.gridWidget()))
        return std::nullopt;
    return m_currentItemRing->geometry();
}

void CollectionViewKeyboard::updateCurrentItemRing()
{
    std::optional<CollectionViewLayoutAttributes> attributes;
    const std::optional<IndexPath> current = m_grid.selection().current();
    CollectionViewLayout* layout = m_grid.collectionViewLayout();
    // The ring needs all of these at once; when one fails, the attributes stay empty and the ring
    // is hidden.
    if (current && layout && m_grid.gridWidget().hasFocus() && FocusRing::isKeyboardDriven() && isValidIndexPath(*current))
        attributes = layout->layoutAttributesForItem(*current);
    if (!attributes) {
        m_currentItemRing->hide();
        return;
    }
    const int outset = kCurrentItemRingOutset;
    // Layout frames are in document coordinates and the ring is placed in the viewport, so this
    // has to be worked out again after each scroll.
    const QRect frame(m_grid.scrolling().viewportPointFor(attributes->frame.topLeft()), attributes->frame.size().toSize());
    // With an outset of 3, an item of 100 by 60 at (10, 20) gets a ring of 106 by 66 at (7, 17).
    m_currentItemRing->place(frame.adjusted(-outset, -outset, outset, outset), FocusRing::color(m_currentItemRing));
}

} // namespace lumivast::platform
