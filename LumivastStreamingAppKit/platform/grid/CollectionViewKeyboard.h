#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QMetaObject>
#include <QRect>
#include <QSizeF>

#include <optional>

class QContextMenuEvent;
class QKeyEvent;
class QWidget;

namespace lumivast::platform {

class CollectionViewItem;
class CollectionViewLayout;
class CollectionViewScrolling;
class CollectionViewSelection;
class OutlineOverlay;

// What following the keys asks of the grid it serves, which answers from its views, its layout
// and its selection (where the current item is kept).
class CollectionViewKeyboardGrid {
public:
    // The grid as a widget: whether it has the focus, which way it reads, and the context of what
    // is queued for later.
    virtual QWidget& gridWidget() = 0;
    // The counts of the last reload or batch update.
    virtual const QList<int>& itemCounts() const = 0;
    virtual CollectionViewSelection& selection() = 0;
    virtual CollectionViewScrolling& scrolling() = 0;
    // None for a grid without a layout.
    virtual CollectionViewLayout* collectionViewLayout() const = 0;
    virtual QSizeF contentSize() const = 0;
    // Prepares the layout when it was invalidated and places the views in and near view.
    virtual void layoutIfNeeded() = 0;
    // The items whose views meet the visible rect, in index-path order.
    virtual QList<IndexPath> indexPathsForVisibleItems() const = 0;
    // Only for an item that has a view (in or near view).
    virtual CollectionViewItem* itemAtIndexPath(const IndexPath& indexPath) const = 0;
    // Selects as a click on the item does, and tells the delegate.
    virtual void clickItem(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers) = 0;

protected:
    ~CollectionViewKeyboardGrid() = default;
};

// The keys over a grid. While the grid has the keyboard one item is current, the selected one or
// else the first in view when the grid gets it. Left and Right move it to the item before or
// after (across sections), Up and Down to the nearest item of the line above or below; the grid
// scrolls to show it. Return, Enter and Space activate it (CollectionViewItem::activateFromKeyboard());
// other keys go to it first (CollectionViewItem::keyPressedWhileCurrent()), and the context-menu key
// (or Shift+F10) gives it a context-menu event at its middle, which opens its menu if it has one.
// While the user works by keys (FocusRing) a ring in the palette's highlight colour marks the
// current item (in the grid's viewport), and a screen reader is told of the item that has the
// focus. Belongs to one grid and lives as long as it. Main thread only.
class CollectionViewKeyboard {
public:
    CollectionViewKeyboard(CollectionViewKeyboardGrid& grid, QWidget& viewport);
    ~CollectionViewKeyboard();
    CollectionViewKeyboard(const CollectionViewKeyboard&) = delete;
    CollectionViewKeyboard& operator=(const CollectionViewKeyboard&) = delete;

    // The item the keys act on; none before the grid first had the keyboard or once it is empty.
    std::optional<IndexPath> currentIndexPath() const;
    // Scrolls to the item; none, or one beyond the counts, clears it.
    void setCurrentIndexPath(std::optional<IndexPath> indexPath);
    // Makes the item current and does what Return on it does (a screen reader's press).
    void activateItem(const IndexPath& indexPath);
    // Where the current item's ring is drawn in the viewport; none while it is hidden.
    std::optional<QRect> currentItemRing() const;

    // The grid's events. keyPress() answers false for a key the grid's scroll area is to handle;
    // a key may close the page that holds the grid, and with it this.
    bool keyPress(QKeyEvent* event);
    void focusIn();
    void focusOut();
    void contextMenu(QContextMenuEvent* event);
    // Places the ring around the current item, or hides it; after every placing of the views.
    void updateCurrentItemRing();

private:
    bool isValidIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> firstItemInView();
    std::optional<IndexPath> itemForArrow(int key);
    void activateCurrentItem();
    bool showCurrentItemsContextMenu(Qt::KeyboardModifiers modifiers);
    void announceCurrentItem();

    CollectionViewKeyboardGrid& m_grid;
    OutlineOverlay* m_currentItemRing;
    QMetaObject::Connection m_followsFocusRing;
    // While the current item is given a context-menu event by the keys: asked, then cameBack
    // when it reached the grid unanswered.
    enum class ItemsContextMenu { none, asked, cameBack };
    ItemsContextMenu m_itemsContextMenu = ItemsContextMenu::none;
    // The item a screen reader was last told has the focus; none while the grid has not.
    std::optional<IndexPath> m_announcedItem;
};

} // namespace lumivast::platform
