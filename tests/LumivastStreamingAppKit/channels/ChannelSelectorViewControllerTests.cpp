/*
 * Checks the channel grid page from stored channels through to what the user sees and does. Most
 * tests store channels, call start(), send mouse, key or drag events to the grid and its tiles,
 * then compare the stored names, the tile names and the calls the container recorded. The edit
 * mode is one shared property: tests set it directly, and the page's button and the add tile
 * change it too. The coordinator and the URL matcher are tested without the fixture, on objects
 * made in the test. The last tests save pictures, after waiting for icons or animations where
 * these would change the result.
 */
#include "ChannelGridFixture.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/channels/URLMatcher.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "support/Keyboard.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QScrollBar>

#include <functional>

using namespace channel_grid_test;
using platform::IndexPath;

namespace {

// The channel holds a key, not an address; the address comes from looking the key up, as the
// opening test does with localizedSiteURL. Each call makes a new identifier, so two channels of
// the same name stay distinct.
Channel defaultChannel(const QString& name, const QString& key)
{
    return {0, std::nullopt, QUuid::createUuid(), name, ChannelURL::defaultURL(key)};
}

// Where in the grid's viewport a drop lands before, on or after a tile.
enum class Spot { before, on, after };

// Adds drag and drop to the grid fixture: dropPoint() turns a tile and a Spot into a viewport
// position, and drag() plays a whole drag that ends there.
class ChannelsPageTest : public ChannelGridTest {
protected:
    // The points before and after lie 4 pixels inside the tile's edges, at mid height. A tile at x
    // 20 that is 100 wide has its right edge at 119, so they fall at x 24 and x 115. The tile must
    // exist, as its geometry is read unchecked.
    QPoint dropPoint(int item, Spot spot) const
    {
        const QRect frame = tile(item)->geometry();
        const int y = frame.center().y();
        switch (spot) {
        case Spot::before:
            return QPoint(frame.left() + 4, y);
        case Spot::on:
            return frame.center();
        case Spot::after:
            return QPoint(frame.right() - 4, y);
        }
        return {};
    }

