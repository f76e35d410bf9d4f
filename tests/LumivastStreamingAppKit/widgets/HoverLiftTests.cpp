/*
 * Drives HoverLift on shown widgets and checks both the state it reports and the pixels it leaves.
 * The fixture lays out three coloured tiles on a grey ground. A test puts a lift on one of them,
 * flips its hovered state and runs the main queue until the lift settles, since a Qt animation
 * advances only while events are processed. The first test compares three styles at both ends of a
 * run, the second breaks a run off part way, and the third reads colours from grabbed pictures and
 * the stacking order from the ground's children.
 */
#include "LumivastStreamingAppKit/widgets/HoverLift.h"

#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QGraphicsEffect>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

using namespace lumivast;

// Three tiles side by side on a light ground, so that a lift that grows past its own tile and
// its shadow show in a picture.
class HoverLiftTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Tiles start at x 20, 123 and 226 and span y 40 to 159, which leaves room around them. At
        // scale 1.15 a tile of 100 x 120 gains 7.5 px at each side and 9 px above and below, so it
        // and its shadow are not cut off at the ground's edge.
        ground.resize(360, 200);
        ground.setAutoFillBackground(true);
        QPalette palette = ground.palette();
        palette.setColor(QPalette::Window, QColor(235, 235, 235));
        ground.setPalette(palette);
        const QColor colours[] = {QColor(200, 40, 40), QColor(40, 120, 200), QColor(40, 160, 80)};
        for (int i = 0; i < 3; ++i) {
            auto* tile = new QWidget(&ground);
            tile->setAutoFillBackground(true);
            QPalette tilePalette = tile->palette();
            tilePalette.setColor(QPalette::Window, colours[i]);
            tile->setPalette(tilePalette);
            tile->setGeometry(20 + i * 103, 40, 100, 120); // 3 apart, as in the grids
            tiles.push_back(tile);
        }
        ground.show();
    }

    // Grabbing the ground rather than one tile brings in the stacking, the neighbours and whatever
    // a lift paints outside its tile. The save is checked with EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value.
    QImage picture(const QString& name)
    {
        const QImage image = ground.grab().toImage();
        EXPECT_TRUE(image.save(QDir(test::testArtifactsFolder("windows")).filePath(name)));
        return image;
    }

    // Owns the tiles as their parent; the vector merely points at them.
    QWidget ground;
    std::vector<QWidget*> tiles;
};

// The lifts the poster tiles use: the saved titles', the discovery grid's, and a stronger one.
const HoverLiftStyle savedTitles{.milliseconds = 200, .restingAlpha = 0.85, .hoveredAlpha = 1.0, .scale = 1.06,
                                 .shadowRadius = 5, .raisesAboveNeighbours = true};
// Leaves raisesAboveNeighbours at its default, and the last test relies on that to see a lift that
// does not change the stacking order.
const HoverLiftStyle discovery{.milliseconds = 200, .restingAlpha = 0.85, .hoveredAlpha = 1.0, .scale = 1.06, .shadowRadius = 5};
const HoverLiftStyle strong{.milliseconds = 200, .restingAlpha = 0.75, .hoveredAlpha = 1.0, .scale = 1.15,
                            .shadowRadius = 5, .raisesAboveNeighbours = true};

TEST_F(HoverLiftTest, aHoveredTileRunsToItsStylesLiftAndBackToRestOverTheDuration)
{
    struct Row {
        const char* name;
        HoverLiftStyle style;
    };
    const Row rows[] = {{"saved titles", savedTitles}, {"discovery", discovery}, {"strong", strong}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share the middle tile, so a row must leave it as it found it.
        QWidget* tile = tiles[1];
        auto* lift = new HoverLift(tile, row.style);
        QList<qreal> alphas;
        // Connected before the first hover, so the list holds the alphas of the run up from its
        // start.
        QObject::connect(lift, &HoverLift::alphaChanged, [&alphas](qreal alpha) { alphas << alpha; });
        EXPECT_DOUBLE_EQ(lift->alpha(), row.style.restingAlpha);
        EXPECT_DOUBLE_EQ(lift->scale(), 1.0);
        EXPECT_FALSE(lift->isLifted());
        EXPECT_FALSE(tile->graphicsEffect()) << "a tile at rest is drawn plainly";

        lift->setHovered(true);
        // Both hold before the queue has run at all: the tile counts as lifted from the start of
        // the run, not from its end.
        EXPECT_TRUE(lift->isAnimating());
        EXPECT_TRUE(lift->isLifted());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !lift->isAnimating(); }));
        EXPECT_DOUBLE_EQ(lift->progress(), 1.0);
        EXPECT_DOUBLE_EQ(lift->alpha(), row.style.hoveredAlpha);
        EXPECT_NEAR(lift->scale(), row.style.scale, 1e-9);
        EXPECT_DOUBLE_EQ(lift->shadowRadius(), row.style.shadowRadius);
        ASSERT_GE(alphas.size(), 3) << "the alpha steps, it does not jump";
        EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
        EXPECT_DOUBLE_EQ(alphas.back(), row.style.hoveredAlpha);
        // For a tile 100 wide the drawn width is 106 at scale 1.06 and 115 at 1.15. The centre is
        // taken through QRectF because QRect::center() rounds to whole pixels: for x 123 and width
        // 100 it gives 172 instead of 173.
        const QRectF drawn = lift->drawnGeometry();
        EXPECT_NEAR(drawn.width(), tile->width() * row.style.scale, 1e-6);
        EXPECT_NEAR(drawn.center().x(), QRectF(tile->geometry()).center().x(), 1e-6) << "grown about the centre";
        EXPECT_NEAR(drawn.center().y(), QRectF(tile->geometry()).center().y(), 1e-6);

        lift->setHovered(false);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return !lift->isAnimating(); }));
        EXPECT_DOUBLE_EQ(lift->progress(), 0.0);
        EXPECT_DOUBLE_EQ(lift->alpha(), row.style.restingAlpha);
        EXPECT_FALSE(lift->isLifted());
        EXPECT_FALSE(tile->graphicsEffect()) << "back at rest, the tile is drawn plainly again";
        // Deleted before the next row puts its own lift on this tile and expects it at rest
        // without an effect.
        delete lift;
    }
}

