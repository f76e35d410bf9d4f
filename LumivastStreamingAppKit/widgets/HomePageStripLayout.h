#pragma once

#include <QList>
#include <QRectF>

#include <functional>
#include <optional>

namespace lumivast {

// The arithmetic of the home page's channel strip: one row of tiles that either fits the strip
// (centred, no paging) or scrolls sideways and is paged a screenful at a time with two arrows.
// Pure functions of frames and counts, so the strip's widget only measures and shows.
namespace homepagestrip {

inline constexpr qreal cellWidth = 86;
inline constexpr qreal cellHeight = 119;
inline constexpr qreal cellSpacing = 8;
// The share of a tile (with its spacing) that must be in view for the tile to count as shown.
inline constexpr qreal visibleShare = 0.7;

// The width the row is taken to need: (spacing + 2 + width) per tile, 96 points.
qreal contentWidth(int tileCount);
// Strictly wider than the strip: the row scrolls sideways and is paged.
bool scrollsHorizontally(int tileCount, qreal stripWidth);

// A tile laid out in the strip's document (its whole row).
struct TileFrame {
    int item = 0;
    QRectF frame;
};

// The tiles counted as shown, left to right: those whose left edge lies inside the visible
// rectangle and of which 70 % of the width plus the spacing is in view. The first and last are
// none when no tile counts.
struct VisibleRange {
    int count = 0;
    std::optional<int> first;
    std::optional<int> last;
    bool operator==(const VisibleRange&) const = default;
};
VisibleRange visibleRange(QList<TileFrame> tiles, const QRectF& visibleRect);
// The tiles whose frame `isShown` accepts, as a range left to right: the rule of what counts as
// shown is the strip's own, the counting is shared by every strip.
VisibleRange shownTiles(QList<TileFrame> tiles, const std::function<bool(const QRectF&)>& isShown);

// An arrow is enabled unless the row already shows its end on that side.
bool leftArrowEnabled(int firstVisibleItem);
bool rightArrowEnabled(int lastVisibleItem, int tileCount);

// Where a page left or right scrolls to (the tile to stand at the strip's trailing edge): left
// one before the first shown, at least the first tile; right the last shown plus the number
// shown, at most the last tile. None while no range is known, or for a row without tiles.
std::optional<int> leftPagingTarget(const VisibleRange& range);
std::optional<int> rightPagingTarget(const VisibleRange& range, int tileCount);

} // namespace homepagestrip

} // namespace lumivast
