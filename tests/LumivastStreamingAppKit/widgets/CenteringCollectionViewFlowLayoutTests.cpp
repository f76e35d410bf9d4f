/*
 * Tests a layout that takes rows from a left-aligned flow layout and centres each of them in the
 * available width. Grid plays the collection view: it computes the left-aligned frames once,
 * answers the layout's questions from them and counts how often it is asked. The tests hand the
 * layout a weak reference to a Grid and compare the frames it returns with worked-out positions.
 * They also cover its cache, which lasts until prepare(), and its behaviour when the grid has no
 * width or is gone.
 */
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMap>

#include <memory>

using namespace lumivast;
using platform::CollectionViewLayoutAttributes;
using platform::IndexPath;
using platform::SupplementaryElementKind;

namespace {

// A grid whose base flow layout puts the items left-aligned in rows of height 100 (each
// section starting on a new row, 20 points of header above it), wrapping when the next item
// would pass the available width.
class Grid : public CenteringFlowLayoutContext {
public:
    Grid(QList<QList<qreal>> itemWidths, qreal width, qreal spacing = 10)
        : itemWidths(std::move(itemWidths)), width(width), spacing(spacing)
    {
        // In this body the plain names width and spacing mean the parameters, and the itemWidths
        // parameter has been moved from, hence this-> for the member.
        qreal y = 0;
        for (int section = 0; section < this->itemWidths.size(); ++section) {
            y += 20;
            qreal x = 0;
            for (int item = 0; item < this->itemWidths[section].size(); ++item) {
                const qreal itemWidth = this->itemWidths[section][item];
                // The first item of a row is placed even when it is too wide. With four 100-point
                // items in 400, the fourth would span 330 to 430, so it starts a new row.
                if (x > 0 && x + itemWidth > width) {
                    x = 0;
                    // A row's height of 100 and 10 between rows. After a section's last row the
                    // same step is made, so a section of one row has the next section's items
                    // start at 20 + 110 + 20 = 150.
                    y += 110;
                }
                frames[{section, item}] = QRectF(x, y, itemWidth, itemWidth > 0 ? 100 : 0);
                x += itemWidth + spacing;
            }
            y += 110;
        }
    }

    int numberOfSections() const override { return int(itemWidths.size()); }
    int numberOfItemsInSection(int section) const override { return int(itemWidths.value(section).size()); }
    std::optional<CollectionViewLayoutAttributes> baseLayoutAttributesForItem(const IndexPath& path) const override
    {
        // Counted even for paths without a frame; the caching test compares this count before and
        // after a question.
        ++baseQuestions;
        if (!frames.contains(path))
            return std::nullopt;
        return CollectionViewLayoutAttributes{path, std::nullopt, frames[path]};
    }
    std::optional<CollectionViewLayoutAttributes> baseLayoutAttributesForSupplementaryElement(
        SupplementaryElementKind kind, const IndexPath& path) const override
    {
        ++supplementaryQuestions;
        // Answers for either kind and any section with the same frame at the top, so where a
        // header lies does not decide whether it is listed.
        return CollectionViewLayoutAttributes{{path.section, 0}, kind, QRectF(0, 0, width, 20)};
    }
    qreal minimumInteritemSpacing() const override { return spacing; }
    std::optional<qreal> minimumInteritemSpacingForSection(int section) const override
    {
        // No value means that the section has no spacing of its own and the layout's general one
        // applies.
        return sectionSpacing.contains(section) ? std::optional<qreal>(sectionSpacing[section]) : std::nullopt;
    }
    // Outside a scroll area the grid reports no width, which leaves the layout nothing to centre
    // in.
    qreal availableWidth() const override { return inScrollArea ? width : 0; }

    QList<QList<qreal>> itemWidths;
    qreal width;
    qreal spacing;
    QMap<IndexPath, QRectF> frames;
    QMap<int, qreal> sectionSpacing;
    bool inScrollArea = true;
    mutable int baseQuestions = 0;
    mutable int supplementaryQuestions = 0;
};

// The centred x of each item of section 0; -1 for an item that gets no attributes.
QList<qreal> centredXs(Grid& grid)
{
    CenteringCollectionViewFlowLayout layout;
    // The layout does not keep the grid alive; here the caller's grid outlives it.
    layout.setContext(grid.weakReference());
    QList<qreal> xs;
    for (int item = 0; item < grid.numberOfItemsInSection(0); ++item) {
        const auto attributes = layout.layoutAttributesForItem({0, item});
        xs.append(attributes ? attributes->frame.x() : -1);
    }
    return xs;
}

} // namespace

