/*
 * Works out what a click asks of the selection, applies such requests, and finds an item's
 * neighbour by order or by frame. The request methods are const: nothing changes until change() is
 * given their result, and its answer names only the items whose state it really changed. Counts
 * come in with each call and are not kept, so after an update the selection is brought into line
 * by follow() or clear(), and the current item separately by keepCurrentWithin().
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewSelection.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionViewBatchUpdate.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"

#include <algorithm>
#include <cmath>

namespace lumivast::platform {

namespace {

// Works on its own copy, so the caller's list keeps its order. Sorting has to come first, as
// std::unique drops only equal neighbours.
QList<IndexPath> sorted(QList<IndexPath> paths)
{
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    return paths;
}

} // namespace

bool isWithinCounts(const IndexPath& indexPath, const QList<int>& itemCounts)
{
    // The section is checked before it serves as an index into the counts.
    return indexPath.section >= 0 && indexPath.section < itemCounts.size() && indexPath.item >= 0
           && indexPath.item < itemCounts[indexPath.section];
}

std::optional<IndexPath> itemBeside(const IndexPath& from, int step, const QList<int>& itemCounts)
{
    // Empty sections are passed over because no item in them can meet the test. With counts 3, 0,
    // 2 and a step of 1 from {0, 2}: {0, 3} is past the end, {1, 0} fails in the empty section,
    // and {2, 0} is returned. Going backwards, an empty section gives item -1, which fails
    // likewise.
    IndexPath path{from.section, from.item + step};
    while (path.section >= 0 && path.section < itemCounts.size()) {
        if (path.item >= 0 && path.item < itemCounts[path.section])
            return path;
        path.section += step;
        if (path.section < 0 || path.section >= itemCounts.size())
            break;
        path.item = step > 0 ? 0 : itemCounts[path.section] - 1;
    }
    return std::nullopt;
}

std::optional<IndexPath> itemInNextLine(CollectionViewLayout& layout, const IndexPath& from, bool below,
                                        qreal documentWidth, const QList<int>& itemCounts)
{
    const std::optional<CollectionViewLayoutAttributes> current = layout.layoutAttributesForItem(from);
    if (!current)
        return std::nullopt;
    const QRectF frame = current->frame;
    // Far enough to pass a section's header and footer between two lines.
    const qreal reach = std::max<qreal>(frame.height() * 3, 400);
    const qreal width = std::max(documentWidth, frame.right()) + 1;
    // The search starts at the middle of the current frame and ends `reach` past its edge. A frame
    // 300 high at y 1000 has a reach of 900: downwards that searches 1150 to 2200, upwards 100 to
    // 1150.
    const QRectF searched = below ? QRectF(0, frame.center().y(), width, frame.height() / 2 + reach)
                                  : QRectF(0, frame.top() - reach, width, reach + frame.height() / 2);
    std::optional<CollectionViewLayoutAttributes> best;
    auto lineDistance = [&](const QRectF& other) { return below ? other.top() - frame.top() : frame.top() - other.top(); };
    for (const CollectionViewLayoutAttributes& attributes : layout.layoutAttributesForElements(searched)) {
        if (attributes.representedElementKind || !isWithinCounts(attributes.indexPath, itemCounts))
            continue;
        // Measured from top edge to top edge, positive in the direction of travel. Less than half
        // the frame's height counts as the same line, which rules out `from` itself (0) and items
        // on the other side (negative).
        const qreal distance = lineDistance(attributes.frame);
        if (distance < frame.height() / 2)
            continue;
        if (!best) {
            best = attributes;
            continue;
        }
        const qreal bestDistance = lineDistance(best->frame);
        // Candidates whose tops differ by less than half the frame's height share a line, and
        // there the centre nearest across wins; otherwise the nearer line does. For a frame 100
        // high, distances of 120 and 130 are one line, while 240 is a farther one and loses.
        const bool sameLine = std::abs(distance - bestDistance) < frame.height() / 2;
        if ((!sameLine && distance < bestDistance)
            || (sameLine && std::abs(attributes.frame.center().x() - frame.center().x())
                                < std::abs(best->frame.center().x() - frame.center().x())))
            best = attributes;
    }
    return best ? std::optional<IndexPath>(best->indexPath) : std::nullopt;
}

QList<IndexPath> CollectionViewSelection::sortedIndexPaths() const
{
    return sorted(m_selected);
}

CollectionViewSelection::Change CollectionViewSelection::change(const QList<IndexPath>& select,
                                                                const QList<IndexPath>& deselect,
                                                                const QList<int>& itemCounts)
{
    Change change;
    // An item named in both lists ends up selected, and if it was selected before it appears in
    // both halves of the result. Deselected paths are not held against the counts, so one that no
    // longer names an item can still be removed.
    for (const IndexPath& path : sorted(deselect)) {
        if (m_selected.removeAll(path) > 0)
            change.deselected.append(path);
    }
    for (const IndexPath& path : sorted(select)) {
        if (!isWithinCounts(path, itemCounts) || m_selected.contains(path))
            continue;
        m_selected.append(path);
        change.selected.append(path);
    }
    return change;
}

std::optional<CollectionViewSelection::Request> CollectionViewSelection::requestForClick(
    const IndexPath& indexPath, Qt::KeyboardModifiers modifiers, const ShouldSelect& shouldSelect) const
{
    if (!m_selectable)
        return std::nullopt;
    const bool toggle = m_allowsMultipleSelection && (modifiers & (Qt::ControlModifier | Qt::MetaModifier));
    const bool wasSelected = m_selected.contains(indexPath);
    if (toggle && wasSelected) {
        if (m_allowsEmptySelection || m_selected.size() > 1)
            return Request{{}, {indexPath}};
        return std::nullopt;
    }
    Request request;
    if (!wasSelected) {
        request.select = {indexPath};
        // Asked only about an item that is not selected yet. If it leaves nothing, the whole click
        // is dropped and the items selected so far stay.
        if (shouldSelect)
            request.select = shouldSelect(request.select);
        if (request.select.isEmpty())
            return std::nullopt;
    }
    // A plain click on the only selected item gets here with nothing to add or remove, and yields
    // a request with both lists empty.
    if (!toggle) {
        for (const IndexPath& path : m_selected) {
            if (path != indexPath)
                request.deselect.append(path);
        }
    }
    return request;
}

std::optional<CollectionViewSelection::Request> CollectionViewSelection::requestForBackgroundClick() const
{
    if (m_selectable && m_allowsEmptySelection && !m_selected.isEmpty())
        return Request{{}, m_selected};
    return std::nullopt;
}

void CollectionViewSelection::follow(const CollectionViewBatchUpdate& batch)
{
    QList<IndexPath> selected;
    for (const IndexPath& path : std::as_const(m_selected)) {
        // No new place means the item was deleted. The others keep the order in which they were
        // selected; the current item is not touched here.
        if (const std::optional<IndexPath> target = batch.newPlace(path))
            selected.append(*target);
    }
    m_selected = selected;
}

void CollectionViewSelection::keepCurrentWithin(const QList<int>& itemCounts)
{
    if (!m_current || isWithinCounts(*m_current, itemCounts))
        return;
    const int section = m_current->section;
    // With counts 5, 2 a current item {1, 4} becomes {1, 1}.
    if (section < itemCounts.size() && itemCounts[section] > 0)
        m_current = IndexPath{section, itemCounts[section] - 1};
    else
        m_current = itemBeside(IndexPath{0, -1}, 1, itemCounts);
}

} // namespace lumivast::platform
