#pragma once

// What a screen reader reads of a grid: the grid is a list, each item with a view a list item
// that has a name, a position, a selected and a focused state, and an action that does what a
// click or Return does.

#include <QAccessibleWidget>

namespace lumivast::platform {

class CollectionView;
class CollectionViewItem;

class CollectionViewAccessible : public QAccessibleWidget {
public:
    explicit CollectionViewAccessible(CollectionView* grid);

    // The items with a view, in the order of their index paths (the viewport is left out: the
    // items are the list's own), then the headers and footers and the scroll bars that show.
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    CollectionView* grid() const;
    QList<QWidget*> children() const;
};

class CollectionViewItemAccessible : public QAccessibleWidget {
public:
    explicit CollectionViewItemAccessible(CollectionViewItem* item);

    QAccessibleInterface* parent() const override;
    // The item's accessible name, else what its labels say.
    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString& actionName) const override;

private:
    CollectionViewItem* item() const;
    CollectionView* grid() const;
};

} // namespace lumivast::platform
