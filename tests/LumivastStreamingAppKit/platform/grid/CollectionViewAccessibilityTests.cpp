/*
 * Checks what a screen reader is told about a grid: its role and name, its tiles as list items in
 * data order, what a press does and which tile has the focus. Words is data source and delegate in
 * one; it fills reused LabelTile views and notes the words selected. WordGrid wires both to a grid
 * in a window, and its accessors fetch the accessible interface of the grid or of one tile. The
 * tiles' self-opening switch and log are static, so a test that sets them puts them back.
 */
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "support/Accessibility.h"
#include "support/Keyboard.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include <memory>

using namespace lumivast;
using platform::CollectionView;
using platform::IndexPath;

namespace {

// A tile that says its name with a label, as the channel tiles and posters do.
class LabelTile : public platform::CollectionViewItem {
public:
    // The layout installs itself on the tile through its parent argument, which is what makes
    // layout() valid in the next statement.
    LabelTile() : label(new QLabel(this)) { new QVBoxLayout(this); layout()->addWidget(label); }
    QLabel* label;
    int number = -1;
    static inline bool opensItself = false;
    static inline QList<int> opened;
    // True tells the grid that the tile has dealt with the key itself. On false the grid goes on
    // to its own answer, which is to select the tile where that is allowed.
    bool activateFromKeyboard() override
    {
        if (opensItself)
            opened << number;
        return opensItself;
    }
};

class Words : public platform::CollectionViewDataSource, public platform::CollectionViewDelegateFlowLayout {
public:
    QStringList words;
    QStringList selected;
    int numberOfItemsInSection(const CollectionView&, int) const override { return int(words.size()); }
    platform::CollectionViewItem* itemForIndexPath(CollectionView& view, const IndexPath& path) override
    {
        // The cast holds because WordGrid registers a LabelTile factory under "word". A reused
        // tile still carries its earlier word, so number and text are both set each time.
        auto* tile = static_cast<LabelTile*>(view.reusePool().makeItem("word"));
        tile->number = path.item;
        tile->label->setText(words[path.item]);
        return tile;
    }
    void didSelectItems(CollectionView&, const QList<IndexPath>& paths) override
    {
        for (const IndexPath& path : paths)
            selected << words[path.item];
    }
};

// A grid of 100 x 100 tiles, four a row, 400 x 300.
struct WordGrid {
    // Members end in reverse order: words goes before the window, which then deletes the grid as
    // its child. The grid therefore gets weak references to words.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    CollectionView* grid = new CollectionView(window.get());
    Words words;

    explicit WordGrid(QStringList shown)
    {
        window->setAccessibleName(QStringLiteral("Words"));
        grid->setAccessibleName(QStringLiteral("Tiles"));
        words.words = std::move(shown);
        window->resize(400, 300);
        grid->setGeometry(0, 0, 400, 300);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->reusePool().registerItem("word", [] { return new LabelTile; });
        auto layout = std::make_unique<platform::CollectionViewFlowLayout>();
        layout->setItemSize({100, 100});
        layout->setMinimumInteritemSpacing(0);
        layout->setMinimumLineSpacing(0);
        grid->setCollectionViewLayout(std::move(layout));
        // Words inherits a weakReference from each of its two bases, so the call has to name the
        // interface it hands out.
        grid->setDelegate(words.CollectionViewDelegate::weakReference());
        grid->setDataSource(words.CollectionViewDataSource::weakReference());
        window->show();
        // Factory, layout, delegate and data source are all set by now, so this pass makes the
        // tiles that item() looks up.
        grid->layoutIfNeeded();
    }

    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(grid); }
    QAccessibleInterface* item(int index) const
    {
        return QAccessible::queryAccessibleInterface(grid->itemAtIndexPath({0, index}));
    }
};

} // namespace

