#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QMarginsF>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <optional>

class QAbstractScrollArea;

namespace lumivast::platform {

// What scrolling asks of the grid it serves.
class CollectionViewScrollingGrid {
public:
    // The scroll area whose scroll bars hold the offset; animations are its children.
    virtual QAbstractScrollArea& scrollArea() = 0;
    // The size of the document, once laid out.
    virtual QSizeF contentSize() const = 0;
    // The insets changed: every view's place is stale and the layout may need preparing again.
    virtual void contentInsetsDidChange() = 0;
    // The united frame of the items in the document, laid out first; none for items the layout
    // does not place.
    virtual std::optional<QRectF> laidOutFrameOfItems(const QList<IndexPath>& indexPaths) = 0;

protected:
    ~CollectionViewScrollingGrid() = default;
};

// Where a grid's document stands in its viewport: the content insets around it, the offset the
// scroll bars hold, animated scrolls, and scrolling items into view. Belongs to one grid and
// lives as long as it. Main thread only.
//
// Content insets add room around the document that scrolls with it: at rest the first line sits
// below the top inset, and the end can be scrolled clear of a bar laid over the bottom.
class CollectionViewScrolling {
public:
    enum class ScrollPosition {
        // The least scroll that shows the items whole.
        nearest,
        top,
        centeredVertically,
        bottom,
        left,
        centeredHorizontally,
        right,
    };

    explicit CollectionViewScrolling(CollectionViewScrollingGrid& grid);

    QMarginsF contentInsets() const { return m_contentInsets; }
    void setContentInsets(const QMarginsF& insets);
    // The document point at the viewport's top left (less than 0 in an inset).
    QPointF contentOffset() const;
    // Clamped to what the scroll bars allow; an animated scroll takes 0.2 s. The completion runs
    // once the grid stands there: at once without animation, else at the animation's end; an
    // animation that a later scroll replaces never runs its completion.
    void setContentOffset(const QPointF& offset, bool animated = false, std::function<void()> completion = {});
    // The part of the document the viewport shows.
    QRectF visibleRect() const;
    // Scrolls so that the items' united frame stands at the position, inside the content
    // insets; nothing for items the layout does not place (the completion then runs at once).
    // The completion runs as setContentOffset()'s.
    void scrollToItems(const QList<IndexPath>& indexPaths, ScrollPosition position, bool animated = false,
                       std::function<void()> completion = {});

    // The viewport's size less the content insets.
    QSizeF insetViewportSize() const;
    // The document with the insets, in whole pixels.
    QSize insetContentSize() const;
    // Sets the scroll bars' ranges and steps to the document with its insets.
    void updateScrollBars();
    // The visible rect and half its extent around it: where elements have views.
    QRectF prefetchRect() const;
    QPoint viewportPointFor(const QPointF& documentPoint) const;

private:
    // The viewport's size, also before the grid was first shown.
    QSize viewportSize() const;

    CollectionViewScrollingGrid& m_grid;
    QMarginsF m_contentInsets;
};

} // namespace lumivast::platform
