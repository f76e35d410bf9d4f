/*
 * Drives a CollectionView through layout, scrolling, selection, hover, drag and drop, batch
 * updates and keys, and checks the frames, tiles and delegate calls that result. Numbers supplies
 * the data and logs delegate calls as short strings. NumberTile carries the number it shows, so a
 * test can tell which item a view stands for and whether the same view was kept. GridFixture joins
 * them in a window with tiles of 100 x 100, which keeps expected places easy to work out. Some
 * tile state is static and outlives a fixture, so tests clear or restore what they use.
 */
#include "../../widgets/ControlEvents.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/grid/ListDifference.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "support/EventLoop.h"
#include "support/Keyboard.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QPainter>
#include <QScopeGuard>
#include <QDrag>
#include <QMimeData>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <QContextMenuEvent>

#include <functional>

#include <memory>

using namespace lumivast;
using platform::CollectionView;
using platform::CollectionViewDropOperation;
using platform::CollectionViewDropTarget;
using platform::CollectionViewFlowLayout;
using platform::IndexPath;
using platform::SupplementaryElementKind;

namespace {

// A tile that shows a number and remembers what the grid told it.
class NumberTile : public platform::CollectionViewItem {
public:
    // Counts constructions over all fixtures, so a test that reads it sets it to 0 before building
    // its own.
    NumberTile() { ++made; }
    static inline int made = 0;
    int number = -1;
    int reuses = 0;
    // Keeps the whole history, so a doubled or missing notification shows, which the present state
    // alone would hide.
    QList<bool> hovers;

    // Setting the number back to -1 exposes a tile that is handed out again without being filled.
    // The hover history is left alone and runs over the tile's whole life.
    void prepareForReuse() override
    {
        ++reuses;
        number = -1;
    }

    // A tile that opens itself (as the channel tiles do) rather than being selected.
    static inline bool opensItself = false;
    // Holds the tile's number, not its place: where the second section holds 10 to 14, opening 1.1
    // logs 11.
    static inline QList<int> opened;
    bool activateFromKeyboard() override
    {
        if (opensItself)
            opened << number;
        return opensItself;
    }

    // Keys a tile takes while current, and a menu it may have.
    static inline QList<int> keysTaken;
    static inline int keyTaken = 0;
    static inline int hasMenu = -1; // the number of the tile with a menu
    static inline QStringList menus;
    // Declines each key but the one a test has set, so both a key used up by the tile and one let
    // go can be seen.
    bool keyPressedWhileCurrent(const QKeyEvent& event) override
    {
        if (event.key() != keyTaken)
            return false;
        keysTaken << number;
        return true;
    }

protected:
    void hoverChanged(bool hovered) override { hovers << hovered; }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // An ignored context menu event is offered by Qt to the parent widgets, so a tile without
        // a menu leaves it to those around it.
        if (number != hasMenu)
            return event->ignore();
        // The reason and the position are part of the entry, as in "2 by keys at 49,49", so a test
        // can check where a menu would open.
        menus << QString("%1 %2 at %3,%4")
                     .arg(number)
                     .arg(event->reason() == QContextMenuEvent::Keyboard ? "by keys" : "by pointer")
                     .arg(event->pos().x())
                     .arg(event->pos().y());
        event->accept();
    }
};

// A tile with a part over all but its margin, made following no pointer (as a poster tile's card).
class CoveredTile : public NumberTile {
public:
    CoveredTile()
    {
        auto* part = new QWidget(this);
        // 4 + 92 + 4 = 100, so only a margin of 4 pixels belongs to the tile itself. The part has
        // no mouse tracking, and Qt sends such a widget no moves while no button is held.
        part->setGeometry(4, 4, 92, 92);
    }
};

// The window of a grid, which says whether a context menu reached it.
class MenuRecordingWindow : public QWidget {
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Accepting ends the event here, so a count above 0 means that neither the tile nor the
        // grid kept it.
        ++menus;
        event->accept();
    }
};

class Header : public platform::CollectionReusableView {};

// Sections of numbers, with the sizes, selection and drag answers a test sets.
class Numbers : public platform::CollectionViewDataSource, public platform::CollectionViewDelegateFlowLayout {
public:
    QList<QList<int>> sections{{}};
    bool headers = false;
    // Tests compare the whole list, so an extra call or a changed order fails as well as a missing
    // one.
    QStringList calls;
    bool draggable = true;
    Qt::DropAction dropAnswer = Qt::MoveAction;
    QList<IndexPath> draggingSeenAtDrop;
    std::optional<platform::CollectionViewDropInfo> lastDrop;

    int numberOfSections(const CollectionView&) const override { return int(sections.size()); }
    // value() gives an empty list for a section out of range, and so a count of 0, where [] would
    // not allow the index.
    int numberOfItemsInSection(const CollectionView&, int section) const override { return int(sections.value(section).size()); }
    platform::CollectionViewItem* itemForIndexPath(CollectionView& view, const IndexPath& path) override
    {
        // The cast relies on the factory registered under "number" making a NumberTile or a
        // subclass, such as CoveredTile.
        auto* tile = static_cast<NumberTile*>(view.reusePool().makeItem("number"));
        tile->number = sections[path.section][path.item];
        return tile;
    }
    platform::CollectionReusableView* viewForSupplementaryElement(CollectionView& view, SupplementaryElementKind kind,
                                                                 const IndexPath& path) override
    {
        return headers && kind == SupplementaryElementKind::sectionHeader ? view.reusePool().makeSupplementaryView(kind, "header")
                                                                           : nullptr;
    }
    std::optional<QSizeF> referenceSizeForHeader(CollectionView&, int) override
    {
        // The width of 0 has no effect in a grid that scrolls down: the header's frame comes out
        // as wide as the grid, 400 x 30 in the layout test. No value leaves the size to the
        // layout.
        return headers ? std::optional<QSizeF>(QSizeF(0, 30)) : std::nullopt;
    }

