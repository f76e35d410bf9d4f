/*
 * Checks that the quick ways of computing the difference between two lists, listDifference and
 * appendedListDifference, give the same deletions, insertions, moves and updates as the general
 * listDifferenceByMatching. The general result is the reference, and the hand-written tables also
 * pin parts of it to literal positions, so that the functions cannot pass merely by agreeing on a
 * wrong answer. Plain string lists cover the positions, and keyed items with a version cover the
 * updates.
 */
#include "LumivastStreamingAppKit/platform/grid/ListDifference.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace {

using namespace lumivast;

// EXPECT rather than ASSERT lets one failure report all four differing lists at once.
void expectSame(const platform::ListDifference& shortcut, const platform::ListDifference& general)
{
    EXPECT_EQ(shortcut.deletions, general.deletions);
    EXPECT_EQ(shortcut.insertions, general.insertions);
    EXPECT_EQ(shortcut.moves, general.moves);
    EXPECT_EQ(shortcut.updates, general.updates);
}

// Each character becomes one key, so "aab" gives the keys a, a, b and "" gives an empty list. The
// text must be null-terminated.
QStringList letters(const char* text)
{
    QStringList keys;
    for (const char* c = text; *c; ++c)
        keys << QString(QChar::fromLatin1(*c));
    return keys;
}

// The explicit reference return type avoids copying the key; the reference is valid only as long
// as the item.
const auto keyOfItem = [](const std::pair<QString, int>& item) -> const QString& { return item.first; };
// Compares key and version together; for two items already paired by key, only the version can
// differ.
const auto sameItem = [](const std::pair<QString, int>& a, const std::pair<QString, int>& b) { return a == b; };