    // Drags a tile as the user does and drops it at a point of the grid's viewport; true when
    // the drop was taken.
    bool drag(int item, QPoint dropAt)
    {
        bool taken = false;
        // While the runner is in scope, a drag started by a tile comes to this function, which
        // plays the platform's part: it sends enter, move and drop to the viewport in the order Qt
        // delivers them. If no drag starts, it does not run and taken stays false.
        platform::ScopedDragRunner runner([&](QDrag& drag, Qt::DropActions actions) {
            QWidget* viewport = grid()->viewport();
            QDragEnterEvent enter(dropAt, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &enter);
            QDragMoveEvent move(dropAt, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
            // Copied to a member because the mime data belongs to the QDrag, while the test
            // compares the text after the drag has ended.
            dragPayload = drag.mimeData()->text();
            QDropEvent drop(dropAt, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &drop);
            taken = drop.isAccepted();
            // The source learns the outcome from this value; IgnoreAction says that nobody took
            // the drop.
            return taken ? drop.dropAction() : Qt::IgnoreAction;
        });
        ChannelSelectorCollectionViewItem* dragged = tile(item);
        // The press at (30, 30) and the move to (60, 60) are 60 pixels apart in Manhattan length,
        // well over Qt's default start distance of 10, so one move is enough to begin the drag.
        test::mouse(dragged, QEvent::MouseButtonPress, QPoint(30, 30));
        // A move event names no button of its own; the held left button goes in the buttons
        // argument.
        QMouseEvent move(QEvent::MouseMove, QPointF(60, 60), QPointF(60, 60), dragged->mapToGlobal(QPointF(60, 60)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dragged, &move);
        // Work queued by the drop runs first and the layout follows, so that callers can read the
        // tiles in their new order straight away.
        test::runMainQueue();
        grid()->layoutIfNeeded();
        return taken;
    }

    QString dragPayload;
};

} // namespace

// ---- opening, adding, editing ---------------------------------------------------------------------

TEST_F(ChannelsPageTest, openingAChannelRequestsTheRegionsAddressAndAsksToClose)
{
    store({defaultChannel("Netflix", "NETFLIX_URL"), persistence_test::customChannel("Mine", 1, "https://mine.example/watch")});
    start();
    ASSERT_EQ(tileNames(), QStringList({"Netflix", "Mine", "Add"}));

    click(0);
    ASSERT_TRUE(navigation->requestedNavigation());
    const Navigation::Site* site = navigation->requestedNavigation()->asSite();
    ASSERT_NE(site, nullptr);
    // The same key is resolved here, so the expected address follows the region the test runs in.
    EXPECT_EQ(site->url, localizedSiteURL("NETFLIX_URL").value());
    EXPECT_TRUE(site->shouldTranslateItunesURL);
    EXPECT_EQ(container.calls, QStringList({"close"}));

    // With no one left to close the selector, the channel still opens.
    coordinator->setDelegate({});
    pointAt(QPoint(5, 5));
    click(1);
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://mine.example/watch");
    // The list still holds the single "close" of the first click: without a delegate the second
    // click added none.
    EXPECT_EQ(container.calls, QStringList({"close"}));
}

TEST_F(ChannelsPageTest, theAddTileOpensAnEmptyEditorAndEndsEditModeWhileChannelsInEditModeOpenTheirEditor)
{
    // Two channels, c0 and c1, put the add tile at item 2.
    storeNamed(2);
    start();
    editMode.setValue(EditMode::on);
    click(1);
    EXPECT_EQ(container.calls, QStringList({"editor c1"}));
    EXPECT_FALSE(navigation->requestedNavigation()) << "edit mode edits instead of opening";

    pointAt(QPoint(5, 5));
    click(2);
    EXPECT_EQ(container.calls, QStringList({"editor c1", "empty editor"}));
    EXPECT_EQ(editMode.value(), EditMode::off);
}

TEST_F(ChannelsPageTest, theEditButtonReadsEditFollowsTheSharedModeAndSwitchesIt)
{
    storeNamed(1);
    start();
    ASSERT_EQ(page()->items().size(), 1);
    EditButton* button = page()->editButton();
    EXPECT_EQ(page()->items().front(), button);
    EXPECT_EQ(button->text(), "Edit");
    EXPECT_EQ(button->size(), QSize(66, 30));
    EXPECT_TRUE(page()->leftBarButtonItems().isEmpty());
    EXPECT_TRUE(page()->rightBarButtonItems().isEmpty());
    EXPECT_EQ(page()->contentScrollView(), nullptr);

    // The mode is checked in both directions: a click on the button writes the shared property,
    // and a write to the property changes the button's text.
    button->click();
    EXPECT_EQ(editMode.value(), EditMode::on);
    EXPECT_EQ(button->text(), "Done");
    editMode.setValue(EditMode::off); // switched elsewhere
    EXPECT_EQ(button->text(), "Edit");
    EXPECT_FALSE(button->isEditModeOn());
}

// ---- moving and deleting ----------------------------------------------------------------------------

TEST_F(ChannelsPageTest, aChannelDraggedBeforeAnotherTileMovesThereButNeverOnOrPastTheAddTile)
{
    // One drag and its outcome: dragged and target are item numbers before the drop, taken tells
    // whether the grid accepts it, and order is what storage must hold afterwards.
    struct Case {
        const char* what;
        int dragged;
        int target;
        Spot spot;
        bool taken;
        QStringList order;
    };
    // A drop on a tile counts as one before it: c0 dropped on c2 gives c1, c0, c2. Likewise c2
    // dropped on the add tile goes before that tile, where it already is, so the drop is taken and
    // the order stays. Past the add tile there is no place for a channel, and the drop is refused.
    const Case cases[] = {
        {"before the add tile", 0, 3, Spot::before, true, {"c1", "c2", "c0"}},
        {"before the first tile", 2, 0, Spot::before, true, {"c2", "c0", "c1"}},
        {"on a later tile", 0, 2, Spot::on, true, {"c1", "c0", "c2"}},
        {"after the add tile", 1, 3, Spot::after, false, {"c0", "c1", "c2"}},
        {"on the add tile from after it is impossible, from the last channel it stays", 2, 3, Spot::on, true, {"c0", "c1", "c2"}},
    };
    // The page starts before the channels are stored, so the grid has to follow the deletions and
    // additions made by the loop.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Channel& channel : persistence->getChannels())
            persistence->deleteChannel(channel);
        // A drop may have changed the order, so each case begins again with c0, c1 and c2.
        storeNamed(3);
        // Read before the drag, since afterwards the same index can stand for another channel.
        const QString draggedId = uuidText(persistence->getChannels()[c.dragged].id);

        QStringList lines;
        platform::ScopedLogSink sink(platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { lines << line; });
        EXPECT_EQ(drag(c.dragged, dropPoint(c.target, c.spot)), c.taken);
        EXPECT_EQ(dragPayload, draggedId) << "the channel's identifier as stored";
        EXPECT_EQ(storedNames(), c.order);
        QStringList shown = c.order;
        shown << "Add";
        EXPECT_EQ(tileNames(), shown);
        // Has to be an assertion that stops the test, because the next lines index the first two
        // entries.
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith("DRAG (")) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith("DRAG (")) << lines[1].toStdString();
        // The record of dragged tiles must be empty after a refused drop as well as after a taken
        // one.
        EXPECT_TRUE(page()->dragginIndexPaths().isEmpty());
    }
}

