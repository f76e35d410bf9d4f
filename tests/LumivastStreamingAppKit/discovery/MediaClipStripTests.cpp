#include "LumivastStreamingAppKit/discovery/MediaClipStrip.h"

#include <gtest/gtest.h>

using namespace lumivast;

namespace {

// Clips laid side by side from x = 0, as the strip lays them out.
QList<ClipItemFrame> laidOut(int first, int last)
{
    QList<ClipItemFrame> frames;
    for (int index = last; index >= first; --index) // in no particular order, as views are handed out
        frames.append({index, index * (kClipCellWidth + kClipCellSpacing), kClipCellWidth});
    return frames;
}

} // namespace

TEST(MediaClipStrip, arrowsFollowTheFullyVisibleClips)
{
    struct Row {
        const char* name;
        QList<ClipItemFrame> visible;
        qreal visibleX;
        int clipCount;
        std::optional<std::pair<bool, bool>> hidden; // back, forward
        int first;
        int last;
        qreal visibleWidth = 700;
    };
    const QList<Row> rows = {
        {"one clip: nothing changes", laidOut(0, 0), 0, 1, std::nullopt, 0, 0},
        {"all clips wholly visible", laidOut(0, 2), 0, 3, std::make_pair(true, true), 0, 2},
        {"at the start of a long strip", laidOut(0, 3), 0, 8, std::make_pair(true, false), 0, 2},
        // [10, 710]: clip 0 is cut on the left, clip 3 (642 to 852) on the right.
        {"clip 0 partly scrolled out", laidOut(0, 4), 10, 8, std::make_pair(false, false), 1, 2},
        // [1008, 1708]: the last clip ends at 7 x 214 + 210 = 1708.
        {"scrolled to the end", laidOut(4, 7), 7 * 214 + 210 - 700, 8, std::make_pair(false, true), 5, 7},
        // A strip narrower than two clips: [100, 400] cuts both.
        {"no clip wholly visible", {{0, 0, 210}, {1, 214, 210}}, 100, 2, std::nullopt, 0, 0, 300},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<ClipStripArrowState> state = clipStripArrowState(row.visible, row.visibleX, row.visibleWidth, row.clipCount);
        ASSERT_EQ(state.has_value(), row.hidden.has_value());
        if (!state)
            continue;
        EXPECT_EQ(state->backArrowHidden, row.hidden->first);
        EXPECT_EQ(state->forwardArrowHidden, row.hidden->second);
        EXPECT_EQ(state->firstVisibleIndex, row.first);
        EXPECT_EQ(state->lastVisibleIndex, row.last);
    }
}

TEST(MediaClipStrip, arrowClicksBringTheNextClipInBesideTheArrow)
{
    // The first fully visible clip is clip 3 at x 642: clip 2 (at 428) comes in right of a
    // 30-wide arrow and its spacing.
    EXPECT_EQ(backScrollTarget(3, QRectF(642, 0, 210, 118), 30), 642.0 - 210 - 4 - 34);
    EXPECT_EQ(backScrollTarget(0, QRectF(0, 0, 210, 118), 30), std::nullopt);
    EXPECT_EQ(backScrollTarget(std::nullopt, QRectF(), 30), std::nullopt);

    // The last fully visible clip is clip 2 of 5 in a 700-wide strip: clip 3 ends at 856.
    EXPECT_EQ(forwardScrollTarget(2, 5, 30, 700), 30.0 + 214 * 4 - 700);
    EXPECT_EQ(forwardScrollTarget(4, 5, 30, 700), std::nullopt);
    EXPECT_EQ(forwardScrollTarget(std::nullopt, 5, 30, 700), std::nullopt);
}

TEST(MediaClipStrip, theWatchButtonIsSixteenWiderThanItsTitleOrSixtyTwoForAVeryShortOne)
{
    const QList<std::pair<qreal, qreal>> rows = {{10, 62}, {17.9, 62}, {18, 34}, {40, 56}, {100, 116}};
    for (const auto& [measured, width] : rows) {
        SCOPED_TRACE(measured);
        EXPECT_EQ(watchNowButtonWidth(measured), width);
    }
}
