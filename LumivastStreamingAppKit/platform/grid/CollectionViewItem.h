#pragma once

#include <QString>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;

namespace lumivast::platform {

// A view a grid makes by identifier and hands out again for other elements once its element
// leaves the view (items, section headers and footers). The grid owns it as a child of its
// viewport; nobody else deletes it.
class CollectionReusableView : public QWidget {
    Q_OBJECT
public:
    explicit CollectionReusableView(QWidget* parent = nullptr);

    // The identifier the grid made it under; empty for a view made elsewhere.
    const QString& reuseIdentifier() const { return m_reuseIdentifier; }

    // Runs before the grid hands the view out for another element: forget what belongs to the
    // old one (images, texts, subscriptions, pending work), so it never shows there.
    virtual void prepareForReuse() {}

private:
    friend class CollectionView;
    friend class CollectionViewReusePool;
    QString m_reuseIdentifier;
    int m_kind = -1; // a SupplementaryElementKind, for headers and footers
};

// An item of a grid (a tile). The grid tells it whether it is selected and whether the pointer
// is over it; it takes the presses on it, so that a press never reaches the grid's background.
class CollectionViewItem : public CollectionReusableView {
    Q_OBJECT
public:
    explicit CollectionViewItem(QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }
    // Subclasses that draw the selection call the base first.
    virtual void setSelected(bool selected) { m_selected = selected; }

    bool isHovered() const { return m_hovered; }

    // Return, Enter or Space on the grid's current item. An item that takes its own clicks does
    // what a click does and answers true; otherwise the grid clicks it as the pointer would
    // (selecting it in a selectable grid).
    virtual bool activateFromKeyboard() { return false; }
    // A key the grid has no use for of its own (Delete, F2, ...), pressed while the item is the
    // current one: an item that acts on it answers true, and the key goes no further.
    virtual bool keyPressedWhileCurrent(const QKeyEvent& event) { return false; }

protected:
    // The pointer came over the item (true) or left it. Also sent when the item moves from under
    // a pointer that stays (scrolling, reuse, a relayout, the end of a drag); after a drag it is
    // sent even when nothing changed, since the press that began it never got its release.
    virtual void hoverChanged(bool hovered) {}
    // Puts the item at rest as though the pointer had left it (after a click, say), without a
    // hoverChanged(); the pointer's next move over it hovers it again.
    void endHover() { m_hovered = false; }

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CollectionView;
    void setHovered(bool hovered, bool always);

    bool m_selected = false;
    bool m_hovered = false;
    bool m_pressed = false; // a press the grid saw and no release yet
};

} // namespace lumivast::platform