TEST_F(ChannelsPageTest, theAddTileCannotBeDraggedAndDropsFromOutsideAreRefused)
{
    storeNamed(3);
    start();
    int drags = 0;
    {
        // Counts drags that start; returning IgnoreAction leaves the grid's order alone should one
        // do so.
        platform::ScopedDragRunner runner([&](QDrag&, Qt::DropActions) {
            ++drags;
            return Qt::IgnoreAction;
        });
        // The same gesture as in drag(), but on item 3, the add tile after three channels. The
        // move goes 40 pixels each way, so a missing drag cannot be put down to too short a
        // distance.
        test::mouse(tile(3), QEvent::MouseButtonPress, QPoint(30, 30));
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 70), QPointF(70, 70), tile(3)->mapToGlobal(QPointF(70, 70)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile(3), &move);
        test::runMainQueue();
    }
    EXPECT_EQ(drags, 0);

    // Another program's text - even a stored channel's identifier - changes nothing.
    QMimeData outside;
    // This is the text a tile's own drag carries, so the grid cannot tell the two apart by the
    // text alone.
    outside.setText(uuidText(persistence->getChannels()[0].id));
    const QPoint at = dropPoint(2, Spot::before);
    QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid()->viewport(), &enter);
    QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid()->viewport(), &move);
    EXPECT_FALSE(move.isAccepted());
    // Qt itself sends no drop after a refused move. The drop is sent here all the same, to check
    // that the drop handling refuses it independently.
    QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(grid()->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(storedNames(), QStringList({"c0", "c1", "c2"}));
}

TEST_F(ChannelsPageTest, aDeletedChannelLeavesTheGridOnceStoredAndTheAddTileStaysLast)
{
    storeNamed(3);
    start();
    const int reports = container.sizeChanges;
    editMode.setValue(EditMode::on);
    pointAt(0);
    // The action button shows up some time after the pointer reaches the tile, so the test waits
    // before clicking it.
    ASSERT_TRUE(waitForActionButton(0));
    tile(0)->channelActionButton()->click();
    EXPECT_EQ(storedNames(), QStringList({"c1", "c2"}));
    EXPECT_EQ(tileNames(), QStringList({"c1", "c2", "Add"}));
    EXPECT_GT(container.sizeChanges, reports) << "every reload reports the content size";
}

// ---- keys, scrolling, installing ----------------------------------------------------------------------