TEST(CenteringCollectionViewFlowLayout, centresEveryRowAndKeepsTheSpacing)
{
    struct Case {
        const char* name;
        QList<qreal> widths;
        qreal width;
        QList<qreal> xs;
    };
    // In the first case the row takes 3 * 100 + 2 * 10 = 320, which leaves 80, so it starts at 40
    // and goes on in steps of 110. The row of 500 leaves -100 and starts at -50. The item without
    // width ends the row, so its neighbours are centred alone at (400 - 100) / 2 = 150.
    const Case cases[] = {
        {"three 100-point items in 400", {100, 100, 100}, 400, {40, 150, 260}},
        {"a lone last item is centred", {100, 100, 100, 100}, 400, {40, 150, 260, 150}},
        {"mixed widths", {50, 150}, 400, {95, 155}},
        {"a row wider than the width overflows equally", {500}, 400, {-50}},
        {"an item of no width gets nothing and splits its row", {100, 0, 100}, 400, {150, -1, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid({c.widths}, c.width);
        EXPECT_EQ(centredXs(grid), c.xs);
    }
}

TEST(CenteringCollectionViewFlowLayout, keepsSizesAndRowsAndTakesTheSectionSpacingOfTheDelegate)
{
    Grid grid({{100, 100, 100}, {100, 100, 100}}, 400);
    // Section 1 now takes 3 * 100 + 2 * 20 = 340, so it starts at 30 and its last item lies at 30
    // + 2 * 120 = 270. The base frames were laid out with 10, so these positions must come from
    // the layout.
    grid.sectionSpacing[1] = 20;
    CenteringCollectionViewFlowLayout layout;
    layout.setContext(grid.weakReference());

    const auto first = layout.layoutAttributesForItem({1, 0});
    const auto last = layout.layoutAttributesForItem({1, 2});
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->frame, QRectF(30, grid.frames.value(IndexPath{1, 0}).y(), 100, 100));
    EXPECT_EQ(last->frame.x(), 270);
    EXPECT_EQ(first->indexPath, (IndexPath{1, 0}));
    EXPECT_EQ(layout.layoutAttributesForItem({0, 1})->frame.x(), 150) << "the layout's own spacing elsewhere";
    EXPECT_EQ(grid.frames.value(IndexPath{1, 0}).x(), 0) << "the base frames stay as they were";
}

TEST(CenteringCollectionViewFlowLayout, aGridWithoutWidthOrContextGetsNothing)
{
    Grid grid({{100, 100}}, 400);
    // The base frames are already computed, so only the missing width can keep the items from
    // getting attributes.
    grid.inScrollArea = false;
    EXPECT_EQ(centredXs(grid), (QList<qreal>{-1, -1}));

    CenteringCollectionViewFlowLayout layout;
    EXPECT_FALSE(layout.layoutAttributesForItem({0, 0}));
    EXPECT_TRUE(layout.layoutAttributesForElements(QRectF(0, 0, 1000, 1000)).isEmpty());
    {
        Grid gone({{100}}, 400);
        // The grid dies at the end of this block, and the weak reference must then read as empty
        // instead of pointing to it.
        layout.setContext(gone.weakReference());
    }
    EXPECT_FALSE(layout.layoutAttributesForItem({0, 0}));
}

TEST(CenteringCollectionViewFlowLayout, centredRowsAreCachedUntilTheNextPreparation)
{
    Grid grid({{100, 100, 100}}, 400);
    CenteringCollectionViewFlowLayout layout;
    layout.setContext(grid.weakReference());
    EXPECT_TRUE(layout.shouldInvalidateLayoutForBoundsChange(QRectF(0, 0, 600, 300)));

    // Asking for one item centres its whole row, which is why the next question about the row
    // reaches the grid no more.
    ASSERT_EQ(layout.layoutAttributesForItem({0, 0})->frame.x(), 40);
    const int questions = grid.baseQuestions;
    EXPECT_EQ(layout.layoutAttributesForItem({0, 2})->frame.x(), 260);
    EXPECT_EQ(grid.baseQuestions, questions) << "the rest of the row comes from the cache";

    // Changes only the reported width; the base frames stay. The old 40 must hold until prepare()
    // drops the cache, then (600 - 320) / 2 = 140 applies.
    grid.width = 600; // a wider grid, same rows
    EXPECT_EQ(layout.layoutAttributesForItem({0, 0})->frame.x(), 40);
    layout.prepare();
    EXPECT_EQ(layout.layoutAttributesForItem({0, 0})->frame.x(), 140);
}

TEST(CenteringCollectionViewFlowLayout, listsItemsInTheRectangleAndEachSectionsHeaderAndFooterOnce)
{
    // Section 0 breaks into rows of three and two. The first row spans 20 to 120, the second
    // starts at 130 and section 1's items at 260, so a rectangle 100 high meets the first row
    // alone.
    Grid grid({{100, 100, 100, 100, 100}, {100}}, 400);
    CenteringCollectionViewFlowLayout layout;
    layout.setContext(grid.weakReference());

    // The first row of section 0 only.
    const QList<CollectionViewLayoutAttributes> elements = layout.layoutAttributesForElements(QRectF(0, 0, 400, 100));
    QList<IndexPath> items;
    int headers = 0;
    int footers = 0;
    for (const CollectionViewLayoutAttributes& element : elements) {
        // An element without a kind is an item; the others are headers or footers.
        if (!element.representedElementKind)
            items.append(element.indexPath);
        else if (*element.representedElementKind == SupplementaryElementKind::sectionHeader)
            ++headers;
        else
            ++footers;
    }
    EXPECT_EQ(items, (QList<IndexPath>{{0, 0}, {0, 1}, {0, 2}}));
    // Section 1 counts too, although none of its items meets the rectangle: headers and footers
    // are listed for both sections.
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(footers, 2);
    // Two sections with a header and a footer each, so none is asked for twice.
    EXPECT_EQ(grid.supplementaryQuestions, 4);
}