    void didSelectItems(CollectionView&, const QList<IndexPath>& paths) override { calls << "select " + text(paths); }
    void didDeselectItems(CollectionView&, const QList<IndexPath>& paths) override { calls << "deselect " + text(paths); }
    bool canDragItems(CollectionView&, const QList<IndexPath>& paths) override
    {
        calls << "can drag " + text(paths);
        return draggable;
    }
    QMimeData* pasteboardWriterForItem(CollectionView&, const IndexPath& path) override
    {
        auto* data = new QMimeData;
        // The drag carries the number as text, which the drop writes into its log; that ties the
        // drop to the tile that was dragged.
        data->setText(QString::number(sections[path.section][path.item]));
        return data;
    }
    void draggingSessionWillBegin(CollectionView&, const QPointF&, const QList<IndexPath>& paths) override
    {
        calls << "begin " + text(paths);
    }
    void draggingSessionEnded(CollectionView&, const QPointF&, Qt::DropAction action) override
    {
        calls << QString("ended %1").arg(action == Qt::MoveAction ? "move" : action == Qt::IgnoreAction ? "ignore" : "other");
    }
    Qt::DropAction validateDrop(CollectionView&, const platform::CollectionViewDropInfo& info,
                                CollectionViewDropTarget& target) override
    {
        // The proposed target is passed by reference and left as it is, so tests see the grid's
        // own choice of place.
        lastDrop = info;
        return dropAnswer;
    }
    bool acceptDrop(CollectionView& view, const platform::CollectionViewDropInfo& info, const CollectionViewDropTarget& target) override
    {
        // Read during the drop, because the grid's list of dragged paths is empty again once the
        // drag has ended.
        draggingSeenAtDrop = view.dragAndDrop().draggingIndexPaths();
        calls << QString("drop %1 %2 %3 (%4)")
                     .arg(target.operation == CollectionViewDropOperation::on ? "on" : "before")
                     .arg(target.indexPath.item)
                     .arg(info.mimeData->text())
                     .arg(info.isFromThisGrid ? "from here" : "from elsewhere");
        return true;
    }

    static QString text(const QList<IndexPath>& paths)
    {
        QStringList items;
        for (const IndexPath& path : paths)
            items << QString("%1.%2").arg(path.section).arg(path.item);
        return items.join(',');
    }
};

// range(3, 10) gives 10, 11, 12; a count of 0 gives an empty list.
QList<int> range(int count, int first = 0)
{
    QList<int> numbers;
    for (int i = 0; i < count; ++i)
        numbers << first + i;
    return numbers;
}

// A grid of 100 x 100 tiles in rows without spacing, 400 x 300 (four tiles a row).
struct GridFixture {
    // The window owns the grid as its child and is destroyed after numbers, which is why the grid
    // is given weak references to it.
    std::unique_ptr<MenuRecordingWindow> window = std::make_unique<MenuRecordingWindow>();
    CollectionView* grid = new CollectionView(window.get());
    Numbers numbers;
    CollectionViewFlowLayout* flow = nullptr;

    explicit GridFixture(QList<QList<int>> sections, QSize size = {400, 300},
                         CollectionView::ItemFactory tiles = [] { return new NumberTile; })
    {
        numbers.sections = std::move(sections);
        grid->setGeometry(QRect(QPoint(0, 0), size));
        window->resize(size);
        // Both bars stay off so that the viewport keeps its full 400 pixels. A bar taking part of
        // the width would leave room for three tiles a row, not four.
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->reusePool().registerItem("number", std::move(tiles));
        grid->reusePool().registerSupplementaryView(SupplementaryElementKind::sectionHeader, "header", [] { return new Header; });
        auto layout = std::make_unique<CollectionViewFlowLayout>();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        // Taken before the move, which leaves layout empty. The grid owns the object from then on,
        // so flow is valid while the grid keeps this layout.
        flow = layout.get();
        grid->setCollectionViewLayout(std::move(layout));
        grid->setDelegate(numbers.CollectionViewDelegate::weakReference());
        grid->setDataSource(numbers.CollectionViewDataSource::weakReference());
        // Lays out at once, though the window has not been shown, so tests can look up tiles right
        // after construction.
        grid->layoutIfNeeded();
    }