TEST_F(ChannelsPageTest, theArrowKeysWalkTheTilesReturnOpensOneAndEscapeGoesOnToCloseTheSelector)
{
    test::ScopedFocusRing focusRing;
    storeNamed(40);
    start();
    // A widget takes the keyboard focus only in an active window, so the host is activated before
    // setFocus().
    ASSERT_TRUE(test::showActive(host.get()));
    grid()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(grid()->keyboard().currentIndexPath(), IndexPath({0, 0}));
    // Counts the tiles that share the first tile's y. The count starts at 1 for tile 0 and ends at
    // the first tile on another line, or where no tile exists; Down and Up are expected to move by
    // this number.
    int perLine = 1;
    while (tile(perLine) && tile(perLine)->y() == tile(0)->y())
        ++perLine;

    struct Step {
        const char* what;
        int key;
        int current;
    };
    // The steps run on from one another, beginning at item 0. With six tiles on a line the current
    // item goes 1, 7, 1, 0 and then stays at 0.
    const Step steps[] = {
        {"Right", Qt::Key_Right, 1},
        {"Down: the tile below", Qt::Key_Down, 1 + perLine},
        {"Up", Qt::Key_Up, 1},
        {"Left", Qt::Key_Left, 0},
        {"Left at the first tile", Qt::Key_Left, 0},
        {"typing goes nowhere", Qt::Key_A, 0},
        {"page keys neither", Qt::Key_PageDown, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        QTest::keyClick(grid(), Qt::Key(step.key));
        EXPECT_EQ(grid()->keyboard().currentIndexPath(), IndexPath({0, step.current}));
    }
    EXPECT_TRUE(host->keys.isEmpty()) << "no key but Escape leaves the grid";
    EXPECT_TRUE(container.calls.isEmpty()) << "moving opens nothing";

    // Down to the last line and on to the add tile, which scrolls into view.
    while (grid()->keyboard().currentIndexPath()->item + perLine < tileCount())
        QTest::keyClick(grid(), Qt::Key_Down);
    // Right covers what Down cannot reach. With six tiles on a line and 41 tiles, Down stops at
    // item 36, as 42 would be past the end, and Right goes on to item 40.
    while (grid()->keyboard().currentIndexPath()->item + 1 < tileCount())
        QTest::keyClick(grid(), Qt::Key_Right);
    // Tiles far from the view do not exist, so finding this one already shows that the grid has
    // scrolled.
    ASSERT_TRUE(tile(tileCount() - 1));
    EXPECT_EQ(tile(tileCount() - 1)->nameLabel()->text(), "Add");
    EXPECT_TRUE(grid()->viewport()->rect().contains(tile(tileCount() - 1)->geometry()));
    const std::optional<QRect> ring = grid()->keyboard().currentItemRing();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->contains(tile(tileCount() - 1)->geometry()));
    savepicture("channels-page-keyboard-on-add.png");

    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_EQ(container.calls, QStringList({"empty editor"}));
    // Moves the current item straight to a channel's tile, as Space on the add tile would open the
    // empty editor again.
    grid()->keyboard().setCurrentIndexPath(IndexPath{0, 3});
    QTest::keyClick(grid(), Qt::Key_Space);
    EXPECT_EQ(container.calls, QStringList({"empty editor", "close"})) << "a channel opens and the selector closes";

    QTest::keyClick(grid(), Qt::Key_Escape);
    EXPECT_EQ(host->keys, QList<int>{Qt::Key_Escape}) << "the selector's window closes the selector on it";
}

