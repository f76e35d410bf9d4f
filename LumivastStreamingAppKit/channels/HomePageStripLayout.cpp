/*
 * Holds the strip's arithmetic apart from any widget: whether the row must scroll, which tiles
 * count as shown, and where each arrow leads.
 */
#include "LumivastStreamingAppKit/channels/HomePageStripLayout.h"

#include <algorithm>

namespace lumivast::homepagestrip {

qreal contentWidth(int tileCount)
{
    // Each tile takes 86 + 8 + 2 = 96, so 5 tiles need 480; a negative count is treated as 0.
    return (cellSpacing + 2 + cellWidth) * std::max(tileCount, 0);
}

bool scrollsHorizontally(int tileCount, qreal stripWidth)
{
    return contentWidth(tileCount) > stripWidth;
}

VisibleRange visibleRange(QList<TileFrame> tiles, const QRectF& visibleRect)
{
    // A tile cut off at the left never counts; one cut off at the right still does if visibleShare
    // of its width plus spacing fits.
    tiles.removeIf([&visibleRect](const TileFrame& tile) {
        const bool startsInside = tile.frame.left() >= visibleRect.left();
        const bool mostlyShown = visibleRect.left() + visibleRect.width()
                                 >= tile.frame.left() + visibleShare * (tile.frame.width() + cellSpacing);
        return !startsInside || !mostlyShown;
    });
    // First and last are meant by position, so the order of the input does not matter.
    std::sort(tiles.begin(), tiles.end(), [](const TileFrame& a, const TileFrame& b) { return a.frame.left() < b.frame.left(); });
    VisibleRange range;
    range.count = int(tiles.size());
    if (!tiles.isEmpty()) {
        range.first = tiles.constFirst().item;
        range.last = tiles.constLast().item;
    }
    return range;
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
    // With tiles 4 to 7 shown the target is 3; at the start it stays at 0.
    return std::max(*range.first - 1, 0);
}

std::optional<int> rightPagingTarget(const VisibleRange& range, int tileCount)
{
    if (!range.last || tileCount <= 0)
        return std::nullopt;
    // With tiles 4 to 7 shown the target is 7 + 4 = 11, or 9 when there are only 10 tiles.
    return std::min(*range.last + range.count, tileCount - 1);
}

} // namespace lumivast::homepagestrip
