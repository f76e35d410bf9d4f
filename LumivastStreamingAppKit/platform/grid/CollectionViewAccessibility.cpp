/*
 * Answers Qt's accessibility queries for a grid and its items, so that a screen reader meets one
 * flat list. A factory, installed once, makes the interfaces; the grid's interface gathers its
 * shown children afresh for each query, and an item's finds its grid through its parent widgets.
 * Positions, selection and the current item are read from the grid at each call and not kept here,
 * so there is no copy to update when the grid changes.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewAccessibility.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/keys/AccessibleRole.h"

#include <QLabel>
#include <QScrollBar>

#include <algorithm>
#include <mutex>

namespace lumivast::platform {

namespace {

QAccessibleInterface* collectionViewFactory(const QString& /*className*/, QObject* object)
{
    // Asked for each class of the object's hierarchy: answered at the first, the most derived.
    if (auto* item = qobject_cast<CollectionViewItem*>(object))
        return new CollectionViewItemAccessible(item);
    if (auto* grid = qobject_cast<CollectionView*>(object))
        return new CollectionViewAccessible(grid);
    // Null sends Qt on to its other factories and then to the base class, so other widgets,
    // headers among them, still get an interface from there.
    return nullptr;
}

CollectionView* gridOf(const QWidget* item)
{
    // An item lives in its grid's viewport.
    QWidget* viewport = item ? item->parentWidget() : nullptr;
    // Null for an item outside a grid: parent() and state() then give the plain widget's answers,
    // and no action is offered.
    return viewport ? qobject_cast<CollectionView*>(viewport->parentWidget()) : nullptr;
}

} // namespace

void installCollectionViewAccessibility()
{
    static std::once_flag installed;
    // Later calls do nothing, and a concurrent one waits until the factory is in.
    std::call_once(installed, [] { QAccessible::installFactory(collectionViewFactory); });
}

// ---- the grid ----------------------------------------------------------------------------------

CollectionViewAccessible::CollectionViewAccessible(CollectionView* grid) : QAccessibleWidget(grid, QAccessible::List) {}

CollectionView* CollectionViewAccessible::grid() const
{
    return static_cast<CollectionView*>(object());
}

QList<QWidget*> CollectionViewAccessible::children() const
{
    CollectionView* view = grid();
    QList<std::pair<IndexPath, QWidget*>> items;
    QList<QWidget*> others;
    for (QObject* child : view->viewport()->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // isHidden() reads the widget's own flag, so a view stays listed while an ancestor is
        // hidden; the scroll bars below, tested with isVisible(), do not.
        if (!widget || widget->isHidden())
            continue;
        // Tested before the reusable views, since an item is one too: an item without an index
        // path is dropped here instead of landing among the headers.
        if (auto* item = qobject_cast<CollectionViewItem*>(widget)) {
            if (const std::optional<IndexPath> path = view->indexPathForItem(item))
                items.append({*path, item});
        } else if (qobject_cast<CollectionReusableView*>(widget)) {
            others.append(widget);
        }
    }
    // The viewport's child order follows creation and stacking, not position, hence the sort.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> ordered;
    for (const auto& [path, item] : items)
        ordered.append(item);
    ordered += others;
    for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()}) {
        if (bar && bar->isVisible())
            ordered.append(bar);
    }
    return ordered;
}

int CollectionViewAccessible::childCount() const
{
    return int(children().size());
}

QAccessibleInterface* CollectionViewAccessible::child(int index) const
{
    // The list is built anew here and in indexOfChild(), by the same rules, so the two agree as
    // long as the grid does not change in between.
    const QList<QWidget*> list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list[index]);
}

int CollectionViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child)
        return -1;
    // The cast gives null for an object that is no widget; the list holds no null, so the answer
    // is -1.
    return int(children().indexOf(qobject_cast<QWidget*>(child->object())));
}

// ---- an item -----------------------------------------------------------------------------------

CollectionViewItemAccessible::CollectionViewItemAccessible(CollectionViewItem* item)
    : QAccessibleWidget(item, QAccessible::ListItem)
{
}

CollectionViewItem* CollectionViewItemAccessible::item() const
{
    return static_cast<CollectionViewItem*>(object());
}

CollectionView* CollectionViewItemAccessible::grid() const
{
    return gridOf(item());
}

QAccessibleInterface* CollectionViewItemAccessible::parent() const
{
    // The widget's real parent is the viewport, which children() skips; naming the grid keeps the
    // way up in step with the way down.
    if (CollectionView* view = grid())
        return QAccessible::queryAccessibleInterface(view);
    return QAccessibleWidget::parent();
}

QString CollectionViewItemAccessible::text(QAccessible::Text kind) const
{
    const QString own = QAccessibleWidget::text(kind);
    // Only an empty name falls back to the labels; the other kinds of text stay empty.
    if (kind != QAccessible::Name || !own.isEmpty())
        return own;
    return textOfLabels(*item());
}

QAccessible::State CollectionViewItemAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    CollectionView* view = grid();
    if (!view)
        return state;
    state.selectable = view->selection().isSelectable();
    state.selected = item()->isSelected();
    state.focusable = true;
    const std::optional<IndexPath> path = view->indexPathForItem(item());
    // Keyboard focus sits on the grid, so an item counts as focused when the grid has it and the
    // item is its current one.
    state.focused = path && view->hasFocus() && view->keyboard().currentIndexPath() == path;
    state.active = state.focused;
    return state;
}

QStringList CollectionViewItemAccessible::actionNames() const
{
    if (!grid())
        return {};
    return {pressAction()};
}

void CollectionViewItemAccessible::doAction(const QString& actionName)
{
    CollectionView* view = grid();
    if (!view || actionName != pressAction())
        return;
    // Looked up at the time of the action, because a reused view may stand for another element by
    // now; without a path nothing happens.
    if (const std::optional<IndexPath> path = view->indexPathForItem(item()))
        view->keyboard().activateItem(*path);
}

QStringList CollectionViewItemAccessible::keyBindingsForAction(const QString& actionName) const
{
    if (actionName == pressAction())
        return {QStringLiteral("Return")};
    return {};
}

} // namespace lumivast::platform