TEST_F(ChannelsPageTest, onAStoredChannelsTileDeleteInEditModeDeletesItF2EditsItAndItHasNoContextMenu)
{
    test::ScopedFocusRing focusRing;
    storeNamed(3);
    start();
    ASSERT_TRUE(test::showActive(host.get()));
    grid()->setFocus(Qt::TabFocusReason);
    // As the desktop sends the context-menu key: to the widget with the keyboard.
    const auto menuKey = [this] {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), grid()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(grid(), &event);
    };
    // Returns a function instead of pressing the key at once, so that the table can hold it and
    // the loop can press it after setting the mode, the focus and the current tile.
    const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers] { test::pressKey(key, modifiers); };
    };

    // The rows share one set of stored channels that is not refilled between them. The row that
    // really deletes c0 therefore has to stay last, or the item numbers and stored names of the
    // others would no longer fit.
    const struct {
        const char* what;
        EditMode mode;
        int tile;
        std::function<void()> keys;
        QStringList calls;
        QStringList stored;
    } cases[] = {
        {"Delete outside edit mode keeps the channel", EditMode::off, 0, key(Qt::Key_Delete), {}, {"c0", "c1", "c2"}},
        {"F2 in edit mode opens the editor", EditMode::on, 1, key(Qt::Key_F2), {"editor c1"}, {"c0", "c1", "c2"}},
        {"F2 outside edit mode: as the action button there", EditMode::off, 1, key(Qt::Key_F2), {"editor c1"}, {"c0", "c1", "c2"}},
        {"Return in edit mode opens the editor", EditMode::on, 2, key(Qt::Key_Return), {"editor c2"}, {"c0", "c1", "c2"}},
        {"Return outside edit mode opens the channel", EditMode::off, 2, key(Qt::Key_Return), {"close"}, {"c0", "c1", "c2"}},
        {"Delete on the add tile", EditMode::on, 3, key(Qt::Key_Delete), {}, {"c0", "c1", "c2"}},
        {"F2 on the add tile", EditMode::off, 3, key(Qt::Key_F2), {}, {"c0", "c1", "c2"}},
        {"the context-menu key: a tile has no menu", EditMode::on, 0, menuKey, {}, {"c0", "c1", "c2"}},
        {"Shift+F10 neither", EditMode::off, 0, key(Qt::Key_F10, Qt::ShiftModifier), {}, {"c0", "c1", "c2"}},
        {"Delete in edit mode: as the badge's button", EditMode::on, 0, key(Qt::Key_Delete), {}, {"c1", "c2"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        editMode.setValue(row.mode);
        container.calls.clear();
        grid()->setFocus(Qt::TabFocusReason);
        grid()->keyboard().setCurrentIndexPath(IndexPath{0, row.tile});
        row.keys();
        EXPECT_EQ(container.calls, row.calls);
        EXPECT_EQ(storedNames(), row.stored);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
        EXPECT_TRUE(host->keys.isEmpty()) << "the key went no further than the grid";
        // Keeps a key that escaped in one row from failing the rows after it.
        host->keys.clear();
    }
}

TEST_F(ChannelsPageTest, everyShowScrollsBackToTheFirstTileAndOnlyTilesNearTheViewExist)
{
    storeNamed(500);
    start();
    EXPECT_EQ(tileCount(), 501);
    // With 501 items this bound shows that tile widgets are made for the visible part and not for
    // the whole list.
    EXPECT_LT(grid()->findChildren<ChannelSelectorCollectionViewItem*>().size(), 60);
    // Item 500 is the add tile, after channels 0 to 499. The layout that follows creates its
    // widget, which does not exist while the grid shows the top.
    grid()->scrolling().scrollToItems({{0, 500}}, platform::CollectionView::ScrollPosition::bottom);
    grid()->layoutIfNeeded();
    ASSERT_NE(tile(500), nullptr);
    EXPECT_EQ(tile(500)->nameLabel()->text(), "Add");

    page()->hide();
    page()->show();
    // The resting offset is negative by the top inset: at offset 0 the content would touch the
    // viewport's top edge and the inset would be scrolled away.
    EXPECT_EQ(grid()->scrolling().contentOffset(), QPointF(0, -ChannelSelectorViewController::topContentInset));
    EXPECT_EQ(tile(0)->geometry().top(), 14);
}

TEST(ChannelSelectorViewControllerCoordinator, installsThePageByDisplayContextAndMakesItOnce)
{
    // Declared before the persistence service, so the folder is removed after the test's own
    // reference to the service has gone.
    QTemporaryDir folder;
    auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
    auto navigation = std::make_shared<BaseNavigationService>();
    platform::Property<EditMode> editMode(EditMode::off);
    platform::TabViewController tabs;
    auto router = std::make_shared<Router>(&tabs);
    QWidget parent;
    auto* containerView = new QWidget(&parent);

    enum class Kind { window, tabs, container };
    // The window case has to run before the tabs case: all three share one tab controller, and the
    // window case expects it to be empty.
    for (const Kind kind : {Kind::window, Kind::tabs, Kind::container}) {
        SCOPED_TRACE(int(kind));
        const ViewControllerDisplayContext context =
            kind == Kind::window ? ViewControllerDisplayContext::window(nullptr)
            : kind == Kind::tabs ? ViewControllerDisplayContext::tabViewController(&tabs)
                                 : ViewControllerDisplayContext::containerView(&parent, containerView);
        auto coordinator = std::make_shared<ChannelSelectorViewControllerCoordinator>(
            std::make_shared<LVChannelSelectorControllerFactory>(context, persistence, navigation, router, editMode));
        coordinator->start();
        ChannelSelectorViewController* page = coordinator->channelSelectorViewController();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->viewModel()->delegate().get(), coordinator.get());
        EXPECT_EQ(page->delegate().get(), coordinator.get());
        // Nothing has been stored, so the single entry is the add tile; its presence right after
        // start() shows that the fetch needed no further call.
        EXPECT_EQ(page->viewModel()->selectorChannels().size(), 1) << "fetched at once: the add tile";
        // A second start() must keep the page, since a new one would leave the pointer held here
        // out of date.
        coordinator->start();
        EXPECT_EQ(coordinator->channelSelectorViewController(), page);

        switch (kind) {
        case Kind::window:
            EXPECT_EQ(page->parentWidget(), nullptr) << "shown nowhere";
            EXPECT_EQ(tabs.tabViewItemCount(), 0);
            break;
        case Kind::tabs:
            EXPECT_EQ(tabs.tabViewItems(), QList<QWidget*>{page});
            break;
        case Kind::container:
            containerView->resize(300, 200);
            // The widgets are not shown, so the layout is run by hand; after that the page must
            // fill the container, 300 by 200 at (0, 0).
            containerView->layout()->activate();
            EXPECT_EQ(page->parentWidget(), containerView);
            EXPECT_EQ(page->geometry(), containerView->rect());
            break;
        }
    }
}