TEST_F(HoverLiftTest, aLaterCallTakesOverFromWhereTheLiftStands)
{
    // Slow enough to be caught half way on a busy machine.
    HoverLiftStyle slow = strong;
    slow.milliseconds = 3000;
    HoverLift lift(tiles[0], slow);
    lift.setHovered(true);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return lift.progress() > 0.05; }));
    const qreal partWay = lift.progress();
    // Guards the premise: had the run already finished, the rest of the test would prove nothing
    // about taking over.
    ASSERT_LT(partWay, 1.0);

    // Left before the end: back to rest from there, never first up to the full lift.
    lift.setHovered(false);
    // Sampled on each check of the wait, so a detour upwards shows even though the lift ends at
    // rest. If the run was left at 0.06, the limit below is 0.11, while a lift that first finished
    // its run would record 1.0.
    qreal highest = lift.progress();
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] {
            highest = std::max(highest, lift.progress());
            return !lift.isAnimating();
        },
        10000));
    EXPECT_LE(highest, partWay + 0.05);
    EXPECT_DOUBLE_EQ(lift.progress(), 0.0);
    EXPECT_FALSE(lift.isLifted());

    // Hovered again while settling back: the lift stays worn and comes up again.
    lift.setHovered(true);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return lift.progress() > 0.05; }));
    // No events run between these two calls, so the second must turn the lift round before it has
    // moved, without dropping the lifted state in between.
    lift.setHovered(false);
    lift.setHovered(true);
    EXPECT_TRUE(lift.isLifted());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !lift.isAnimating(); }, 10000));
    EXPECT_TRUE(lift.isLifted());
    EXPECT_DOUBLE_EQ(lift.progress(), 1.0);

    // At once, without the animation.
    lift.setHovered(false, false);
    // Checked without running the queue: the unanimated call must have settled the state by the
    // time it returns.
    EXPECT_FALSE(lift.isAnimating());
    EXPECT_DOUBLE_EQ(lift.progress(), 0.0);
    EXPECT_FALSE(lift.isLifted());
}

TEST_F(HoverLiftTest, aRaisedTileIsDrawnGrownOverItsNeighboursWithAShadow)
{
    QWidget* left = tiles[0];
    QWidget* middle = tiles[1];
    const QImage atRest = picture("hover-lift-rest.png");
    // The middle tile starts at x 123, so this point lies at x 118, inside the left tile, which
    // ends at 119. Grown by 7.5 px, the middle tile reaches back to 115.5 and covers it.
    const QPoint pastItsEdge(middle->geometry().left() - 5, middle->geometry().center().y());
    EXPECT_EQ(atRest.pixelColor(pastItsEdge), QColor(200, 40, 40)) << "the left neighbour, at rest";

    HoverLift lift(middle, strong);
    lift.setHovered(true, false);
    // The effect is waited for even though the hover is not animated, so it may arrive with a
    // later event.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return middle->graphicsEffect(); }));
    // Qt paints siblings in the order of the child list, so the last child is the one on top.
    EXPECT_EQ(ground.children().last(), middle) << "raised above its neighbours";
    const QImage lifted = picture("hover-lift-lifted.png");
    // 15 % larger: 7.5 px past each side, over the neighbour 3 px away.
    EXPECT_EQ(lifted.pixelColor(pastItsEdge), QColor(40, 120, 200));
    EXPECT_EQ(lifted.pixelColor(middle->geometry().center()), QColor(40, 120, 200));
    // Below the grown tile the ground is shaded, not its own grey.
    const QPoint belowIt(middle->geometry().center().x(), middle->geometry().bottom() + 11);
    const QColor shade = lifted.pixelColor(belowIt);
    EXPECT_LT(shade.lightness(), QColor(235, 235, 235).lightness());
    EXPECT_GT(shade.lightness(), 100) << "a soft shadow, not a black edge";

    // A lift that does not raise leaves its neighbour on top where they meet.
    HoverLift underneath(left, discovery);
    underneath.setHovered(true, false);
    // The first lift is still in force, so the middle tile is last already; a raise of the left
    // tile would have put that one last instead.
    EXPECT_EQ(ground.children().last(), middle);
}

} // namespace
