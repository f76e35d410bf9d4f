#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayout.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionViewLayoutAttributes.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>

namespace lumivast {

// What the centring step reads of its grid: the base flow layout's answers (items left-aligned
// in rows, with the grid's item size, spacing and insets) and the grid's own numbers.
class CenteringFlowLayoutContext : public platform::WeaklyReferenced<CenteringFlowLayoutContext> {
public:
    virtual ~CenteringFlowLayoutContext() = default;

    virtual int numberOfSections() const = 0;
    virtual int numberOfItemsInSection(int section) const = 0;
    // The base flow layout's frames; none for an element it does not place.
    virtual std::optional<platform::CollectionViewLayoutAttributes> baseLayoutAttributesForItem(
        const platform::IndexPath& indexPath) const = 0;
    virtual std::optional<platform::CollectionViewLayoutAttributes> baseLayoutAttributesForSupplementaryElement(
        platform::SupplementaryElementKind kind, const platform::IndexPath& indexPath) const = 0;
    // The layout's minimum spacing between neighbours of a row.
    virtual qreal minimumInteritemSpacing() const = 0;
    // The grid delegate's spacing for one section, when it gives one.
    virtual std::optional<qreal> minimumInteritemSpacingForSection(int section) const { return std::nullopt; }
    // The grid's visible width less the left and right content insets of its scroll area; 0
    // for a grid that is in no scroll area.
    virtual qreal availableWidth() const = 0;
};

// Lays a grid's items out as the base flow layout does (same sizes, rows and vertical places)
// and then moves every row sideways so that it is centred in the available width, keeping the
// spacing between neighbours: a short last row sits in the middle, a row wider than the width
// overflows equally on both sides. A row is the run of neighbouring items of a section whose base
// frames meet the band (0, y, width, height) of the item asked for; frames of no width or height
// meet nothing, so such items - and every item of a grid with no available width - get no
// attributes. The base layout's attributes are copied, never changed.
//
// The base frames are those of the flow layout it is, over the grid it serves, unless a context
// is set in its place. Centred rows are cached, row by row as items are asked for, until the next
// prepare(); a bounds change always invalidates the layout, so a resized grid is centred again at
// once. Main thread only.
class CenteringCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    CenteringCollectionViewFlowLayout();
    ~CenteringCollectionViewFlowLayout() override;

    // Held weakly; an empty one answers nothing.
    void setContext(platform::WeakReference<CenteringFlowLayoutContext> context) { m_context = std::move(context); }

    // Forgets every centred row.
    void prepare() override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF&) const override { return true; }
    bool shouldInvalidateLayoutForPreferredLayoutAttributes() const { return true; }

    std::optional<platform::CollectionViewLayoutAttributes> layoutAttributesForItem(const platform::IndexPath& indexPath) override;
    // Every item whose centred frame meets the rectangle, section by section, each section's items
    // followed by its header and footer (as the base layout gives them, whether they meet the
    // rectangle or not).
    QList<platform::CollectionViewLayoutAttributes> layoutAttributesForElements(const QRectF& rect) override;

private:
    class OwnFlow;

    std::optional<platform::CollectionViewLayoutAttributes> centeredAttributes(const platform::IndexPath& indexPath);

    std::unique_ptr<OwnFlow> m_ownFlow;
    platform::WeakReference<CenteringFlowLayoutContext> m_context;
    QHash<platform::IndexPath, platform::CollectionViewLayoutAttributes> m_attrCache;
};

} // namespace lumivast
