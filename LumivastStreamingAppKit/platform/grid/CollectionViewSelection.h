#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QList>

#include <functional>
#include <optional>

namespace lumivast::platform {

class CollectionViewBatchUpdate;
class CollectionViewLayout;

// Which items of a grid are selected, what a click asks of the selection, and the item the keys
// act on. It knows the grid's counts only as they are handed to it and draws nothing.
class CollectionViewSelection {
public:
    // What a change did: the items it added and those it took out, each sorted.
    struct Change {
        QList<IndexPath> selected;
        QList<IndexPath> deselected;
    };
    // What a click asks to select and to deselect.
    struct Request {
        QList<IndexPath> select;
        QList<IndexPath> deselect;
    };
    // May narrow the items a click would select (none: it selects nothing).
    using ShouldSelect = std::function<QList<IndexPath>(const QList<IndexPath>&)>;

    bool isSelectable() const { return m_selectable; }
    // Of a grid's selection, through CollectionView::setSelectable(), which also deselects all.
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }

    // In the order selected.
    const QList<IndexPath>& indexPaths() const { return m_selected; }
    QList<IndexPath> sortedIndexPaths() const;

    // Deselects first; selects only items within the counts that are not selected yet.
    Change change(const QList<IndexPath>& select, const QList<IndexPath>& deselect, const QList<int>& itemCounts);
    // A click on an item: in a grid that allows several, Ctrl or Meta adds or removes it (never
    // the last one where an empty selection is not allowed); otherwise it becomes the only one.
    // None: the click changes nothing.
    std::optional<Request> requestForClick(const IndexPath& indexPath, Qt::KeyboardModifiers modifiers,
                                           const ShouldSelect& shouldSelect) const;
    // A click on the background clears it where an empty selection is allowed.
    std::optional<Request> requestForBackgroundClick() const;

    // Forgets every selected item, as a reload does.
    void clear() { m_selected.clear(); }
    // Each selected item follows it to its new place; deleted ones leave the selection.
    void follow(const CollectionViewBatchUpdate& batch);

    const std::optional<IndexPath>& current() const { return m_current; }
    void setCurrent(std::optional<IndexPath> indexPath) { m_current = indexPath; }
    // After new counts: a current item past its section's end moves to the section's last item,
    // or to the first item of the grid when its section is gone or empty.
    void keepCurrentWithin(const QList<int>& itemCounts);

private:
    QList<IndexPath> m_selected;
    std::optional<IndexPath> m_current;
    bool m_selectable = false;
    bool m_allowsMultipleSelection = false;
    bool m_allowsEmptySelection = true;
};

// Whether the index path names an item within the counts.
bool isWithinCounts(const IndexPath& indexPath, const QList<int>& itemCounts);

// The item `step` places before or after `from` in index-path order, across sections; none past
// either end.
std::optional<IndexPath> itemBeside(const IndexPath& from, int step, const QList<int>& itemCounts);

// The item of the line above or below `from` nearest to it across, as the prepared layout places
// them in a document `documentWidth` wide; none on the first or last line.
std::optional<IndexPath> itemInNextLine(CollectionViewLayout& layout, const IndexPath& from, bool below,
                                        qreal documentWidth, const QList<int>& itemCounts);

} // namespace lumivast::platform
