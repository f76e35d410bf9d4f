#pragma once

#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace lumivast::platform {

class CollectionViewLayout;

// Where a drop lands in a grid: on an item, or before it. "Before" the item count of a section
// is after its last item.
enum class CollectionViewDropOperation { on, before };

struct CollectionViewDropTarget {
    IndexPath indexPath;
    CollectionViewDropOperation operation = CollectionViewDropOperation::before;
    bool operator==(const CollectionViewDropTarget&) const = default;
};

// The grid a layout serves, as the layout reads it: its counts (as of its last reload or batch
// update), the size it lays its document out in, and what its delegate says of sizes and
// spacings, where it says anything (none otherwise).
class CollectionViewLayoutGrid {
public:
    virtual int numberOfSections() const = 0;
    virtual int numberOfItemsInSection(int section) const = 0;
    virtual QSizeF layoutAreaSize() const = 0;
    // The layout changed: the grid prepares it again before it next places anything.
    virtual void layoutDidInvalidate() = 0;

    virtual std::optional<QSizeF> delegateItemSize(const IndexPath& indexPath) = 0;
    virtual std::optional<QMarginsF> delegateSectionInset(int section) = 0;
    virtual std::optional<qreal> delegateLineSpacing(int section) = 0;
    virtual std::optional<qreal> delegateInteritemSpacing(int section) = 0;
    virtual std::optional<QSizeF> delegateHeaderSize(int section) = 0;
    virtual std::optional<QSizeF> delegateFooterSize(int section) = 0;

protected:
    ~CollectionViewLayoutGrid() = default;
};

// Where a grid's elements go, in the grid's document coordinates (the whole content, origin at
// its top left). A grid owns one layout at a time and tells it which grid it serves; the layout
// reads the section and item counts from the grid (counted at the last reload or batch update,
// never from the data source directly) and asks the grid's delegate for what it may vary.
//
// The grid calls prepare() before it places anything after the layout was invalidated: by
// invalidateLayout(), by a data change, or by a new visible size for which
// shouldInvalidateLayoutForBoundsChange() says so. Between two prepare() calls every answer
// stays the same, and answers must be cheap: the grid asks for the elements of its visible rect
// on every scroll step. Main thread only.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // None while the layout serves no grid.
    CollectionViewLayoutGrid* grid() const { return m_grid; }

    virtual void prepare() {}
    // The size of the whole document.
    virtual QSizeF collectionViewContentSize() const = 0;
    // Every element (items, headers, footers) whose frame meets the rectangle.
    virtual QList<CollectionViewLayoutAttributes> layoutAttributesForElements(const QRectF& rect) = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) = 0;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElement(
        SupplementaryElementKind kind, const IndexPath& indexPath);
    // Whether the grid must prepare the layout again when its visible area takes this size.
    // The base says yes for any change.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

    // Where a drop at the document point lands. The base reads the item frames near the point:
    // - over the middle half of an item: on it;
    // - over its leading quarter: before it; over its trailing quarter: before the next one;
    // - elsewhere: before the first item that comes after the point in reading order, or after
    //   the last item of the last section (before its item count).
    // None for a grid without sections.
    virtual std::optional<CollectionViewDropTarget> dropTargetForPoint(const QPointF& point);

    // Has the grid prepare the layout again before it next places anything.
    void invalidateLayout();

private:
    friend class CollectionView;
    CollectionViewLayoutGrid* m_grid = nullptr;
};

// Lays items out in lines, one section after the other: a line fills the available width
// (vertical scrolling) or height (horizontal scrolling) from the section's leading inset on, as
// many items as fit with at least the interitem spacing between them, and always at least one.
// Lines follow each other at the line spacing; an item smaller than its line is centred across
// it. A section is its header, its inset, its lines and its footer; headers and footers take
// the whole width (height) and their reference height (width); a zero reference size makes no
// header or footer.
//
// Every size and spacing comes from the layout's own values unless the grid's delegate is a
// CollectionViewDelegateFlowLayout that answers for the section or item. Every frame is worked
// out in prepare(), so a question for the visible rect costs a search among the lines.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    enum class ScrollDirection { vertical, horizontal };

    CollectionViewFlowLayout() = default;

    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    qreal minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);
    // Left, top, right, bottom, as QMarginsF has them.
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF& inset);
    QSizeF headerReferenceSize() const { return m_headerReferenceSize; }
    void setHeaderReferenceSize(const QSizeF& size);
    QSizeF footerReferenceSize() const { return m_footerReferenceSize; }
    void setFooterReferenceSize(const QSizeF& size);
    ScrollDirection scrollDirection() const { return m_scrollDirection; }
    void setScrollDirection(ScrollDirection direction);

    void prepare() override;
    QSizeF collectionViewContentSize() const override { return m_contentSize; }
    QList<CollectionViewLayoutAttributes> layoutAttributesForElements(const QRectF& rect) override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) override;
    std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryElement(
        SupplementaryElementKind kind, const IndexPath& indexPath) override;
    // Only a change of the extent the lines fill (the width when scrolling vertically).
    bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const override;

protected:
    // The width (vertical) or height (horizontal) the lines fill: the grid's visible size less
    // its content insets; 0 without a grid.
    qreal lineExtent() const;
    // The interitem spacing of a section, the delegate's when it gives one.
    std::optional<qreal> delegateInteritemSpacing(int section) const;

private:
    struct Line {
        qreal start = 0; // along the scroll direction
        qreal end = 0;
        int firstItem = 0;
        int itemCount = 0;
    };
    struct Section {
        std::optional<QRectF> header;
        std::optional<QRectF> footer;
        std::vector<QRectF> items;
        std::vector<Line> lines;
        qreal start = 0;
        qreal end = 0;
    };

    void changed();
    bool isVertical() const { return m_scrollDirection == ScrollDirection::vertical; }
    // Start and end of a rect along the scroll direction.
    qreal startOf(const QRectF& rect) const { return isVertical() ? rect.top() : rect.left(); }
    qreal endOf(const QRectF& rect) const { return isVertical() ? rect.bottom() : rect.right(); }

    QSizeF m_itemSize{50, 50};
    qreal m_minimumLineSpacing = 10;
    qreal m_minimumInteritemSpacing = 10;
    QMarginsF m_sectionInset;
    QSizeF m_headerReferenceSize;
    QSizeF m_footerReferenceSize;
    ScrollDirection m_scrollDirection = ScrollDirection::vertical;

    std::vector<Section> m_sections;
    QSizeF m_contentSize;
    qreal m_preparedLineExtent = -1;
};

} // namespace lumivast::platform
