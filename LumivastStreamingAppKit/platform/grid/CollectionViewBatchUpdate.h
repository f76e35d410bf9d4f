#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

namespace lumivast::platform {

// The changes of one batch update of a grid (deletes and reloads name the old index paths,
// inserts the new ones, moves both) and, once the new counts are known, where each old item
// goes: per section, the items that stay fill, in order, the places that no insert and no move
// takes. Places are worked out per asked item, so that a page added to thousands of items
// costs what the page costs.
class CollectionViewBatchUpdate {
public:
    void insertItems(const QList<IndexPath>& indexPaths) { m_inserts += indexPaths; }
    void deleteItems(const QList<IndexPath>& indexPaths) { m_deletes += indexPaths; }
    void moveItem(const IndexPath& from, const IndexPath& to) { m_moves.append({from, to}); }
    void reloadItems(const QList<IndexPath>& indexPaths) { m_reloads += indexPaths; }

    // False when the changes do not turn the old counts into the new ones (the grid then
    // reloads); newPlace() answers only after a true.
    bool resolve(const QList<int>& oldCounts, const QList<int>& newCounts);

    // Where the old item is after the batch; none for an item deleted.
    std::optional<IndexPath> newPlace(const IndexPath& old) const;
    // Whether the old item's view is to be made anew.
    bool isReloaded(const IndexPath& old) const { return m_reloaded.contains(old); }

private:
    // The changes to one section, by place.
    struct SectionPlaces {
        QList<int> removed; // old places: deletions and the items moved away
        QList<int> taken;   // new places: insertions and the items moved in
        int oldCount = 0;

        void settle(int count);
        int keptCount() const { return oldCount - int(removed.size()); }
        int takenCount() const { return int(taken.size()); }
        std::optional<int> newPlace(int oldPlace) const;
    };

    QList<IndexPath> m_inserts;
    QList<IndexPath> m_deletes;
    QList<IndexPath> m_reloads;
    QList<std::pair<IndexPath, IndexPath>> m_moves;

    QList<SectionPlaces> m_places;
    QHash<IndexPath, IndexPath> m_moved;
    QSet<IndexPath> m_reloaded;
};

} // namespace lumivast::platform
