#pragma once

#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

namespace lumivast::platform {

// The changes that turn one list of keys into another, in the terms of a grid's batch update:
// deletions name old positions, insertions new ones, moves an old and a new one. The keys that
// keep their relative order (the longest run of them) stay put; only the others move. Updates
// name the old positions of items that stay (moved or not) but are no longer equal to their new
// selves, for lists diffed with an equality test; a list of keys alone has none.
struct ListDifference {
    QList<int> deletions;
    QList<int> insertions;
    QList<std::pair<int, int>> moves;
    QList<int> updates;

    bool isEmpty() const
    {
        return deletions.isEmpty() && insertions.isEmpty() && moves.isEmpty() && updates.isEmpty();
    }
};

// The difference found by pairing every key of one list with its place in the other: right for
// any two lists. Keys are compared with == and hashed with qHash; a key repeated in a list counts
// at its first place only, its later places being deleted or inserted.
template <class Key>
ListDifference listDifferenceByMatching(const QList<Key>& oldKeys, const QList<Key>& newKeys)
{
    ListDifference difference;
    // insert() keeps the last place given: walk backwards so that the first one wins.
    QHash<Key, int> oldPlaces;
    for (int i = int(oldKeys.size()) - 1; i >= 0; --i)
        oldPlaces.insert(oldKeys[i], i);
    QHash<Key, int> newPlaces;
    for (int j = int(newKeys.size()) - 1; j >= 0; --j)
        newPlaces.insert(newKeys[j], j);

    for (int i = 0; i < oldKeys.size(); ++i) {
        const auto place = newPlaces.constFind(oldKeys[i]);
        if (place == newPlaces.cend() || oldPlaces.value(oldKeys[i]) != i)
            difference.deletions.append(i);
    }

    // The kept keys in their new order, with their old places.
    QList<std::pair<int, int>> kept; // (old, new)
    for (int j = 0; j < newKeys.size(); ++j) {
        const auto place = oldPlaces.constFind(newKeys[j]);
        if (place == oldPlaces.cend() || newPlaces.value(newKeys[j]) != j)
            difference.insertions.append(j);
        else
            kept.append({*place, j});
    }

    // The longest run of kept keys whose old places rise stays; the rest moves.
    QList<int> tails;             // positions in `kept` ending runs of each length
    QList<int> previous(kept.size(), -1);
    for (int k = 0; k < kept.size(); ++k) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), kept[k].first,
                                         [&kept](int index, int oldPlace) { return kept[index].first < oldPlace; });
        if (at != tails.begin())
            previous[k] = *(at - 1);
        if (at == tails.end())
            tails.append(k);
        else
            *at = k;
    }
    std::vector<bool> stays(std::size_t(kept.size()), false);
    for (int k = tails.isEmpty() ? -1 : tails.back(); k >= 0; k = previous[k])
        stays[k] = true;
    for (int k = 0; k < kept.size(); ++k) {
        if (!stays[k])
            difference.moves.append(kept[k]);
    }
    return difference;
}

// The general difference of two lists of items paired by key (`keyOf(item)`); a pair whose
// `isEqual(old, new)` fails is an update. Items are taken as the lists hold them (copy them
// cheaply: pointers, shared pointers).
template <class Item, class KeyOf, class IsEqual>
ListDifference listDifferenceByMatching(const QList<Item>& oldItems, const QList<Item>& newItems, KeyOf keyOf, IsEqual isEqual)
{
    using Key = std::decay_t<decltype(keyOf(std::declval<const Item&>()))>;
    QList<Key> oldKeys;
    oldKeys.reserve(oldItems.size());
    for (const Item& item : oldItems)
        oldKeys.append(keyOf(item));
    QList<Key> newKeys;
    newKeys.reserve(newItems.size());
    for (const Item& item : newItems)
        newKeys.append(keyOf(item));
    ListDifference difference = listDifferenceByMatching(oldKeys, newKeys);

    QHash<Key, int> newPlaces;
    newPlaces.reserve(newKeys.size());
    for (int j = int(newKeys.size()) - 1; j >= 0; --j)
        newPlaces.insert(newKeys[j], j);
    int nextDeletion = 0;
    for (int i = 0; i < oldItems.size(); ++i) {
        // Deletions are in ascending order: what is not among them stays.
        if (nextDeletion < difference.deletions.size() && difference.deletions[nextDeletion] == i) {
            ++nextDeletion;
            continue;
        }
        if (!isEqual(oldItems[i], newItems[newPlaces.value(oldKeys[i])]))
            difference.updates.append(i);
    }
    return difference;
}

// The difference from `oldItems` to the same items followed by `appendedCount` more, as the
// general path gives it, without the new list and without pairing: nothing moves, everything
// after the old items is inserted, and the later places of a key repeated among the old items are
// deleted and inserted again where they stand (a repeat is never the same item). An item is
// taken to be equal to itself: no updates.
template <class Item, class KeyOf>
ListDifference appendedListDifference(const QList<Item>& oldItems, qsizetype appendedCount, KeyOf keyOf)
{
    using Key = std::decay_t<decltype(keyOf(std::declval<const Item&>()))>;
    ListDifference difference;
    difference.insertions.reserve(appendedCount);
    QSet<Key> seen;
    seen.reserve(oldItems.size());
    for (int i = 0; i < oldItems.size(); ++i) {
        const qsizetype before = seen.size();
        seen.insert(keyOf(oldItems[i]));
        if (seen.size() == before) {
            difference.deletions.append(i);
            difference.insertions.append(i);
        }
    }
    for (qsizetype j = 0; j < appendedCount; ++j)
        difference.insertions.append(int(oldItems.size() + j));
    return difference;
}

namespace detail {

template <class Item, class KeyOf>
bool startsWith(const QList<Item>& items, const QList<Item>& prefix, KeyOf keyOf)
{
    if (prefix.size() > items.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        if (!(keyOf(prefix[i]) == keyOf(items[i])))
            return false;
    }
    return true;
}

} // namespace detail

// The changes that turn one list of keys into another (see listDifferenceByMatching). A new
// list that begins with the whole old one, as when a page is added, takes a shorter way to the
// same result.
template <class Key>
ListDifference listDifference(const QList<Key>& oldKeys, const QList<Key>& newKeys)
{
    auto itself = [](const Key& key) -> const Key& { return key; };
    if (detail::startsWith(newKeys, oldKeys, itself))
        return appendedListDifference(oldKeys, newKeys.size() - oldKeys.size(), itself);
    return listDifferenceByMatching(oldKeys, newKeys);
}

// The difference of two lists of items paired by key (see listDifferenceByMatching), with the
// same shorter way for a new list that begins with the old one's keys.
template <class Item, class KeyOf, class IsEqual>
ListDifference listDifference(const QList<Item>& oldItems, const QList<Item>& newItems, KeyOf keyOf, IsEqual isEqual)
{
    if (!detail::startsWith(newItems, oldItems, keyOf))
        return listDifferenceByMatching(oldItems, newItems, keyOf, isEqual);
    ListDifference difference = appendedListDifference(oldItems, newItems.size() - oldItems.size(), keyOf);
    // A key's first place is the same in both lists: there the new item may be another version.
    int nextRepeat = 0;
    for (int i = 0; i < oldItems.size(); ++i) {
        if (nextRepeat < difference.deletions.size() && difference.deletions[nextRepeat] == i) {
            ++nextRepeat;
            continue;
        }
        if (!isEqual(oldItems[i], newItems[i]))
            difference.updates.append(i);
    }
    return difference;
}

} // namespace lumivast::platform
