/*
 * Centres the rows that the base flow layout has placed from the left. A query for a rectangle
 * asks for each item in turn; an item not yet cached has its whole row gathered from the context's
 * base frames, shifted and cached, so its neighbours are then answered from the cache. By default
 * the context is OwnFlow, which leads back to this object's own base class. prepare() must run
 * whenever the base frames change, since only it empties the cache.
 */
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"

#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"

namespace lumivast {

using platform::CollectionViewFlowLayout;
using platform::CollectionViewLayoutAttributes;
using platform::IndexPath;
using platform::SupplementaryElementKind;

// The frames of the flow layout the centring layout is, over the grid it serves.
class CenteringCollectionViewFlowLayout::OwnFlow : public CenteringFlowLayoutContext {
public:
    // Keeps a plain reference to the layout, which owns this object and so outlives it.
    explicit OwnFlow(CenteringCollectionViewFlowLayout& layout) : m_layout(layout) {}

    int numberOfSections() const override
    {
        const platform::CollectionViewLayoutGrid* view = m_layout.grid();
        return view ? view->numberOfSections() : 0;
    }
    int numberOfItemsInSection(int section) const override
    {
        const platform::CollectionViewLayoutGrid* view = m_layout.grid();
        return view ? view->numberOfItemsInSection(section) : 0;
    }
    std::optional<CollectionViewLayoutAttributes> baseLayoutAttributesForItem(const IndexPath& indexPath) const override
    {
        // The qualified name bypasses the override. A plain call would enter centeredAttributes(),
        // which asks the context for the base frame, and so come back here without end.
        return m_layout.CollectionViewFlowLayout::layoutAttributesForItem(indexPath);
    }
    std::optional<CollectionViewLayoutAttributes> baseLayoutAttributesForSupplementaryElement(
        SupplementaryElementKind kind, const IndexPath& indexPath) const override
    {
        return m_layout.CollectionViewFlowLayout::layoutAttributesForSupplementaryElement(kind, indexPath);
    }
    qreal minimumInteritemSpacing() const override { return m_layout.minimumInteritemSpacing(); }
    std::optional<qreal> minimumInteritemSpacingForSection(int section) const override
    {
        return m_layout.delegateInteritemSpacing(section);
    }
    qreal availableWidth() const override
    {
        const platform::CollectionViewLayoutGrid* view = m_layout.grid();
        return view ? view->layoutAreaSize().width() : 0;
    }

private:
    CenteringCollectionViewFlowLayout& m_layout;
};

// The weak reference is taken from the OwnFlow just made, which relies on m_ownFlow being declared
// before m_context in the class.
CenteringCollectionViewFlowLayout::CenteringCollectionViewFlowLayout()
    : m_ownFlow(std::make_unique<OwnFlow>(*this)), m_context(m_ownFlow->weakReference())
{
}

// Defined here, where OwnFlow is a complete type, as the unique_ptr needs in order to delete it.
CenteringCollectionViewFlowLayout::~CenteringCollectionViewFlowLayout() = default;

void CenteringCollectionViewFlowLayout::prepare()
{
    CollectionViewFlowLayout::prepare();
    m_attrCache.clear();
}

std::optional<CollectionViewLayoutAttributes> CenteringCollectionViewFlowLayout::layoutAttributesForItem(
    const IndexPath& indexPath)
{
    return centeredAttributes(indexPath);
}

std::optional<CollectionViewLayoutAttributes> CenteringCollectionViewFlowLayout::centeredAttributes(
    const IndexPath& indexPath)
{
    if (const auto cached = m_attrCache.constFind(indexPath); cached != m_attrCache.cend())
        return *cached;
    const CenteringFlowLayoutContext* context = m_context.get();
    if (!context)
        return std::nullopt;

    const qreal availableWidth = context->availableWidth();
    const auto baseFrame = [context](int section, int item) {
        const auto attributes = context->baseLayoutAttributesForItem({section, item});
        return attributes ? attributes->frame : QRectF();
    };
    // An item the base layout does not place gets an empty frame and so a band of no height; no
    // row is found for it.
    const QRectF ownFrame = baseFrame(indexPath.section, indexPath.item);
    const QRectF band(0, ownFrame.y(), availableWidth, ownFrame.height());

    // Walks back to the row's first item. With four items to a row and item 6 asked for, items 5
    // and 4 meet the band and item 3 does not, so first becomes 4. If the walk reaches the start
    // of the section, first stays 0.
    int first = 0;
    for (int item = indexPath.item - 1; item >= 0; --item) {
        if (!platform::framesIntersect(baseFrame(indexPath.section, item), band)) {
            first = item + 1;
            break;
        }
    }

    QList<CollectionViewLayoutAttributes> row;
    const int count = context->numberOfItemsInSection(indexPath.section);
    // Collects forward from the row's start, through the item asked for, up to the first item that
    // is not placed or lies outside the band.
    for (int item = first; item < count; ++item) {
        const auto attributes = context->baseLayoutAttributesForItem({indexPath.section, item});
        if (!attributes || !platform::framesIntersect(attributes->frame, band))
            break;
        row.append(*attributes);
    }
    if (row.isEmpty())
        return std::nullopt;

    // The delegate's spacing for the section comes before the layout's general one.
    const qreal spacing =
        context->minimumInteritemSpacingForSection(indexPath.section).value_or(context->minimumInteritemSpacing());
    qreal totalWidth = 0;
    for (const CollectionViewLayoutAttributes& attributes : row)
        totalWidth += attributes.frame.width();
    // Three items of 100 with spacing 10 take 320; in a width of 400 they start at 40, 150 and
    // 260, leaving 40 on the right as well. In a width of 300 the start is -10, an overflow of 10
    // on each side.
    qreal x = (availableWidth - ((row.size() - 1) * spacing + totalWidth)) * 0.5;
    for (CollectionViewLayoutAttributes& attributes : row) {
        attributes.frame.moveLeft(x);
        x = attributes.frame.right() + spacing;
        // Stored under each item's own index path; only the horizontal position differs from the
        // base attributes.
        m_attrCache.insert(attributes.indexPath, attributes);
    }
    if (const auto placed = m_attrCache.constFind(indexPath); placed != m_attrCache.cend())
        return *placed;
    // Reached when the row holds only neighbours: an item of no width has a band that they can
    // meet, but its own frame does not.
    return std::nullopt;
}

QList<CollectionViewLayoutAttributes> CenteringCollectionViewFlowLayout::layoutAttributesForElements(const QRectF& rect)
{
    QList<CollectionViewLayoutAttributes> elements;
    const CenteringFlowLayoutContext* context = m_context.get();
    if (!context)
        return elements;
    const int sections = context->numberOfSections();
    for (int section = 0; section < sections; ++section) {
        const int count = context->numberOfItemsInSection(section);
        for (int item = 0; item < count; ++item) {
            // The rectangle is compared with centred frames, so every item has to be asked for:
            // one whose base frame lies outside the rectangle may be moved into it, and the other
            // way round.
            const auto attributes = layoutAttributesForItem({section, item});
            if (attributes && platform::framesIntersect(attributes->frame, rect))
                elements.append(*attributes);
        }
        for (const SupplementaryElementKind kind :
             {SupplementaryElementKind::sectionHeader, SupplementaryElementKind::sectionFooter}) {
            if (const auto supplementary = context->baseLayoutAttributesForSupplementaryElement(kind, {section, 0}))
                elements.append(*supplementary);
        }
    }
    return elements;
}

} // namespace lumivast