    // Null for an item without a view, such as one far out of sight, so callers that may meet one
    // check first.
    NumberTile* tile(int item, int section = 0) const { return static_cast<NumberTile*>(grid->itemAtIndexPath({section, item})); }
    // Reads the numbers off the tiles and not from the data, so a stale or wrongly filled tile
    // shows up. The order is that of visibleItems().
    QList<int> shownNumbers() const
    {
        QList<int> shown;
        for (platform::CollectionViewItem* item : grid->visibleItems())
            shown << static_cast<NumberTile*>(item)->number;
        return shown;
    }
    // Sends press and release straight to the tile, so no shown window or real pointer is needed.
    // The ASSERT leaves only this function when the tile has no view; the calling test goes on.
    void click(int item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        NumberTile* target = tile(item);
        ASSERT_NE(target, nullptr);
        const QPoint at = target->rect().center();
        QMouseEvent down(QEvent::MouseButtonPress, at, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(target, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(target, &up);
    }
};

// The frame is in document coordinates, while a tile's geometry is in those of the viewport. An
// item unknown to the layout gives a null rectangle.
QRectF frameOf(CollectionView& grid, int item, int section = 0)
{
    const auto attributes = grid.collectionViewLayout()->layoutAttributesForItem({section, item});
    return attributes ? attributes->frame : QRectF();
}

} // namespace

// ---- flow layout -------------------------------------------------------------------------------

TEST(CollectionViewFlowLayout, fillsLinesFromTheInsetAndCentresSmallerItemsAcrossTheirLine)
{
    struct Case {
        const char* what;
        // QMarginsF takes left, top, right, bottom.
        QMarginsF inset;
        qreal interitem;
        qreal line;
        QList<QRectF> frames; // of items 0..4
        QSizeF content;
    };
    // Second row: insets of 20 leave 360 across; three tiles and two gaps take 320, and a fourth
    // would need 430. The second line starts at 10 + 100 + 8 = 118 and the content ends at 118 +
    // 100 + 5 = 223. Third row: 400 - 300 leaves 100, one tile a line, so five tiles stand 500
    // high.
    const Case cases[] = {
        {"no spacing", {}, 0, 0,
         {{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}, {300, 0, 100, 100}, {0, 100, 100, 100}}, {400, 200}},
        {"insets and spacing", {20, 10, 20, 5}, 10, 8,
         {{20, 10, 100, 100}, {130, 10, 100, 100}, {240, 10, 100, 100}, {20, 118, 100, 100}, {130, 118, 100, 100}}, {400, 223}},
        {"a line takes one item even when it is too wide", {150, 0, 150, 0}, 0, 0,
         {{150, 0, 100, 100}, {150, 100, 100, 100}, {150, 200, 100, 100}, {150, 300, 100, 100}, {150, 400, 100, 100}}, {400, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridFixture fixture({range(5)});
        // The fixture has already been laid out once, so the frames below also show that these
        // setters make the old layout stale.
        fixture.flow->setSectionInset(c.inset);
        fixture.flow->setMinimumInteritemSpacing(c.interitem);
        fixture.flow->setMinimumLineSpacing(c.line);
        fixture.grid->layoutIfNeeded();
        for (int item = 0; item < 5; ++item)
            EXPECT_EQ(frameOf(*fixture.grid, item), c.frames[item]) << "item " << item;
        EXPECT_EQ(fixture.grid->contentSize(), c.content);
    }
}

TEST(CollectionViewFlowLayout, aSmallerItemSitsInTheMiddleOfItsLineAndHeadersTakeTheWholeWidth)
{
    struct Sizes : Numbers {
        std::optional<QSizeF> sizeForItem(CollectionView&, const IndexPath& path) override
        {
            return path.item == 1 ? std::optional<QSizeF>(QSizeF(100, 40)) : std::nullopt;
        }
    };
    GridFixture fixture({range(2), range(1)});
    Sizes sizes;
    sizes.sections = fixture.numbers.sections;
    sizes.headers = true;
    // sizes takes over both roles, so the tiles and headers now come from it and no longer from
    // fixture.numbers.
    fixture.grid->setDelegate(sizes.CollectionViewDelegate::weakReference());
    fixture.grid->setDataSource(sizes.CollectionViewDataSource::weakReference());
    fixture.grid->layoutIfNeeded();

    EXPECT_EQ(frameOf(*fixture.grid, 0), QRectF(0, 30, 100, 100));
    // The header takes 30 and the line is 100 high, so the item of 40 starts at 30 + (100 - 40) /
    // 2 = 60.
    EXPECT_EQ(frameOf(*fixture.grid, 1), QRectF(100, 60, 100, 40));
    // Section 0 ends at 30 + 100 = 130. The second header runs from there to 160, where the next
    // tile starts, and 160 + 100 gives the content height of 260.
    EXPECT_EQ(frameOf(*fixture.grid, 0, 1), QRectF(0, 160, 100, 100));
    const auto header = fixture.grid->collectionViewLayout()->layoutAttributesForSupplementaryElement(
        SupplementaryElementKind::sectionHeader, {1, 0});
    ASSERT_TRUE(header);
    EXPECT_EQ(header->frame, QRectF(0, 130, 400, 30));
    EXPECT_NE(fixture.grid->supplementaryView(SupplementaryElementKind::sectionHeader, 1), nullptr);
    EXPECT_EQ(fixture.grid->contentSize(), QSizeF(400, 260));
}

TEST(CollectionViewFlowLayout, scrollingSidewaysMakesColumnsAndTheElementQuestionSearchesLines)
{
    GridFixture fixture({range(7)});
    fixture.flow->setScrollDirection(CollectionViewFlowLayout::ScrollDirection::horizontal);
    fixture.grid->layoutIfNeeded();
    // Three tiles fit the height of 300: columns of three.
    EXPECT_EQ(frameOf(*fixture.grid, 2), QRectF(0, 200, 100, 100));
    EXPECT_EQ(frameOf(*fixture.grid, 3), QRectF(100, 0, 100, 100));
    // Seven items in columns of three need three columns, 3 x 100 wide, though the last holds one
    // tile.
    EXPECT_EQ(fixture.grid->contentSize(), QSizeF(300, 300));

    QList<int> inColumn1;
    // The strip from x 150 to 160 lies within the second column, 100 to 200. Its items are found
    // although the strip covers only part of them.
    for (const auto& attributes : fixture.grid->collectionViewLayout()->layoutAttributesForElements(QRectF(150, 0, 10, 300)))
        inColumn1 << attributes.indexPath.item;
    EXPECT_EQ(inColumn1, (QList<int>{3, 4, 5}));
}

// ---- views in and near view ------------------------------------------------------------------------

TEST(CollectionView, onlyTilesInOrNearViewExistAndScrollingReusesThem)
{
    // Done before the fixture is built, since its constructor already makes tiles.
    NumberTile::made = 0;
    GridFixture fixture({range(500)});
    // 125 rows of 100; the view shows 3 rows, and half a view more on each side is kept ready.
    EXPECT_EQ(fixture.grid->contentSize(), QSizeF(400, 12500));
    // At the top nothing lies above. Below, 300 + 150 = 450 reaches into the fifth row, and 5 rows
    // of 4 are 20 tiles.
    EXPECT_LE(NumberTile::made, 20);
    EXPECT_EQ(fixture.shownNumbers(), range(12));

    // Steps of 37 do not line up with rows of 100, so rows enter and leave at many different
    // offsets.
    for (int offset = 0; offset <= 12200; offset += 37)
        fixture.grid->scrolling().setContentOffset({0, qreal(offset)});
    fixture.grid->scrolling().setContentOffset({0, 12200}); // the end: 125 rows less the 3 in view
    // In mid-document the stretch kept is 150 + 300 + 150 = 600, which touches at most 7 rows when
    // it is off the row edges: 7 x 4 = 28.
    EXPECT_LE(NumberTile::made, 28) << "tiles leaving the view are handed out again";
    EXPECT_EQ(fixture.shownNumbers(), range(12, 488));
    for (int item = 488; item < 500; ++item) {
        ASSERT_NE(fixture.tile(item), nullptr);
        EXPECT_EQ(fixture.tile(item)->number, item);
        // Item 488 opens row 122 at document y 12200, which the offset brings to 0 in the
        // viewport. Taking the offset off each frame gives the tile's place.
        EXPECT_EQ(fixture.tile(item)->geometry(), frameOf(*fixture.grid, item).translated(0, -12200).toRect());
    }
    int reuses = 0;
    for (platform::CollectionViewItem* item : fixture.grid->findChildren<platform::CollectionViewItem*>())
        reuses += static_cast<NumberTile*>(item)->reuses;
    // 500 items passed through at most 28 tiles, so the pool had to hand tiles out again hundreds
    // of times.
    EXPECT_GT(reuses, 400);
}

TEST(CollectionView, contentInsetsAddRoomThatScrollsWithTheDocumentAndTheSizeHintHoldsIt)
{
    GridFixture fixture({range(20)});
    fixture.grid->scrolling().setContentInsets(QMarginsF(0, 14, 0, 68));
    fixture.grid->layoutIfNeeded();
    EXPECT_EQ(fixture.tile(0)->geometry().topLeft(), QPoint(0, 14));
    // The offset counts from the document's own top edge, so resting at the top with the inset in
    // view is -14.
    EXPECT_EQ(fixture.grid->scrolling().contentOffset(), QPointF(0, -14));
    // 20 tiles make 5 rows of 100, hence the 500 between the two insets.
    EXPECT_EQ(fixture.grid->sizeHint(), QSize(400, 14 + 500 + 68));

    fixture.grid->scrolling().scrollToItems({{0, 19}}, CollectionView::ScrollPosition::bottom);
    fixture.grid->layoutIfNeeded();
    // QRect::bottom() is top + height - 1, so 1 is added to get the real edge.
    EXPECT_EQ(fixture.tile(19)->geometry().bottom() + 1, 300 - 68) << "the last row stays clear of the bottom inset";
    EXPECT_EQ(fixture.grid->verticalScrollBar()->value(), fixture.grid->verticalScrollBar()->maximum());

    fixture.grid->scrolling().scrollToItems({{0, 0}}, CollectionView::ScrollPosition::top);
    EXPECT_EQ(fixture.grid->scrolling().contentOffset(), QPointF(0, -14));
    EXPECT_EQ(fixture.grid->indexPathsForVisibleItems().front(), (IndexPath{0, 0}));
}

// ---- selection and hover -------------------------------------------------------------------------

TEST(CollectionView, clicksSelectWhereTheGridAllowsItAndAReleaseElsewhereSelectsNothing)
{
    GridFixture fixture({range(8)});
    fixture.click(1);
    EXPECT_TRUE(fixture.grid->selectionIndexPaths().isEmpty()) << "not selectable yet";

    fixture.grid->setSelectable(true);
    fixture.grid->selection().setAllowsMultipleSelection(true);
    fixture.click(1);
    fixture.click(2, Qt::ControlModifier);
    EXPECT_EQ(fixture.grid->selectionIndexPaths(), (QList<IndexPath>{{0, 1}, {0, 2}}));
    EXPECT_TRUE(fixture.tile(1)->isSelected());
    // A plain click replaces the selection, where the Ctrl click before it added to it.
    fixture.click(3);
    EXPECT_EQ(fixture.grid->selectionIndexPaths(), (QList<IndexPath>{{0, 3}}));

    // Pressed on tile 4, released over tile 5.
    NumberTile* pressed = fixture.tile(4);
    test::mouse(pressed, QEvent::MouseButtonPress, pressed->rect().center());
    // The release goes to the tile that was pressed, as Qt delivers it while the button is held.
    // Only its position lies over the next tile.
    test::mouse(pressed, QEvent::MouseButtonRelease, pressed->rect().center() + QPoint(100, 0));
    EXPECT_EQ(fixture.grid->selectionIndexPaths(), (QList<IndexPath>{{0, 3}}));

    // Eight tiles fill two rows down to y 200, so (50, 250) is empty background. The press alone
    // clears the selection; no release is sent.
    test::mouse(fixture.grid->viewport(), QEvent::MouseButtonPress, QPoint(50, 250));
    EXPECT_TRUE(fixture.grid->selectionIndexPaths().isEmpty()) << "a click on the background";
    // The click on tile 3 reports its deselect before its select, and the refused clicks leave no
    // entry.
    EXPECT_EQ(fixture.numbers.calls,
              QStringList({"select 0.1", "select 0.2", "deselect 0.1,0.2", "select 0.3", "deselect 0.3"}));
}

TEST(CollectionView, theTileUnderThePointerIsHoveredAlsoWhenTheGridScrollsUnderIt)
{
    GridFixture fixture({range(40)});
    fixture.window->show();
    // The test goes on once the window is visible and has a native handle, as the moves below are
    // sent through the window.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return fixture.window->windowHandle() && fixture.window->isVisible(); }));

    test::mouseInWindow(fixture.window.get(), QEvent::MouseMove, QPoint(150, 50));
    EXPECT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 1}));
    EXPECT_EQ(fixture.tile(1)->hovers, QList<bool>{true});

