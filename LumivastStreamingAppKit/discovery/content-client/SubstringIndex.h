#pragma once

#include <QStringView>

#include <QtGlobal>

#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace lumivast::tavrin {

// Texts added one at a time, asked whether a text occurs inside any of them: the answer
// QString::contains() would give for one of them (UTF-16 code unit for code unit, case
// counting; an empty text occurs in any text, so it is found once anything, even "", was added).
//
// Asking every text in turn costs the sum of their lengths per question, which a title with
// thousands of offers turns into minutes. Here a question costs its own length and adding a
// text its length (amortised): a suffix automaton over all the texts added, whose states are
// the sets of substrings that end at the same places; a text occurs in one of them exactly
// when its code units are a path of edges from the first state. Memory grows with the total
// length added, a few dozen bytes a code unit.
class SubstringIndex {
public:
    SubstringIndex();

    void insert(QStringView text);
    bool isSubstringOfAny(QStringView text) const;

private:
    // Most states have one or two edges: a state keeps its first edges itself, so that
    // following one costs a single look at the state; the edges past them go to a table.
    static constexpr int kOwnEdges = 3;

    struct State {
        qint32 length = 0; // of the longest substring the state stands for
        qint32 link = -1;  // the state of that substring's longest suffix found elsewhere
        std::array<char16_t, kOwnEdges> units{};
        std::array<qint32, kOwnEdges> targets{-1, -1, -1}; // -1: unused, after the used ones
        qint32 firstMoreEdge = -1; // the state's edges in the table, a chain through m_moreEdges
    };
    // An edge in the table, chained per state for the copy a split makes.
    struct MoreEdge {
        char16_t unit = 0;
        qint32 next = -1;
    };
    struct Slot {
        quint64 key = 0; // 0: empty
        qint32 target = -1;
    };

    qint32 extend(qint32 last, char16_t unit);
    qint32 addState(qint32 length, qint32 link);
    qint32 cloneState(qint32 original, qint32 length);
    // Points the edges of `unit` that lead to `from`, from `state` up its suffix links, at `to`.
    void redirect(qint32 state, char16_t unit, qint32 from, qint32 to);
    void addEdge(qint32 state, char16_t unit, qint32 target);
    void addMoreEdge(qint32 state, char16_t unit, qint32 target);
    // Where the target of the edge of `unit` out of `state` is kept; none without that edge.
    const qint32* edgeTarget(qint32 state, char16_t unit) const;
    qint32* edgeTarget(qint32 state, char16_t unit)
    {
        return const_cast<qint32*>(std::as_const(*this).edgeTarget(state, unit));
    }
    qint32 target(qint32 state, char16_t unit) const
    {
        const qint32* found = edgeTarget(state, unit);
        return found ? *found : -1;
    }
    void growTable();

    // States in blocks that never move: a growing array would copy them all at every doubling
    // and touch twice the memory.
    static constexpr int kBlockBits = 10;
    State& at(qint32 index) { return m_blocks[size_t(index) >> kBlockBits][size_t(index) & kBlockMask]; }
    const State& at(qint32 index) const { return m_blocks[size_t(index) >> kBlockBits][size_t(index) & kBlockMask]; }
    static constexpr size_t kBlockMask = (size_t(1) << kBlockBits) - 1;

    std::vector<std::unique_ptr<State[]>> m_blocks;
    qint32 m_stateCount = 0;
    std::vector<MoreEdge> m_moreEdges;
    // By (state, unit), open addressing, at most half full.
    std::vector<Slot> m_table;
    int m_tableBits = 0; // 2^bits slots, none before the first edge past a state's own
    bool m_holdsText = false;
};

} // namespace lumivast::tavrin
