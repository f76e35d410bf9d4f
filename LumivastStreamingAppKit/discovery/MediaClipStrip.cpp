/*
 * Works out, from plain numbers and without touching a widget, how the clip strip's arrows and
 * scrolling behave. clipStripArrowState() finds the first and last wholly visible clips, and those
 * indexes are what the two scroll functions take. Each function answers none when there is nothing
 * to change or nowhere to scroll.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipStrip.h"

#include <algorithm>

namespace lumivast {

std::optional<ClipStripArrowState> clipStripArrowState(const QList<ClipItemFrame>& visibleItems, qreal visibleX,
                                                       qreal visibleWidth, int clipCount)
{
    if (visibleItems.size() < 2)
        return std::nullopt;
    QList<ClipItemFrame> whole;
    for (const ClipItemFrame& item : visibleItems) {
        // Both edges count as inside: with 640 visible from 0, the clip at 428 ends at 638 and is
        // whole, while the next one, at 642, is not.
        if (item.x >= visibleX && item.x + item.width <= visibleX + visibleWidth)
            whole.append(item);
    }
    if (whole.isEmpty())
        return std::nullopt;
    // The views may come in any order, so position decides which is first and last.
    std::sort(whole.begin(), whole.end(), [](const ClipItemFrame& a, const ClipItemFrame& b) { return a.x < b.x; });
    ClipStripArrowState state;
    state.firstVisibleIndex = whole.first().index;
    state.backArrowHidden = state.firstVisibleIndex == 0;
    state.lastVisibleIndex = whole.last().index;
    state.forwardArrowHidden = state.lastVisibleIndex + 1 == clipCount;
    return state;
}

std::optional<qreal> backScrollTarget(std::optional<int> firstVisibleIndex, const QRectF& firstVisibleFrame,
                                      qreal backArrowWidth)
{
    if (!firstVisibleIndex || *firstVisibleIndex == 0)
        return std::nullopt;
    // With the first whole clip at 642 and an arrow 30 wide this gives 642 - 210 - 4 - 34 = 394.
    // The clip before it starts at 428, 4 to the right of the arrow.
    return firstVisibleFrame.x() - firstVisibleFrame.width() - kClipCellSpacing - (backArrowWidth + kClipCellSpacing);
}

std::optional<qreal> forwardScrollTarget(std::optional<int> lastVisibleIndex, int clipCount, qreal forwardArrowWidth,
                                         qreal collectionViewWidth)
{
    if (!lastVisibleIndex || *lastVisibleIndex + 1 >= clipCount)
        return std::nullopt;
    // With index 2 last, an arrow 30 wide and a view of 640 this gives 30 + 214 * 4 - 640 = 246.
    // The view then ends at 886 and the arrow starts at 856, 4 past the end of clip 3 at 852.
    return forwardArrowWidth + (kClipCellWidth + kClipCellSpacing) * (*lastVisibleIndex + 2) - collectionViewWidth;
}

qreal watchNowButtonWidth(qreal measuredTitleWidth)
{
    return measuredTitleWidth < 18 ? 62 : measuredTitleWidth + 16;
}

} // namespace lumivast