    test::mouseInWindow(fixture.window.get(), QEvent::MouseMove, QPoint(250, 50));
    EXPECT_EQ(fixture.tile(1)->hovers, (QList<bool>{true, false}));
    EXPECT_EQ(fixture.tile(2)->hovers, QList<bool>{true});

    // No mouse event follows: the grid has to work out the hover itself. One row of scrolling
    // brings item 2 + 4 = 6 to the point (250, 50).
    fixture.grid->scrolling().setContentOffset({0, 100});
    EXPECT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 6})) << "the row below came under the pointer";
    EXPECT_TRUE(fixture.tile(6)->isHovered());

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(fixture.grid->viewport(), &leave);
    EXPECT_FALSE(fixture.grid->hoveredIndexPath());
    EXPECT_FALSE(fixture.tile(6)->isHovered());
}

TEST(CollectionView, theTileUnderThePointerIsHoveredAfterAWheelScrollAndAMoveOfTheGridWhereverThePointerLastMoved)
{
    GridFixture fixture({range(40)}, {400, 300}, [] { return new CoveredTile; });
    // The window is 100 wider than the grid, which leaves room to move the grid right later on.
    fixture.window->resize(500, 300);
    fixture.window->show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return fixture.window->windowHandle() && fixture.window->isVisible(); }));

    // Into tile 1 over its margin, then deep into its part.
    test::mouseInWindow(fixture.window.get(), QEvent::MouseMove, QPoint(150, 2));
    ASSERT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 1}));
    // The part covers y 4 to 96, so the tile itself last saw the pointer at y 2. After a scroll of
    // 60 that older place would still mean tile 1, as 2 + 60 = 62, while the real one is 90 + 60 =
    // 150, in the second row on tile 5.
    const QPoint deep(150, 90);
    test::mouseInWindow(fixture.window.get(), QEvent::MouseMove, deep);
    ASSERT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 1}));

    // One notch of the wheel scrolls three lines of 20: the pointer now lies over the row below.
    // As the parts under the pointer pass it on to the grid's viewport.
    const QPointF inViewport = fixture.grid->viewport()->mapFrom(fixture.window.get(), QPointF(deep));
    QWheelEvent wheel(inViewport, fixture.window->mapToGlobal(QPointF(deep)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(fixture.grid->viewport(), &wheel);
    // An ASSERT, because the tiles expected below are worked out from an offset of exactly 60.
    ASSERT_EQ(fixture.grid->scrolling().contentOffset(), QPointF(0, 60));
    EXPECT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 5})) << "the tile under the pointer, not the one it left";
    EXPECT_TRUE(fixture.tile(5)->isHovered());
    EXPECT_FALSE(fixture.tile(1)->isHovered());

    // The grid moves right in its window under the resting pointer, and lays out at its new size.
    fixture.grid->setGeometry(QRect(100, 0, 400, 290));
    // In the moved grid the pointer is at x 150 - 100 = 50, the first column, and still in the
    // second row: item 4.
    fixture.grid->layoutIfNeeded();
    EXPECT_EQ(fixture.grid->hoveredIndexPath(), (IndexPath{0, 4})) << "the tile to the left now lies under the pointer";
    // The picture is kept for people to look at; no check depends on it.
    fixture.window->grab().save(QDir(test::testArtifactsFolder("platform")).filePath("CollectionView-hover-after-moves.png"));
}