TEST(CollectionViewAccessibility, theGridReadsAsAListOfItsTilesInTheirOrderEachNamedByItsLabels)
{
    WordGrid fixture({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"});
    // Reuse puts tiles out of their order among the viewport's children: the list keeps it.
    fixture.grid->reloadData();
    fixture.grid->layoutIfNeeded();
    // A name set on the tile itself wins over its label's text, as the third expected entry shows.
    fixture.grid->itemAtIndexPath({0, 2})->setAccessibleName(QStringLiteral("Charlie's own name"));

    QAccessibleInterface* list = fixture.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Tiles");
    const QStringList expected{"Alpha", "Bravo", "Charlie's own name", "Delta", "Echo", "Foxtrot"};
    ASSERT_EQ(list->childCount(), expected.size());
    for (int index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        // The tree is checked both ways, from list to item and from item back to list and index,
        // because assistive tools walk it in either direction.
        QAccessibleInterface* item = list->child(index);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), expected[index]);
        EXPECT_EQ(item->object(), fixture.grid->itemAtIndexPath({0, index}));
        EXPECT_EQ(list->indexOfChild(item), index);
        EXPECT_EQ(item->parent(), list);
        EXPECT_TRUE(item->actionInterface() && item->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    }
    const test::AccessibilityFaults faults = test::accessibilityFaults(fixture.window.get());
    EXPECT_TRUE(faults.none()) << faults.report().toStdString();
}

TEST(CollectionViewAccessibility, anItemsPressDoesWhatAClickOrReturnDoes)
{
    struct Case {
        const char* what;
        bool selectable;
        bool opensItself;
        QStringList selected;
        QList<int> opened;
    };
    const QList<Case> cases{
        {"a tile of a selectable grid is selected, and the delegate told", true, false, {"Charlie"}, {}},
        {"a tile that opens itself opens, as on Return", true, true, {}, {2}},
        {"a grid that selects nothing selects nothing", false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WordGrid fixture({"Alpha", "Bravo", "Charlie", "Delta"});
        fixture.grid->setSelectable(c.selectable);
        LabelTile::opensItself = c.opensItself;
        // The log is static, so without this a row would also see what earlier rows opened.
        LabelTile::opened.clear();

        const auto charlie = test::findAccessible(fixture.window.get(), "Charlie", QAccessible::ListItem);
        ASSERT_TRUE(charlie);
        EXPECT_TRUE(test::pressAccessible(*charlie));

        EXPECT_EQ(fixture.words.selected, c.selected);
        EXPECT_EQ(LabelTile::opened, c.opened);
        // The press makes the third tile the keyboard's current one in each row, even where
        // nothing is selected or opened.
        EXPECT_EQ(fixture.grid->keyboard().currentIndexPath(), (IndexPath{0, 2}));
        EXPECT_EQ(bool(fixture.item(2)->state().selected), !c.selected.isEmpty());
        EXPECT_EQ(bool(fixture.item(2)->state().selectable), c.selectable);
    }
    LabelTile::opensItself = false;
}

// The keyboard's current tile is the one a screen reader is told has the focus: it says so, and
// no other tile does. (The Focus event itself goes to the desktop's bus, which the journeys use.)
TEST(CollectionViewAccessibility, theCurrentTileIsTheFocusedOne)
{
    WordGrid fixture({"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"});
    ASSERT_TRUE(test::showActive(fixture.window.get()));
    fixture.grid->setFocus();
    // The window system may deliver activation and focus later, so the test waits before it reads
    // states that depend on them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.grid->hasFocus(); }));

    struct Step {
        Qt::Key key;
        int focused;
    };
    // Key_unknown means no key: the first row looks at the state right after focusing. With four
    // tiles a row, Right goes from 0 to 1, Down adds 4 to reach 5, a second Down finds no row
    // below, and Left goes back to 4.
    const Step steps[] = {{Qt::Key_unknown, 0}, {Qt::Key_Right, 1}, {Qt::Key_Down, 5}, {Qt::Key_Down, 5}, {Qt::Key_Left, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.focused);
        if (step.key != Qt::Key_unknown)
            test::pressKey(step.key);
        for (int index = 0; index < 6; ++index)
            EXPECT_EQ(bool(fixture.item(index)->state().focused), index == step.focused) << index;
    }
    fixture.grid->clearFocus();
    // Tile 4 is still the last one reached by keys, but it counts as focused only while the grid
    // has the keyboard.
    EXPECT_FALSE(fixture.item(4)->state().focused);
}
