/*
 * Computes when the tile row scrolls, which tiles count as shown and where the arrows page to.
 * visibleRange() supplies the rule and shownTiles() the counting; the resulting range feeds the
 * paging targets.
 */
#include "LumivastStreamingAppKit/widgets/HomePageStripLayout.h"

#include <algorithm>

namespace lumivast::homepagestrip {

qreal contentWidth(int tileCount)
{
    // A negative count gives 0; ten tiles give 96 x 10 = 960, which a strip 960 wide still holds
    // without scrolling.
    return (cellSpacing + 2 + cellWidth) * std::max(tileCount, 0);
}

bool scrollsHorizontally(int tileCount, qreal stripWidth)
{
    return contentWidth(tileCount) > stripWidth;
}

VisibleRange shownTiles(QList<TileFrame> tiles, const std::function<bool(const QRectF&)>& isShown)
{
    tiles.removeIf([&isShown](const TileFrame& tile) { return !isShown(tile.frame); });
    // The first and last items are read from the ends, so the tiles must be in left-to-right order
    // whatever order they came in.
    std::sort(tiles.begin(), tiles.end(), [](const TileFrame& a, const TileFrame& b) { return a.frame.left() < b.frame.left(); });
    VisibleRange range;
    range.count = int(tiles.size());
    if (!tiles.isEmpty()) {
        range.first = tiles.constFirst().item;
        range.last = tiles.constLast().item;
    }
    return range;
}

VisibleRange visibleRange(QList<TileFrame> tiles, const QRectF& visibleRect)
{
    return shownTiles(std::move(tiles), [&visibleRect](const QRectF& frame) {
        const bool startsInside = frame.left() >= visibleRect.left();
        // A tile 86 wide needs 0.7 x (86 + 8) = 65.8 points in view from its left edge.
        const bool mostlyShown = visibleRect.left() + visibleRect.width() >= frame.left() + visibleShare * (frame.width() + cellSpacing);
        return startsInside && mostlyShown;
    });
}

bool leftArrowEnabled(int firstVisibleItem)
{
    return firstVisibleItem != 0;
}

bool rightArrowEnabled(int lastVisibleItem, int tileCount)
{
    return lastVisibleItem != tileCount - 1;
}

std::optional<int> leftPagingTarget(const VisibleRange& range)
{
    if (!range.first)
        return std::nullopt;
    return std::max(*range.first - 1, 0);
}

std::optional<int> rightPagingTarget(const VisibleRange& range, int tileCount)
{
    if (!range.last || tileCount <= 0)
        return std::nullopt;
    // With 12 tiles, last 4 and count 5 give 9; last 9 would give 14, held to 11.
    return std::min(*range.last + range.count, tileCount - 1);
}

} // namespace lumivast::homepagestrip