// ---- dragging and dropping -----------------------------------------------------------------------

TEST(CollectionView, aDropLandsOnTheMiddleOfATileOrBeforeItAndAfterTheLastTileAtTheCount)
{
    GridFixture fixture({range(6)});
    using enum CollectionViewDropOperation;
    struct Case {
        QPointF point;
        CollectionViewDropTarget target;
    };
    // The middle of a tile means on it, and a strip at each side means between tiles: x 110 is
    // near the left edge of tile 1, so before 1, and x 190 near its right edge, so before 2. Item
    // 6 equals the count and stands for the end of the list.
    const Case cases[] = {
        {{150, 50}, {{0, 1}, on}},
        {{110, 50}, {{0, 1}, before}},
        {{190, 50}, {{0, 2}, before}},
        {{390, 50}, {{0, 4}, before}}, // the end of a row: before the first tile of the next one
        {{250, 150}, {{0, 6}, before}}, // right of the last tile
        {{50, 250}, {{0, 6}, before}},  // below everything
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1,%2").arg(c.point.x()).arg(c.point.y()).toStdString());
        EXPECT_EQ(fixture.grid->collectionViewLayout()->dropTargetForPoint(c.point), c.target);
    }
}

TEST(CollectionView, aDraggedTileTravelsAsItsDataAndTheDropKnowsItCameFromTheSameGrid)
{
    GridFixture fixture({range(8)});
    std::optional<CollectionViewDropTarget> markedDuringDrag;
    // Takes the place of the drag's own event loop, which would wait for a real pointer. It
    // receives the drag the grid has set up, sends enter, move and drop to the viewport itself,
    // and returns the action that the grid then reports as the result.
    platform::ScopedDragRunner runner([&](QDrag& drag, Qt::DropActions actions) {
        QWidget* viewport = fixture.grid->viewport();
        const QPointF over(310, 150); // before tile 7
        QDragEnterEvent enter(over.toPoint(), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(over.toPoint(), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        // Read between move and drop, since the grid shows no target any more once the drag is
        // over.
        markedDuringDrag = fixture.grid->dragAndDrop().dropTarget();
        QDropEvent drop(over, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });

    NumberTile* tile = fixture.tile(2);
    test::mouse(tile, QEvent::MouseButtonPress, QPoint(10, 10));
    // From (10, 10) to (40, 40) is well beyond the few pixels Qt asks for by default before a
    // press becomes a drag. A move has no button of its own, so the held left button is given in
    // the buttons argument.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 40), QPointF(40, 40), tile->mapToGlobal(QPointF(40, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &move);
    // Lets work queued by the move run before the results are checked.
    test::runMainQueue();

    // The order is part of the check: permission first, then the session's start, the drop inside
    // it, and the end with the runner's action.
    EXPECT_EQ(fixture.numbers.calls, QStringList({"can drag 0.2", "begin 0.2", "drop before 7 2 (from here)", "ended move"}));
    EXPECT_EQ(markedDuringDrag, (CollectionViewDropTarget{{0, 7}, CollectionViewDropOperation::before}));
    EXPECT_EQ(fixture.numbers.draggingSeenAtDrop, (QList<IndexPath>{{0, 2}}));
    EXPECT_TRUE(fixture.grid->dragAndDrop().draggingIndexPaths().isEmpty());
    EXPECT_FALSE(fixture.grid->dragAndDrop().dropTarget());
}

TEST(CollectionView, aDropFromElsewhereAndARefusedTileNeverBeginOrLandAsTheGridsOwn)
{
    GridFixture fixture({range(8)});
    QMimeData outside;
    outside.setText("from another program");
    // No drag was begun in this grid, so the drop has to be reported as coming from elsewhere.
    // (150, 50) is the middle of tile 1, hence "on 1".
    QDragEnterEvent enter(QPoint(150, 50), Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fixture.grid->viewport(), &enter);
    QDropEvent drop(QPointF(150, 50), Qt::CopyAction | Qt::MoveAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(fixture.grid->viewport(), &drop);
    EXPECT_EQ(fixture.numbers.calls, QStringList({"drop on 1 from another program (from elsewhere)"}));

    fixture.numbers.calls.clear();
    fixture.numbers.draggable = false;
    int drags = 0;
    // Counts drags that do start. A refusal by the delegate stops the grid after the question, so
    // neither a begin entry nor a drag follows.
    platform::ScopedDragRunner runner([&](QDrag&, Qt::DropActions) {
        ++drags;
        return Qt::IgnoreAction;
    });
    NumberTile* tile = fixture.tile(0);
    test::mouse(tile, QEvent::MouseButtonPress, QPoint(10, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), tile->mapToGlobal(QPointF(60, 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &move);
    test::runMainQueue();
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(fixture.numbers.calls, QStringList({"can drag 0.0"}));
}

// ---- updates -------------------------------------------------------------------------------------

TEST(CollectionView, aBatchUpdateKeepsTheTilesOfWhatStaysAndMovesTheSelectionAlong)
{
    GridFixture fixture({range(8)});
    fixture.grid->setSelectable(true);
    fixture.grid->selectItems({{0, 5}});
    // The numbers equal the places at this point, so the map can be read later as from number to
    // view.
    QMap<int, NumberTile*> before;
    for (int item = 0; item < 8; ++item)
        before[item] = fixture.tile(item);

    // 0 1 2 3 4 5 6 7  ->  100 0 1 3 4 6 5 7 : 2 deleted, 100 inserted first, 5 moved after 6.
    bool finished = false;
    fixture.grid->performBatchUpdates(
        [&] {
            // The data changes inside the closure, together with the calls that describe the
            // change. The counts agree: 8 - 1 + 1 = 8.
            fixture.numbers.sections[0] = {100, 0, 1, 3, 4, 6, 5, 7};
            fixture.grid->deleteItems({{0, 2}});
            fixture.grid->insertItems({{0, 0}});
            // Deletes and the source of a move name places in the old list, inserts and the target
            // of a move places in the new one. Number 5 stood at 5 and stands at 6 in the final
            // list.
            fixture.grid->moveItem({0, 5}, {0, 6});
        },
        [&](bool done) { finished = done; });

    // The completion has already run when performBatchUpdates returns.
    EXPECT_TRUE(finished);
    EXPECT_EQ(fixture.shownNumbers(), (QList<int>{100, 0, 1, 3, 4, 6, 5, 7}));
    EXPECT_EQ(fixture.tile(1), before[0]);
    EXPECT_EQ(fixture.tile(3), before[3]);
    EXPECT_EQ(fixture.tile(6), before[5]) << "the moved tile keeps its view";
    EXPECT_EQ(fixture.tile(5), before[6]);
    // The selection follows the item and not the place: number 5 was selected at 0.5 and is now at
    // 0.6.
    EXPECT_EQ(fixture.grid->selectionIndexPaths(), (QList<IndexPath>{{0, 6}}));
    EXPECT_TRUE(fixture.tile(6)->isSelected());
    EXPECT_FALSE(fixture.tile(5)->isSelected());
}

TEST(CollectionView, eachTileOfWhatStaysFollowsItsItemWhereverTheChangesOfBothSectionsFall)
{
    // Two sections of distinct numbers; the grid shows the first rows only. Each row changes both
    // sections in one batch, as their differences say.
    struct Case {
        const char* name;
        QList<int> first, second;       // after the change; before: 0..11 and 100..111
        std::optional<IndexPath> selected; // after the change, of 0.1 before
    };
    const QList<int> firstBefore = range(12);
    const QList<int> secondBefore = range(12, 100);
    // The selected item is number 1. With 50 and 51 put in front and 2 deleted after it, the list
    // begins 50, 51, 0, 1, so it ends at 0.3. Where number 1 itself is gone, the selection ends
    // empty.
    const Case cases[] = {
        {"a page added to each", range(16), range(20, 100), IndexPath{0, 1}},
        {"the first item gone from the first", range(11, 1), secondBefore, IndexPath{0, 0}},
        {"the selected item gone", QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, secondBefore, std::nullopt},
        {"an item put in front of the second", firstBefore, QList<int>{999} + secondBefore, IndexPath{0, 1}},
        {"inserted in front and deleted after",
         QList<int>{50, 51} + QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11}, range(12, 100), IndexPath{0, 3}},
        {"moved to the front", QList<int>{5, 0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11}, range(12, 100), IndexPath{0, 2}},
        {"deletes and inserts over both", QList<int>{1, 2, 70, 3, 4, 5, 6, 7, 8, 9, 10, 11, 71},
         QList<int>{100, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111}, IndexPath{0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At a height of 500 the first section fills three rows and the second shows two, 12 + 8 =
        // 20 tiles, so changes in both sections touch tiles in view.
        GridFixture fixture({firstBefore, secondBefore}, {400, 500});
        fixture.grid->setSelectable(true);
        fixture.grid->selectItems({{0, 1}});
        QMap<int, NumberTile*> before; // number -> its tile
        for (platform::CollectionViewItem* item : fixture.grid->visibleItems())
            before[static_cast<NumberTile*>(item)->number] = static_cast<NumberTile*>(item);
        ASSERT_GT(before.size(), 12) << "tiles of both sections in view";

        bool finished = false;
        fixture.grid->performBatchUpdates(
            [&] {
                fixture.numbers.sections = {c.first, c.second};
                // The old lists are taken from the constants, as the data source already holds the
                // new ones.
                const QList<QList<int>> from{firstBefore, secondBefore};
                for (int section = 0; section < 2; ++section) {
                    // The three lists fit the grid's calls directly: deletions are old places,
                    // insertions new ones, and a move pairs old with new.
                    const platform::ListDifference difference = platform::listDifference(from[section], fixture.numbers.sections[section]);
                    for (int deleted : difference.deletions)
                        fixture.grid->deleteItems({{section, deleted}});
                    for (int inserted : difference.insertions)
                        fixture.grid->insertItems({{section, inserted}});
                    for (const auto& [old, now] : difference.moves)
                        fixture.grid->moveItem({section, old}, {section, now});
                }
            },
            [&](bool done) { finished = done; });
        EXPECT_TRUE(finished);

        for (int section = 0; section < 2; ++section) {
            for (int item = 0; item < fixture.numbers.sections[section].size(); ++item) {
                NumberTile* tile = fixture.tile(item, section);
                // Items out of sight have no tile and cannot be compared.
                if (!tile)
                    continue;
                const int number = fixture.numbers.sections[section][item];
                EXPECT_EQ(tile->number, number) << section << "." << item;
                // A number that was new or out of sight before the change has no earlier tile to
                // keep.
                if (before.contains(number)) {
                    EXPECT_EQ(tile, before[number]) << "the tile of " << number << " stays with it";
                }
            }
        }
        EXPECT_EQ(fixture.grid->selectionIndexPaths(), c.selected ? QList<IndexPath>{*c.selected} : QList<IndexPath>{});
    }
}

TEST(CollectionView, changesThatDoNotAddUpToTheDataAreTakenAsAReload)
{
    GridFixture fixture({range(4)});
    QStringList lines;
    // Collects the lines of the system log while in scope, so the grid's message can be checked
    // word for word.
    platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::systemLog, [&](const QString& line) { lines << line; });
    // Starts as true so that the false below has to come from the completion.
    bool finished = true;
    fixture.grid->performBatchUpdates(
        [&] {
            fixture.numbers.sections[0] = {0, 1, 2, 3, 4, 5};
            fixture.grid->insertItems({{0, 4}}); // one insert for two new numbers
        },
        [&](bool done) { finished = done; });
    EXPECT_FALSE(finished);
    EXPECT_EQ(lines, QStringList{"A grid's update does not match its data; the grid is reloaded"});
    // The reloaded tiles are there after the next layout pass, so it is run before they are read.
    fixture.grid->layoutIfNeeded();
    EXPECT_EQ(fixture.shownNumbers(), range(6));
}

TEST(ListDifference, itemsPairedByKeyAreUpdatesWhereTheirEqualityTestFails)
{
    // (key, version): the same key is the same item; another version of it is an update.
    using Item = std::pair<QString, int>;
    struct Case {
        const char* name;
        QList<Item> from;
        QList<Item> to;
        QList<int> updates; // old places
        QList<int> insertions;
        QList<int> deletions;
    };
    // Updates are given by old place: in the third row c moved from 2 to 0 and is reported as 2.
    // In the last row b is an update at old place 1, c an insertion at new place 1 and a a
    // deletion at old place 0.
    const Case cases[] = {
        {"nothing changed", {{"a", 1}, {"b", 1}}, {{"a", 1}, {"b", 1}}, {}, {}, {}},
        {"one changed in place", {{"a", 1}, {"b", 1}}, {{"a", 1}, {"b", 2}}, {1}, {}, {}},
        {"a changed item that also moved", {{"a", 1}, {"b", 1}, {"c", 1}}, {{"c", 2}, {"a", 1}, {"b", 1}}, {2}, {}, {}},
        {"deleted and inserted items are no updates", {{"a", 1}, {"b", 1}}, {{"b", 3}, {"c", 1}}, {1}, {1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first function gives the key that pairs items across the lists, the second decides
        // whether a pair is unchanged. Versions 1 and 2 of b thus form one updated item, not a
        // deletion and an insertion.
        const platform::ListDifference difference = platform::listDifference(
            c.from, c.to, [](const Item& item) { return item.first; }, [](const Item& a, const Item& b) { return a == b; });
        EXPECT_EQ(difference.updates, c.updates);
        EXPECT_EQ(difference.insertions, c.insertions);
        EXPECT_EQ(difference.deletions, c.deletions);
    }
}

TEST(ListDifference, turnsOneListIntoTheOtherWithTheFewestMovesThroughABatchUpdate)
{
    struct Case {
        QList<int> from;
        QList<int> to;
        int moves;
    };
    // The fewest moves are the items kept, less the longest run already in order. Reversing five
    // leaves one in place, so 4; from {1, 2, 3} to {7, 3, 8, 1} the kept 1 and 3 swap, so 1. In
    // the last row one of the equal 1s is deleted and the other trades places with 2.
    const Case cases[] = {
        {{1, 2, 3, 4}, {1, 2, 3, 4}, 0},
        {{1, 2, 3, 4}, {4, 1, 2, 3}, 1},
        {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}, 4},
        {{1, 2, 3}, {7, 3, 8, 1}, 1},
        {{}, {1, 2}, 0},
        {{1, 2}, {}, 0},
        {{1, 1, 2}, {2, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.to.begin(), c.to.end())));
        const platform::ListDifference difference = platform::listDifference(c.from, c.to);
        EXPECT_EQ(difference.moves.size(), c.moves);

        // Playing the difference through a grid shows that its places are right too, since a wrong
        // one would leave other numbers on the tiles or be refused.
        GridFixture fixture({c.from});
        fixture.grid->performBatchUpdates([&] {
            fixture.numbers.sections[0] = c.to;
            for (int deleted : difference.deletions)
                fixture.grid->deleteItems({{0, deleted}});
            for (int inserted : difference.insertions)
                fixture.grid->insertItems({{0, inserted}});
            for (const auto& [from, to] : difference.moves)
                fixture.grid->moveItem({0, from}, {0, to});
        });
        EXPECT_EQ(fixture.shownNumbers(), c.to);
    }
}

// ---- keys --------------------------------------------------------------------------------------

using test::pressKey;
using test::ScopedFocusRing;
using test::showActive;

namespace {

// An empty optional becomes "none", so a missing current item can be compared like a place.
QString currentText(CollectionView& grid)
{
    const std::optional<IndexPath> current = grid.keyboard().currentIndexPath();
    return current ? QString("%1.%2").arg(current->section).arg(current->item) : QString("none");
}

} // namespace

TEST(CollectionViewKeys, arrowsMoveTheCurrentItemThroughLinesAndSectionsAndTheGridFollowsIt)
{
    // Four tiles a line: section 0 is 0.0-0.3 and 0.4-0.5, section 1 is 1.0-1.3 and 1.4 (below the fold).
    GridFixture fixture({range(6), range(5, 10)});
    fixture.grid->setSelectable(true);
    ASSERT_TRUE(showActive(fixture.window.get()));
    fixture.grid->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(currentText(*fixture.grid), "0.0") << "the first item in view";

    struct Step {
        Qt::Key key;
        QString current;
    };
    // Left and Right follow the order of the items and so cross line ends and sections. Up and
    // Down go by position: 0.5 and 1.1 share the second column, and from 1.1 the last line offers
    // only 1.4, which is taken although it lies in the first.
    const Step steps[] = {
        {Qt::Key_Right, "0.1"},
        {Qt::Key_Down, "0.5"},  // the nearest below
        {Qt::Key_Down, "1.1"},  // into the next section
        {Qt::Key_Down, "1.4"},  // the only one of the last line
        {Qt::Key_Down, "1.4"},  // nothing below
        {Qt::Key_Left, "1.3"},  // back along the items
        {Qt::Key_Right, "1.4"},
        {Qt::Key_Right, "1.4"}, // the last stays
        {Qt::Key_Up, "1.0"},
        {Qt::Key_Up, "0.4"},
        {Qt::Key_Left, "0.3"},  // back into the section before
        {Qt::Key_Up, "0.3"},    // the first line has nothing above
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString() + " to " + step.current.toStdString());
        pressKey(step.key);
        EXPECT_EQ(currentText(*fixture.grid), step.current);
        const IndexPath current = *fixture.grid->keyboard().currentIndexPath();
        // Both rectangles are in document coordinates. The line of 1.4 runs from 300 to 400, below
        // a view of 300, so the grid has to scroll to hold it whole.
        EXPECT_TRUE(fixture.grid->scrolling().visibleRect().contains(frameOf(*fixture.grid, current.item, current.section)))
            << "scrolled into view";
    }
    EXPECT_TRUE(fixture.numbers.calls.isEmpty()) << "moving selects nothing";

    // Return, Enter and Space click the current item: a selectable grid selects it.
    pressKey(Qt::Key_Return);
    EXPECT_EQ(fixture.numbers.calls, QStringList({"select 0.3"}));
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Space);
    pressKey(Qt::Key_Right);
    // Enter sits on the keypad and arrives with the keypad modifier, which must not keep it from
    // counting as a plain key.
    QTest::keyClick(fixture.grid, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(fixture.numbers.calls, QStringList({"select 0.3", "deselect 0.3", "select 0.4", "deselect 0.4", "select 0.5"}));

    // A tile that opens itself does so instead.
    NumberTile::opensItself = true;
    NumberTile::opened.clear();
    // The switch is static, so it is put back however the test ends.
    const auto reset = qScopeGuard([] { NumberTile::opensItself = false; });
    // Down from 0.5 reaches 1.1, whose number is 11, because the second section holds 10 to 14.
    pressKey(Qt::Key_Down);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(NumberTile::opened, QList<int>({11}));
    EXPECT_EQ(fixture.numbers.calls.size(), 5) << "and is not selected";
}

TEST(CollectionViewKeys, aRingMarksTheCurrentItemWhileTheUserWorksByKeys)
{
    ScopedFocusRing focusRing;
    GridFixture fixture({range(8)});
    // Fixed colours give the pixel check below an exact value, whatever the desktop's theme.
    QPalette palette = fixture.window->palette();
    palette.setColor(QPalette::Window, QColor(30, 30, 30));
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    fixture.window->setPalette(palette);
    fixture.window->setAutoFillBackground(true);
    // A second widget that takes focus gives Tab a place to come from, and later takes the
    // keyboard away from the grid.
    auto* before = new QWidget(fixture.window.get());
    before->setFocusPolicy(Qt::StrongFocus);
    QWidget::setTabOrder(before, fixture.grid);
    ASSERT_TRUE(showActive(fixture.window.get()));
    before->setFocus();

    pressKey(Qt::Key_Tab);
    ASSERT_TRUE(fixture.grid->hasFocus());
    EXPECT_EQ(platform::FocusRing::ringedWidget(), nullptr) << "the grid marks a tile, not itself";
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Down);
    ASSERT_EQ(currentText(*fixture.grid), "0.5");
    const std::optional<QRect> ring = fixture.grid->keyboard().currentItemRing();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->contains(fixture.tile(5)->geometry())) << "around the tile";
    fixture.window->repaint();
    const QImage picture = fixture.window->grab().toImage();
    picture.save(QDir(test::testArtifactsFolder("platform")).filePath("CollectionView-keyboard-ring.png"));
    // Samples one pixel in from the ring's top edge, at its middle. The ring's coordinates can be
    // used on the window's picture because the grid sits at the window's top left corner.
    EXPECT_EQ(QColor(picture.pixel(ring->center().x(), ring->top() + 1)), QColor(10, 132, 255));

    // A click moves the current item there and puts the ring away; a key brings it back.
    fixture.click(2);
    // The ring goes but the current item stays, so the next Right moves on from the clicked tile
    // to 0.3.
    EXPECT_EQ(currentText(*fixture.grid), "0.2");
    EXPECT_FALSE(fixture.grid->keyboard().currentItemRing());
    pressKey(Qt::Key_Right);
    EXPECT_EQ(currentText(*fixture.grid), "0.3");
    EXPECT_TRUE(fixture.grid->keyboard().currentItemRing());

    // The grid without the keyboard shows no ring.
    before->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(fixture.grid->keyboard().currentItemRing());
}

TEST(CollectionViewKeys, otherKeysGoToTheCurrentTileAndTheMenuKeyOpensItsContextMenuIfItHasOne)
{
    GridFixture fixture({range(8)});
    ASSERT_TRUE(showActive(fixture.window.get()));
    fixture.grid->setFocus(Qt::TabFocusReason);
    // These members are shared by all tiles of the program. Left set, they would make tiles in
    // later tests take keys or show menus.
    const auto reset = qScopeGuard([] {
        NumberTile::keyTaken = 0;
        NumberTile::keysTaken.clear();
        NumberTile::hasMenu = -1;
        NumberTile::menus.clear();
    });
    NumberTile::keyTaken = Qt::Key_Delete;
    NumberTile::hasMenu = 2;
    // As the desktop sends it for the context-menu key: to the widget with the keyboard.
    const auto menuKey = [&] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), fixture.grid->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(fixture.grid, &event);
    };

    // The middle of a tile reads 49,49 because QRect::center() of a width of 100 is (0 + 99) / 2,
    // rounded down. The window's count is 0 in each row: even for a tile without a menu the event
    // does not fall through to the window.
    const struct {
        const char* what;
        int current;
        std::function<void()> keys;
        QList<int> taken;
        QStringList menus;
        int windowMenus;
    } cases[] = {
        {"a key the tile takes", 1, [] { pressKey(Qt::Key_Delete); }, {1}, {}, 0},
        {"one it does not", 1, [] { pressKey(Qt::Key_F2); }, {}, {}, 0},
        {"the menu key: the tile's menu, at its middle", 2, menuKey, {}, {"2 by keys at 49,49"}, 0},
        {"Shift+F10 the same", 2, [] { pressKey(Qt::Key_F10, Qt::ShiftModifier); }, {}, {"2 by keys at 49,49"}, 0},
        {"the menu key's press itself: nothing more", 2, [] { pressKey(Qt::Key_Menu); }, {}, {}, 0},
        {"a tile without a menu: nothing, and no other menu", 3, menuKey, {}, {}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        NumberTile::keysTaken.clear();
        NumberTile::menus.clear();
        fixture.window->menus = 0;
        // Each row sets its own current item and starts with empty logs, so no row depends on the
        // one before.
        fixture.grid->keyboard().setCurrentIndexPath(IndexPath{0, row.current});
        row.keys();
        EXPECT_EQ(NumberTile::keysTaken, row.taken);
        EXPECT_EQ(NumberTile::menus, row.menus);
        EXPECT_EQ(fixture.window->menus, row.windowMenus);
    }
}

TEST(CollectionViewKeys, theCurrentItemStaysInTheGridWhenItemsGo)
{
    GridFixture fixture({range(6)});
    ASSERT_TRUE(showActive(fixture.window.get()));
    fixture.grid->setFocus(Qt::TabFocusReason);
    fixture.grid->keyboard().setCurrentIndexPath(IndexPath{0, 5});
    fixture.numbers.sections = {range(3)};
    // The data is cut to three before the call, and 6 - 3 = 3 agrees with it. The current item 0.5
    // is among those deleted, so the grid falls back to 0.2.
    fixture.grid->deleteItems({{0, 3}, {0, 4}, {0, 5}});
    EXPECT_EQ(currentText(*fixture.grid), "0.2") << "the last that is left";
    fixture.numbers.sections = {{}};
    fixture.grid->reloadData();
    EXPECT_EQ(currentText(*fixture.grid), "none");
    // With no item left, keys that would click or move have nothing to act on and must leave the
    // grid without a current item.
    pressKey(Qt::Key_Return);
    pressKey(Qt::Key_Right);
    EXPECT_EQ(currentText(*fixture.grid), "none");
    fixture.grid->keyboard().setCurrentIndexPath(IndexPath{0, 9});
    EXPECT_EQ(currentText(*fixture.grid), "none") << "beyond the counts";
}
