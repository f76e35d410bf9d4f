/*
 * Answers whether a text occurs inside any inserted text by following one edge per code unit from
 * state 0. insert() feeds units to extend(), which adds a state or splits one with cloneState()
 * and redirect(). A state's first three edges sit in the state; further ones go to a hash table
 * shared by all states, with chains in m_moreEdges so that a split can find them.
 */
#include "LumivastStreamingAppKit/discovery/content-client/SubstringIndex.h"

namespace lumivast::tavrin {

namespace {

constexpr int kFirstTableBits = 6;

// Adding 1 keeps the key of state 0 and unit 0 from being 0, which marks an empty slot. State 0
// with 'a' gives 0x10061.
quint64 edgeKey(qint32 state, char16_t unit)
{
    return ((quint64(state) + 1) << 16) | unit;
}

size_t slotOf(quint64 key, int bits)
{
    return size_t((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

} // namespace

SubstringIndex::SubstringIndex()
{
    addState(0, -1);
}

void SubstringIndex::insert(QStringView text)
{
    m_holdsText = true;
    // Each text starts again from state 0, so no match can span the end of one text and the start
    // of the next.
    qint32 last = 0;
    for (const QChar character : text)
        last = extend(last, character.unicode());
}

bool SubstringIndex::isSubstringOfAny(QStringView text) const
{
    if (!m_holdsText)
        return false;
    qint32 state = 0;
    for (const QChar character : text) {
        state = target(state, character.unicode());
        if (state < 0)
            return false;
    }
    return true;
}

qint32 SubstringIndex::extend(qint32 last, char16_t unit)
{
    // The text added so far already occurs in an earlier text: no new state for it, at most a
    // split of the state it falls in.
    if (const qint32 existing = target(last, unit); existing >= 0) {
        const qint32 length = at(last).length + 1;
        if (at(existing).length == length)
            return existing;
        // After "ab", adding "b" finds the state that also stands for "ab" (length 2, not 1).
        // Returning it would let a following "c" make "abc" match; the clone stands for "b" alone.
        const qint32 clone = cloneState(existing, length);
        redirect(last, unit, existing, clone);
        return clone;
    }
    const qint32 current = addState(at(last).length + 1, -1);
    qint32 state = last;
    // Gives each shorter suffix the new edge until one already has an edge of this unit; longer
    // suffixes come first.
    while (state >= 0 && target(state, unit) < 0) {
        addEdge(state, unit, current);
        state = at(state).link;
    }
    if (state < 0) {
        at(current).link = 0;
        return current;
    }
    const qint32 next = target(state, unit);
    const qint32 length = at(state).length + 1;
    if (at(next).length == length) {
        at(current).link = next;
        return current;
    }
    const qint32 clone = cloneState(next, length);
    redirect(state, unit, next, clone);
    at(current).link = clone;
    return current;
}

qint32 SubstringIndex::addState(qint32 length, qint32 link)
{
    if ((size_t(m_stateCount) >> kBlockBits) == m_blocks.size())
        m_blocks.push_back(std::make_unique<State[]>(size_t(1) << kBlockBits));
    State& added = at(m_stateCount);
    added.length = length;
    added.link = link;
    return m_stateCount++;
}

qint32 SubstringIndex::cloneState(qint32 original, qint32 length)
{
    const qint32 clone = addState(length, at(original).link);
    at(clone).units = at(original).units;
    at(clone).targets = at(original).targets;
    // Walks by index because addMoreEdge() appends to m_moreEdges and may move it. The chain holds
    // no targets, so they are looked up in the table.
    for (qint32 edge = at(original).firstMoreEdge; edge >= 0; edge = m_moreEdges[size_t(edge)].next) {
        const char16_t unit = m_moreEdges[size_t(edge)].unit;
        addMoreEdge(clone, unit, target(original, unit));
    }
    at(original).link = clone;
    return clone;
}

void SubstringIndex::redirect(qint32 state, char16_t unit, qint32 from, qint32 to)
{
    // Stops at the first edge leading elsewhere: further up the links, none leads to the old
    // state.
    for (; state >= 0; state = at(state).link) {
        qint32* found = edgeTarget(state, unit);
        if (!found || *found != from)
            return;
        *found = to;
    }
}

// The caller must know that the state has no edge of this unit yet; nothing here checks for a
// duplicate.
void SubstringIndex::addEdge(qint32 state, char16_t unit, qint32 target)
{
    State& from = at(state);
    for (size_t own = 0; own < kOwnEdges; ++own) {
        if (from.targets[own] < 0) {
            from.units[own] = unit;
            from.targets[own] = target;
            return;
        }
    }
    addMoreEdge(state, unit, target);
}

void SubstringIndex::addMoreEdge(qint32 state, char16_t unit, qint32 target)
{
    // The 33rd edge doubles 64 slots to 128. Slots thus stay free, which is what ends the probing
    // loops.
    if ((m_moreEdges.size() + 1) * 2 > m_table.size())
        growTable();
    m_moreEdges.push_back(MoreEdge{unit, at(state).firstMoreEdge});
    at(state).firstMoreEdge = qint32(m_moreEdges.size() - 1);
    const quint64 key = edgeKey(state, unit);
    const size_t mask = m_table.size() - 1;
    size_t slot = slotOf(key, m_tableBits);
    while (m_table[slot].key != 0)
        slot = (slot + 1) & mask;
    m_table[slot] = Slot{key, target};
}

const qint32* SubstringIndex::edgeTarget(qint32 state, char16_t unit) const
{
    const State& from = at(state);
    for (size_t own = 0; own < kOwnEdges; ++own) {
        if (from.targets[own] < 0)
            return nullptr;
        if (from.units[own] == unit)
            return &from.targets[own];
    }
    // Also keeps the mask and shift below from meeting a table that has no slots yet.
    if (from.firstMoreEdge < 0)
        return nullptr;
    const quint64 key = edgeKey(state, unit);
    const size_t mask = m_table.size() - 1;
    for (size_t slot = slotOf(key, m_tableBits); m_table[slot].key != 0; slot = (slot + 1) & mask) {
        if (m_table[slot].key == key)
            return &m_table[slot].target;
    }
    return nullptr;
}

// A slot number depends on the table size, so each entry is placed anew. The chains in m_moreEdges
// hold no slot numbers and stay valid.
void SubstringIndex::growTable()
{
    const int bits = m_tableBits > 0 ? m_tableBits + 1 : kFirstTableBits;
    std::vector<Slot> table(size_t(1) << bits);
    const size_t mask = table.size() - 1;
    for (const Slot& entry : m_table) {
        if (entry.key == 0)
            continue;
        size_t slot = slotOf(entry.key, bits);
        while (table[slot].key != 0)
            slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    m_table = std::move(table);
    m_tableBits = bits;
}

} // namespace lumivast::tavrin
