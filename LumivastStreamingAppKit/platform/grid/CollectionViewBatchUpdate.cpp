/*
 * Works out where the old items of a grid stand after a batch of changes. resolve() sorts the
 * recorded changes into lists per section, of old places vacated and new places taken, and checks
 * that they account for the new counts. newPlace() then reads those lists: a moved item is
 * answered from the table of moves, another by its rank among the items its section keeps.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewBatchUpdate.h"

#include <algorithm>

namespace lumivast::platform {

// Once all changes are in: in order, each place once, and no removal past the old items.
void CollectionViewBatchUpdate::SectionPlaces::settle(int count)
{
    oldCount = count;
    auto sortUnique = [](QList<int>& places) {
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
    };
    sortUnique(removed);
    sortUnique(taken);
    // keptCount() subtracts the size of this list, so a doubled or out-of-range removal would make
    // it too small.
    removed.removeIf([count](int place) { return place < 0 || place >= count; });
}

// Where an item that stays goes: the place of its rank among the items that stay, counting only
// the places no change takes. None for an item removed.
std::optional<int> CollectionViewBatchUpdate::SectionPlaces::newPlace(int oldPlace) const
{
    if (oldPlace < 0 || oldPlace >= oldCount)
        return std::nullopt;
    const auto before = std::lower_bound(removed.cbegin(), removed.cend(), oldPlace);
    if (before != removed.cend() && *before == oldPlace)
        return std::nullopt;
    // With removed {1} and taken {0, 2}, old place 2 has rank 1; taken 0 pushes it to 2, taken 2
    // pushes it to 3. The early break relies on settle() having sorted the list.
    int place = oldPlace - int(before - removed.cbegin());
    for (int takenPlace : taken) {
        if (takenPlace > place)
            break;
        ++place;
    }
    return place;
}

bool CollectionViewBatchUpdate::resolve(const QList<int>& oldCounts, const QList<int>& newCounts)
{
    bool consistent = oldCounts.size() == newCounts.size();
    m_places = QList<SectionPlaces>(oldCounts.size());
    m_moved.clear();
    auto remove = [&](const IndexPath& path) {
        if (path.section >= 0 && path.section < m_places.size())
            m_places[path.section].removed.append(path.item);
    };
    auto take = [&](const IndexPath& path) {
        const bool inRange = path.section >= 0 && path.section < newCounts.size() && path.item >= 0
                             && path.item < newCounts[path.section];
        // A new place out of range fails the whole batch, whereas an old place out of range is
        // merely ignored.
        consistent = consistent && inRange;
        if (inRange && path.section < m_places.size())
            m_places[path.section].taken.append(path.item);
    };
    for (const IndexPath& path : std::as_const(m_deletes))
        remove(path);
    for (const IndexPath& path : std::as_const(m_inserts))
        take(path);
    for (const auto& [from, to] : std::as_const(m_moves)) {
        // For the counts a move is a removal and an insertion, which also lets it cross sections.
        remove(from);
        take(to);
        m_moved.insert(from, to);
    }
    // Testing consistent first keeps newCounts[section] in range when the numbers of sections
    // differ.
    for (int section = 0; consistent && section < oldCounts.size(); ++section) {
        m_places[section].settle(oldCounts[section]);
        consistent = m_places[section].keptCount() + m_places[section].takenCount() == newCounts[section];
    }
    if (consistent)
        m_reloaded = QSet<IndexPath>(m_reloads.cbegin(), m_reloads.cend());
    return consistent;
}

std::optional<IndexPath> CollectionViewBatchUpdate::newPlace(const IndexPath& old) const
{
    // Moves come first: the section's list has the item as removed and would answer none.
    if (const auto move = m_moved.constFind(old); move != m_moved.cend())
        return *move;
    if (old.section < 0 || old.section >= m_places.size())
        return std::nullopt;
    if (const std::optional<int> item = m_places[old.section].newPlace(old.item))
        return IndexPath{old.section, *item};
    return std::nullopt;
}

} // namespace lumivast::platform
