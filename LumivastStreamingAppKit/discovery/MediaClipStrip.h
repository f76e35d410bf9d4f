#pragma once

#include <QList>
#include <QRectF>

#include <optional>

namespace lumivast {

// The geometry of the detail page's clip strip: which arrows show and where they scroll.
// Positions are along the strip, in its document's coordinates.

// Clips are 210 x 118 with 4 between them.
inline constexpr qreal kClipCellWidth = 210;
inline constexpr qreal kClipCellHeight = 118;
inline constexpr qreal kClipCellSpacing = 4;

// One clip that has a view, and where it lies.
struct ClipItemFrame {
    int index = 0;
    qreal x = 0;
    qreal width = 0;
};

struct ClipStripArrowState {
    bool backArrowHidden = true;    // the first fully visible clip is the first clip
    bool forwardArrowHidden = true; // the last fully visible clip is the last clip
    int firstVisibleIndex = 0;
    int lastVisibleIndex = 0;
};

// The arrows for the clips that have views: of those wholly inside the visible stretch, the
// leftmost and the rightmost decide. None (the arrows stay as they are) while fewer than two
// clips have views or none is wholly visible.
std::optional<ClipStripArrowState> clipStripArrowState(const QList<ClipItemFrame>& visibleItems, qreal visibleX,
                                                       qreal visibleWidth, int clipCount);

// Where a click on the back arrow scrolls: the clip before the first fully visible one comes in
// just right of the arrow. None when the first fully visible clip is the first.
std::optional<qreal> backScrollTarget(std::optional<int> firstVisibleIndex, const QRectF& firstVisibleFrame,
                                      qreal backArrowWidth);

// Where a click on the forward arrow scrolls: the clip after the last fully visible one comes in
// just left of the arrow. None when the last fully visible clip is the last.
std::optional<qreal> forwardScrollTarget(std::optional<int> lastVisibleIndex, int clipCount, qreal forwardArrowWidth,
                                         qreal collectionViewWidth);

// The main button's width for a title measured in the bold font: 16 more than the title, or 62
// for a title under 18 wide (an empty title still leaves a button to click).
qreal watchNowButtonWidth(qreal measuredTitleWidth);

} // namespace lumivast
