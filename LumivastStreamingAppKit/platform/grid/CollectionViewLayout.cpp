/*
 * Works out the frames of a grid's items, headers and footers and answers questions about them. In
 * the flow layout prepare() walks the sections once and stores their frames and lines; the queries
 * only read that store, so they find nothing before the first prepare(). The setters store a value
 * and tell the grid, and the old frames stay until the grid prepares the layout again. Drop
 * targets are found in the base class through the virtual queries alone, so they work for other
 * layouts too.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"

#include <algorithm>

namespace lumivast::platform {

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryElement(
    SupplementaryElementKind, const IndexPath&)
{
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const
{
    return true;
}

void CollectionViewLayout::invalidateLayout()
{
    // Only passes the word on; nothing is recomputed here. A layout that serves no grid can be set
    // up freely, as there is no one to tell.
    if (m_grid)
        m_grid->layoutDidInvalidate();
}

// Takes two passes over the items: first for one under the point, then for the first one after it.
// It asks for the elements of the whole document, so the cost grows with the number of items.
std::optional<CollectionViewDropTarget> CollectionViewLayout::dropTargetForPoint(const QPointF& point)
{
    const CollectionViewLayoutGrid* view = m_grid;
    if (!view || view->numberOfSections() == 0)
        return std::nullopt;

    QList<CollectionViewLayoutAttributes> items;
    const QSizeF content = collectionViewContentSize();
    // The size is raised to at least 1 by 1 so that the rectangle is never empty: content of 300
    // by 0 is asked for as 300 by 1.
    for (const CollectionViewLayoutAttributes& attributes :
         layoutAttributesForElements(QRectF(QPointF(0, 0), content.expandedTo(QSizeF(1, 1))))) {
        if (!attributes.representedElementKind)
            items.append(attributes);
    }
    // Both passes return at the first match, so the order decides the answer, and a layout may
    // list its elements in another order.
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.indexPath < b.indexPath; });

    using enum CollectionViewDropOperation;
    for (const CollectionViewLayoutAttributes& attributes : items) {
        const QRectF& frame = attributes.frame;
        if (!frame.contains(point))
            continue;
        // For a frame from x 100 to 300, a point at 140 gives 0.2 (before the item), 200 gives 0.5
        // (on it) and 260 gives 0.8 (before the next). The width cannot be zero here, as QRectF
        // contains no point when it has no width.
        const qreal along = (point.x() - frame.left()) / frame.width();
        if (along < 0.25)
            return CollectionViewDropTarget{attributes.indexPath, before};
        if (along > 0.75)
            return CollectionViewDropTarget{{attributes.indexPath.section, attributes.indexPath.item + 1}, before};
        return CollectionViewDropTarget{attributes.indexPath, on};
    }
    // The point is in a gap, a margin, a header or a footer. With items at x 0 to 50 and 60 to 110
    // in one line, a point at x 55 lands before the second; a point right of the line's last item
    // goes to the first item of a later line.
    for (const CollectionViewLayoutAttributes& attributes : items) {
        const QRectF& frame = attributes.frame;
        const bool laterLine = frame.top() > point.y();
        const bool laterInLine = point.y() >= frame.top() && point.y() < frame.bottom() && frame.left() >= point.x();
        if (laterLine || laterInLine)
            return CollectionViewDropTarget{attributes.indexPath, before};
    }
    // No item comes after the point. There is at least one section, checked at the top; if the
    // last one is empty, the target is its item 0.
    const int lastSection = view->numberOfSections() - 1;
    return CollectionViewDropTarget{{lastSection, view->numberOfItemsInSection(lastSection)}, before};
}

// ---- flow layout -------------------------------------------------------------------------------

void CollectionViewFlowLayout::changed()
{
    // The setters do not compare with the old value, so setting the same value again also
    // invalidates the layout.
    invalidateLayout();
}

void CollectionViewFlowLayout::setItemSize(const QSizeF& size)
{
    m_itemSize = size;
    changed();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(qreal spacing)
{
    m_minimumLineSpacing = spacing;
    changed();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(qreal spacing)
{
    m_minimumInteritemSpacing = spacing;
    changed();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF& inset)
{
    m_sectionInset = inset;
    changed();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSizeF& size)
{
    m_headerReferenceSize = size;
    changed();
}

void CollectionViewFlowLayout::setFooterReferenceSize(const QSizeF& size)
{
    m_footerReferenceSize = size;
    changed();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction)
{
    // startOf() and endOf() follow the new direction at once, while the stored frames keep the old
    // one until prepare(); the layout must be prepared before it is asked again.
    m_scrollDirection = direction;
    changed();
}

qreal CollectionViewFlowLayout::lineExtent() const
{
    const CollectionViewLayoutGrid* view = grid();
    if (!view)
        return 0;
    const QSizeF area = view->layoutAreaSize();
    // Insets larger than the visible size could make the area negative; the lines then get an
    // extent of 0.
    return std::max<qreal>(0, isVertical() ? area.width() : area.height());
}

std::optional<qreal> CollectionViewFlowLayout::delegateInteritemSpacing(int section) const
{
    CollectionViewLayoutGrid* view = grid();
    return view ? view->delegateInteritemSpacing(section) : std::nullopt;
}

// Moves one running position along the scroll direction through each section's header, leading
// inset, lines, trailing inset and footer. Without a grid there are no sections and the content
// size is zero.
void CollectionViewFlowLayout::prepare()
{
    m_sections.clear();
    const qreal extent = lineExtent();
    // Kept so that shouldInvalidateLayoutForBoundsChange() can compare a new size with the one
    // these frames were made for.
    m_preparedLineExtent = extent;
    CollectionViewLayoutGrid* view = grid();
    const bool vertical = isVertical();

    // Rects are built in (along the scroll direction, across it) and turned at the end.
    const auto rect = [vertical](qreal along, qreal across, qreal alongSize, qreal acrossSize) {
        // rect(20, 5, 50, 80) becomes x 5, y 20, 80 wide and 50 high when scrolling vertically,
        // and x 20, y 5, 50 wide and 80 high when scrolling horizontally.
        return vertical ? QRectF(across, along, acrossSize, alongSize) : QRectF(along, across, alongSize, acrossSize);
    };
    const auto alongOf = [vertical](const QSizeF& size) { return vertical ? size.height() : size.width(); };
    const auto acrossOf = [vertical](const QSizeF& size) { return vertical ? size.width() : size.height(); };

    qreal position = 0;
    const int sectionCount = view ? view->numberOfSections() : 0;
    m_sections.reserve(size_t(sectionCount));
    for (int s = 0; s < sectionCount; ++s) {
        Section section;
        section.start = position;

        const QSizeF header =
            (view ? view->delegateHeaderSize(s) : std::nullopt).value_or(m_headerReferenceSize);
        // Only the size along the scroll direction counts; across it the header takes the full
        // extent, whatever its reference size says.
        if (alongOf(header) > 0) {
            section.header = rect(position, 0, alongOf(header), extent);
            position += alongOf(header);
        }

        const QMarginsF inset = (view ? view->delegateSectionInset(s) : std::nullopt).value_or(m_sectionInset);
        const qreal lineSpacing =
            (view ? view->delegateLineSpacing(s) : std::nullopt).value_or(m_minimumLineSpacing);
        const qreal interitem = delegateInteritemSpacing(s).value_or(m_minimumInteritemSpacing);
        const qreal acrossStart = vertical ? inset.left() : inset.top();
        const qreal acrossEnd = extent - (vertical ? inset.right() : inset.bottom());
        position += vertical ? inset.top() : inset.left();

        const int count = view->numberOfItemsInSection(s);
        section.items.resize(size_t(count));
        std::vector<QSizeF> sizes;
        int item = 0;
        while (item < count) {
            // Spacing goes between lines only, so neither the first line nor an empty section gets
            // any.
            if (!section.lines.empty())
                position += lineSpacing;
            Line line;
            line.firstItem = item;
            sizes.clear();
            qreal across = acrossStart;
            qreal thickness = 0;
            // The first item of a line is taken even if it is too wide; otherwise the outer loop
            // would never advance. With an extent of 320, items of 100 and a spacing of 10, the
            // third ends at 220 + 100 = 320 and fits, and the fourth would end at 430. It opens
            // the next line, where its size is asked for a second time.
            while (item < count) {
                const QSizeF size =
                    (view ? view->delegateItemSize({s, item}) : std::nullopt).value_or(m_itemSize);
                // A hair of room for sums of fractions that should fit exactly.
                if (line.itemCount > 0 && across + acrossOf(size) > acrossEnd + 0.001)
                    break;
                sizes.push_back(size);
                across += acrossOf(size) + interitem;
                thickness = std::max(thickness, alongOf(size));
                ++line.itemCount;
                ++item;
            }
            across = acrossStart;
            for (int k = 0; k < line.itemCount; ++k) {
                const QSizeF& size = sizes[size_t(k)];
                section.items[size_t(line.firstItem + k)] =
                    rect(position + (thickness - alongOf(size)) / 2, across, alongOf(size), acrossOf(size));
                // Space left over at the end of a line stays there; the items are not spread out
                // to fill it.
                across += acrossOf(size) + interitem;
            }
            line.start = position;
            line.end = position + thickness;
            section.lines.push_back(line);
            position += thickness;
        }
        // Both insets are added even when the section has no items.
        position += vertical ? inset.bottom() : inset.right();

        const QSizeF footer =
            (view ? view->delegateFooterSize(s) : std::nullopt).value_or(m_footerReferenceSize);
        if (alongOf(footer) > 0) {
            section.footer = rect(position, 0, alongOf(footer), extent);
            position += alongOf(footer);
        }
        section.end = position;
        m_sections.push_back(std::move(section));
    }
    // Across the scroll direction the content is as large as the line extent, even if an oversized
    // item reaches beyond it.
    m_contentSize = vertical ? QSizeF(extent, position) : QSizeF(position, extent);
}

QList<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElements(const QRectF& rect)
{
    QList<CollectionViewLayoutAttributes> elements;
    const qreal rectStart = startOf(rect);
    const qreal rectEnd = endOf(rect);
    for (int s = 0; s < int(m_sections.size()); ++s) {
        const Section& section = m_sections[size_t(s)];
        // A rough test that lets sections through which merely touch the rectangle; the frame
        // tests below decide.
        if (section.end < rectStart || section.start > rectEnd)
            continue;
        if (section.header && framesIntersect(*section.header, rect))
            elements.append({{s, 0}, SupplementaryElementKind::sectionHeader, *section.header});
        // Lines never overlap, so their ends rise with their starts.
        auto line = std::partition_point(section.lines.begin(), section.lines.end(),
                                         [rectStart](const Line& l) { return l.end <= rectStart; });
        // For lines at 0 to 50, 60 to 110 and 120 to 170 and a rectangle from 55 to 115, the
        // search skips the first, and the loop takes the second and stops at the third.
        for (; line != section.lines.end() && line->start < rectEnd; ++line) {
            for (int item = line->firstItem; item < line->firstItem + line->itemCount; ++item) {
                const QRectF& frame = section.items[size_t(item)];
                // The line meets the rectangle along the scroll direction, but single items may
                // still lie beside it or be thinner than the line.
                if (framesIntersect(frame, rect))
                    elements.append({{s, item}, std::nullopt, frame});
            }
        }
        if (section.footer && framesIntersect(*section.footer, rect))
            elements.append({{s, 0}, SupplementaryElementKind::sectionFooter, *section.footer});
    }
    return elements;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& indexPath)
{
    // Checked against the prepared sections, not the grid's present counts, so an item added since
    // then has no answer yet.
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return std::nullopt;
    const Section& section = m_sections[size_t(indexPath.section)];
    if (indexPath.item < 0 || indexPath.item >= int(section.items.size()))
        return std::nullopt;
    return CollectionViewLayoutAttributes{indexPath, std::nullopt, section.items[size_t(indexPath.item)]};
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForSupplementaryElement(
    SupplementaryElementKind kind, const IndexPath& indexPath)
{
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return std::nullopt;
    const Section& section = m_sections[size_t(indexPath.section)];
    // Every kind other than a section header is answered with the footer. The item number asked
    // for is ignored, and the answer carries item 0.
    const std::optional<QRectF>& frame = kind == SupplementaryElementKind::sectionHeader ? section.header : section.footer;
    if (!frame)
        return std::nullopt;
    return CollectionViewLayoutAttributes{{indexPath.section, 0}, kind, *frame};
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const
{
    const qreal extent = isVertical() ? newBounds.width() : newBounds.height();
    // qFuzzyCompare() is of no use near zero, hence the 1 added to both sides. Before the first
    // prepare() the stored extent is -1, which makes the right side 0, so any extent from 0 up
    // counts as a change.
    return !qFuzzyCompare(1 + extent, 1 + m_preparedLineExtent);
}

} // namespace lumivast::platform