TEST(ListDifferenceShortcut, givesWhatThePairingGivesForAppendedListsAndTheirNeighbours)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        // What the change is, for the lists that take the shortcut.
        QList<int> deletions;
        QList<int> insertions;
    };
    // Deletions are positions in the old list, insertions positions in the new one. Only the first
    // occurrence of a key is paired: from "aab" to "aabc" the second a is deleted at 1 and
    // inserted again at 1, beside the new c at 3.
    const Case cases[] = {
        {"both empty", "", "", {}, {}},
        {"nothing shown before", "", "ab", {}, {0, 1}},
        {"the same list", "abc", "abc", {}, {}},
        {"a page added", "ab", "abcd", {}, {2, 3}},
        {"a title repeated among those shown", "aab", "aabc", {1}, {1, 3}},
        {"a shown title repeated on the new page", "ab", "aba", {}, {2}},
        {"a title twice on the new page", "a", "abb", {}, {1, 2}},
        {"repeats on both sides", "aba", "ababc", {2}, {2, 3, 4}},
        {"a repeat right at the end of those shown", "abb", "abbb", {2}, {2, 3}},
        // Not appended: the pairing decides.
        {"the same titles in another order", "abc", "acbd", {}, {3}},
        {"a title inserted in between", "ab", "axb", {}, {1}},
        {"fewer titles", "abc", "ab", {2}, {}},
        {"the first title gone", "ab", "b", {0}, {}},
        {"another list", "ab", "cd", {0, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList from = letters(c.from);
        const QStringList to = letters(c.to);
        const platform::ListDifference general = platform::listDifferenceByMatching(from, to);
        const platform::ListDifference shortcut = platform::listDifference(from, to);
        expectSame(shortcut, general);
        EXPECT_EQ(general.deletions, c.deletions);
        EXPECT_EQ(general.insertions, c.insertions);
        // True when the new list starts with the whole old one, including an empty old list or an
        // unchanged one. For a shorter new list mid returns fewer keys, so the comparison fails
        // and the count passed below is never negative.
        if (to.mid(0, from.size()) == from) {
            EXPECT_TRUE(general.moves.isEmpty()) << "an appended list moves nothing";
            const auto itself = [](const QString& key) -> const QString& { return key; };
            expectSame(platform::appendedListDifference(from, to.size() - from.size(), itself), general);
        }
    }
}

TEST(ListDifferenceShortcut, everyAppendedListOfFewLettersGivesWhatThePairingGives)
{
    // Every list of up to four keys out of three, followed by every tail of up to two: all the
    // ways repeats can fall on either side of the join.
    QList<QStringList> lists{{}};
    for (int length = 1; length <= 4; ++length) {
        QList<QStringList> longer;
        for (const QStringList& list : std::as_const(lists)) {
            // Extends only the lists of the previous length; extending the shorter ones again
            // would produce duplicates.
            if (list.size() != length - 1)
                continue;
            for (const char* key : {"a", "b", "c"})
                longer << (list + QStringList{QString::fromLatin1(key)});
        }
        // Appended after the loop, because growing the list while iterating over it would
        // invalidate the iterators.
        lists += longer;
    }
    int compared = 0;
    for (const QStringList& from : std::as_const(lists)) {
        for (const QStringList& tail : std::as_const(lists)) {
            if (tail.size() > 2)
                continue;
            const QStringList to = from + tail;
            SCOPED_TRACE((from.join(QString()) + QStringLiteral(" -> ") + to.join(QString())).toStdString());
            const platform::ListDifference general = platform::listDifferenceByMatching(from, to);
            expectSame(platform::listDifference(from, to), general);
            const auto itself = [](const QString& key) -> const QString& { return key; };
            expectSame(platform::appendedListDifference(from, tail.size(), itself), general);
            ++compared;
        }
    }
    // Guards against loops that silently skip work: 1 + 3 + 9 + 27 + 81 = 121 starting lists, each
    // with 1 + 3 + 9 = 13 tails.
    EXPECT_EQ(compared, 121 * 13);
}

TEST(ListDifferenceShortcut, itemsOfAnAppendedListAreUpdatesAtTheirFirstPlaceOnly)
{
    using Item = std::pair<QString, int>; // (key, version)
    struct Case {
        const char* name;
        QList<Item> from;
        QList<Item> to;
        QList<int> updates;
    };
    // Updates are positions in the old list: in the last case b changes version while going from 1
    // to 0, and 1 is expected. A changed repeat is already covered by its deletion and insertion.
    const Case cases[] = {
        {"a page added, nothing changed", {{"a", 1}, {"b", 1}}, {{"a", 1}, {"b", 1}, {"c", 1}}, {}},
        {"a page added and a shown title changed", {{"a", 1}, {"b", 1}}, {{"a", 1}, {"b", 2}, {"c", 1}}, {1}},
        {"a changed repeat is no update", {{"a", 1}, {"a", 2}}, {{"a", 1}, {"a", 3}, {"b", 1}}, {}},
        {"the first of a repeat changed", {{"a", 1}, {"a", 2}}, {{"a", 5}, {"a", 2}}, {0}},
        {"not appended", {{"a", 1}, {"b", 1}}, {{"b", 2}, {"a", 1}}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::ListDifference general = platform::listDifferenceByMatching(c.from, c.to, keyOfItem, sameItem);
        expectSame(platform::listDifference(c.from, c.to, keyOfItem, sameItem), general);
        EXPECT_EQ(general.updates, c.updates);
    }

    // Worked out from the shown list alone, before it grows: an item equals itself.
    const QList<Item> shown{{"a", 1}, {"b", 1}, {"a", 2}};
    const QList<Item> grown = shown + QList<Item>{{"c", 1}, {"b", 4}};
    // No item comparison is passed, since the shown items are unchanged and no update can arise.
    // The second a still counts as a repeat despite its different version, because pairing goes by
    // key.
    expectSame(platform::appendedListDifference(shown, 2, keyOfItem),
               platform::listDifferenceByMatching(shown, grown, keyOfItem, sameItem));
}

} // namespace
