#pragma once

#include <QHashFunctions>
#include <QRectF>

#include <compare>
#include <optional>

namespace lumivast::platform {

// An element's place in a sectioned tile grid.
struct IndexPath {
    int section = 0;
    int item = 0;
    auto operator<=>(const IndexPath&) const = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0)
{
    return qHashMulti(seed, path.section, path.item);
}

// The views of a grid that are no items.
enum class SupplementaryElementKind { sectionHeader, sectionFooter };

// Where a layout puts one element of the grid. Frames are in the grid's document coordinates
// (y grows downwards, as in the grid's scroll area).
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    // None for an item.
    std::optional<SupplementaryElementKind> representedElementKind;
    QRectF frame;
    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

// Whether two frames overlap with some area; a frame of no width or height meets nothing.
inline bool framesIntersect(const QRectF& a, const QRectF& b)
{
    if (a.width() <= 0 || a.height() <= 0 || b.width() <= 0 || b.height() <= 0)
        return false;
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}

} // namespace lumivast::platform
