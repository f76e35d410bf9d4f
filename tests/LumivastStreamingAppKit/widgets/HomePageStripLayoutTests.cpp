/*
 * Checks the arithmetic of a row of tiles that scrolls sideways: whether it overflows, which tiles
 * count as shown, where paging goes and when the arrows are enabled. The functions take plain
 * numbers and frames, so no widget is created. A VisibleRange joins the steps: it is measured from
 * tile frames and a view rectangle, and its count, first and last then give the paging targets.
 */
#include "LumivastStreamingAppKit/widgets/HomePageStripLayout.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>

using namespace lumivast;
using namespace lumivast::homepagestrip;

namespace {

// Tiles as the strip's sideways row places them: 86 wide, 8 apart, from x = 0.
QList<TileFrame> row(int count)
{
    QList<TileFrame> tiles;
    for (int item = 0; item < count; ++item)
        tiles.append({item, QRectF(item * 94.0, 5, 86, 119)});
    return tiles;
}

// Used in failure messages; an unset first or last prints as a dash, so a range without tiles
// reads 0 [-, -].
std::string text(const VisibleRange& range)
{
    return QStringLiteral("%1 [%2, %3]")
        .arg(range.count)
        .arg(range.first ? QString::number(*range.first) : QStringLiteral("-"))
        .arg(range.last ? QString::number(*range.last) : QStringLiteral("-"))
        .toStdString();
}

} // namespace

TEST(HomePageStripLayout, theRowScrollsSidewaysOnlyWhenStrictlyWiderThanTheStrip)
{
    struct Row {
        int tiles;
        qreal stripWidth;
        bool sideways;
    };
    // The expected widths come to 96 points a tile, 7 x 96 = 672, not the 94 point step of row().
    // At 672 the row just fits and does not scroll.
    const Row rows[] = {
        {10, 700, true},  // 960 points
        {5, 700, false},  // 480
        {7, 672, false},  // exactly as wide
        {7, 671.5, true},
        {1, 95, true},
        {0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.tiles << " tiles in " << row.stripWidth);
        EXPECT_EQ(scrollsHorizontally(row.tiles, row.stripWidth), row.sideways);
    }
    EXPECT_EQ(contentWidth(10), 960);
}

TEST(HomePageStripLayout, aTileCountsAsShownFromItsLeftEdgeWithSeventyPercentOfItsWidthAndSpacingInView)
{
    struct Row {
        const char* what;
        QList<TileFrame> tiles;
        QRectF visible;
        VisibleRange expected;
    };
    QList<TileFrame> shuffled = row(10);
    std::reverse(shuffled.begin(), shuffled.end());
    // A tile counts when it starts no further left than the view and the point 0.7 x 94 = 65.8
    // past its left edge is still in view. In the view from 1200 to 1900, tile 12 at 1128 starts
    // too early and tile 13 at 1222 is the first. A view of 60 points is narrower than 65.8, so it
    // shows none.
    const Row rows[] = {
        {"the start of the row", row(20), QRectF(0, 0, 700, 136), {7, 0, 6}},
        // Tile 7 starts at 658: 658 + 0.7 x 94 = 723.8 is past 700.
        {"a partly shown tile at the right", row(20), QRectF(0, 0, 723, 136), {7, 0, 6}},
        {"just enough of it", row(20), QRectF(0, 0, 723.9, 136), {8, 0, 7}},
        // Tile 0 starts left of the view: it does not count even though most of it shows.
        {"scrolled by a few points", row(20), QRectF(5, 0, 700, 136), {6, 1, 6}},
        {"the end of the row", row(20), QRectF(1200, 0, 700, 136), {7, 13, 19}},
        {"frames in any order", shuffled, QRectF(0, 0, 400, 136), {4, 0, 3}},
        {"no tile", {}, QRectF(0, 0, 700, 136), {0, std::nullopt, std::nullopt}},
        {"a view narrower than a tile", row(3), QRectF(0, 0, 60, 136), {0, std::nullopt, std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const VisibleRange range = visibleRange(row.tiles, row.visible);
        EXPECT_EQ(range, row.expected) << text(range);
    }
}

TEST(HomePageStripLayout, pagingTargetsAScreenfulOnAndStopsAtEitherEnd)
{
    struct Row {
        const char* what;
        VisibleRange range;
        int tiles;
        std::optional<int> left;
        std::optional<int> right;
    };
    // Going right targets last + count, held at the last tile: 6 + 7 = 13 of 20 tiles, but 9 of
    // 10. Going left targets first - 1, held at 0.
    const Row rows[] = {
        {"first page of 7 in 20", {7, 0, 6}, 20, 0, 13},
        {"first page of 7 in 10", {7, 0, 6}, 10, 0, 9},
        {"a middle page", {7, 7, 13}, 20, 6, 19},
        {"the last page", {7, 13, 19}, 20, 12, 19},
        {"nothing measured yet", {}, 20, std::nullopt, std::nullopt},
        {"a row without tiles", {0, 0, 0}, 0, 0, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(leftPagingTarget(row.range), row.left);
        EXPECT_EQ(rightPagingTarget(row.range, row.tiles), row.right);
    }
}

TEST(HomePageStripLayout, theArrowsAreDisabledAtTheirEndOfTheRow)
{
    EXPECT_FALSE(leftArrowEnabled(0));
    EXPECT_TRUE(leftArrowEnabled(1));
    // The right arrow needs a last shown tile below tiles - 1, which is 19 here.
    EXPECT_FALSE(rightArrowEnabled(19, 20));
    EXPECT_TRUE(rightArrowEnabled(18, 20));
    // No tiles: the last tile is -1.
    EXPECT_FALSE(rightArrowEnabled(-1, 0));
}