TEST(URLMatcher, matchesTheBaseDomainOfTheHostAgainstItsPatterns)
{
    const auto url = [](const char* text) { return platform::Url::fromString(text).value(); };
    // A matcher without patterns matches no address.
    EXPECT_FALSE(URLMatcher{}.matches(url("https://www.hulu.com/")));
    const URLMatcher matcher{{BaseDomain::fromHost(QString("hulu.*")).value()}};
    EXPECT_TRUE(matcher.matches(url("https://www.hulu.com/watch")));
    EXPECT_TRUE(matcher.matches(url("https://hulu.jp/")));
    EXPECT_FALSE(matcher.matches(url("https://hulu-fan.com/")));
}

// ---- pictures --------------------------------------------------------------------------------------------

TEST_F(ChannelsPageTest, picturesOfTheGridAtRestInEditModeAndWithAHoveredTile)
{
    QList<Channel> channels = DefaultChannelProvider().defaultChannels();
    channels << persistence_test::customChannel("My Site", 0, "https://my.example/");
    store(channels);
    start();
    ASSERT_TRUE(waitForIcons());
    savepicture("channel-grid.png");

    editMode.setValue(EditMode::on);
    savepicture("channel-grid-edit-mode.png");
    // Switched back so that the last picture shows hovering alone, without the look of edit mode.
    editMode.setValue(EditMode::off);

    pointAt(2);
    ASSERT_TRUE(waitForActionButton(2));
    // The highlight fades or moves for a while after the button appears; waiting for its end gives
    // the same picture on each run.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !tile(2)->highlightView()->isAnimating(); }));
    savepicture("channel-grid-hovered-tile.png");
}

TEST_F(ChannelsPageTest, pictureOfThePageWithItsEditButtonInTheToolbarUnderIt)
{
    // The selector's root: the page container over the toolbar.
    auto* toolbarContainer = new QWidget(host.get());
    toolbarContainer->setFixedHeight(60);
    host->layout()->addWidget(toolbarContainer);
    // Starts hidden, so that the later check for visible proves that selecting the page changed
    // it.
    platform::Property<ToolbarState> toolbarState{ToolbarState::hidden};
    auto toolbarCoordinator = std::make_shared<ChannelSelectorToolbarViewControllerCoordinator>(
        std::make_shared<LVChannelSelectorToolbarControllerFactory>(host.get(), toolbarContainer, toolbarState));
    toolbarCoordinator->start();

    store(DefaultChannelProvider().defaultChannels());
    start();
    // Selecting the page is what brings up the toolbar and puts the page's own buttons in its
    // centre; the check below compares pointers, so it is the page's button itself and not a
    // second one.
    router->didSelectPage(page());
    EXPECT_EQ(toolbarState.value(), ToolbarState::visible);
    ASSERT_NE(router->toolbarController(), nullptr);
    const QList<QAbstractButton*> centre =
        ChannelSelectorToolbarViewController::arrangedSubviews(router->toolbarController()->supplementalButtonItemStackView());
    ASSERT_EQ(centre.size(), 1);
    EXPECT_EQ(centre.front(), page()->editButton());
    EXPECT_TRUE(page()->editButton()->isVisible());
    ASSERT_TRUE(waitForIcons());
    savepicture("channel-page-with-toolbar.png");
}

TEST_F(ChannelsPageTest, pictureOfALongGridWithItsLightScrollBar)
{
    storeNamed(40);
    start();
    EXPECT_TRUE(grid()->verticalScrollBar()->isVisible());
    // Moves the view away from the top, so the picture shows the scroll bar's handle part of the
    // way down.
    grid()->scrolling().setContentOffset({0, 300});
    savepicture("channel-grid-scrolled.png");
}
