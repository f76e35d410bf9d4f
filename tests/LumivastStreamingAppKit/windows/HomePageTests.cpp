/*
 * Runs a real home page in a window over a channel store kept in a temporary folder, and checks
 * its layout, paging, clicks, edit mode and drawn names. A test usually stores channels first,
 * then calls startHomePage, and may then set the strip's width before it looks at tiles. Mouse
 * events go in through the window; what comes out is read from the store, from the widgets, or
 * from one list of text entries shared by the navigation handler and the page's delegate. Changes
 * to the store reach the strip through the main queue, so tests wait for them instead of reading
 * the strip at once.
 */
#include "../core/persistence/PersistenceTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableHomePageRootViewController.h"
#include "LumivastStreamingAppKit/platform/grid/CollectionView.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "LumivastStreamingAppKit/widgets/EditButton.h"
#include "LumivastStreamingAppKit/widgets/ImageView.h"
#include "LumivastStreamingAppKit/widgets/LayerView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <memory>

using namespace lumivast;

namespace {

// The main window's content as the home page reaches it; its calls and the window's
// navigations land in one list, in the order they happen.
class RecordingContent : public ModernHomePageControllerCoordintaorDelegate {
public:
    // Keeps a reference, not a copy, so the list has to outlive this object; the fixture declares
    // its list ahead of the content for that reason.
    explicit RecordingContent(QStringList& calls) : m_calls(calls) {}
    void closeHomePage() override { m_calls << "close"; }
    void homePageDidOpenTitle() override { m_calls << "title opened"; }
    void showAddChannelSheet() override { m_calls << "add sheet"; }
    void showEditChannelSheet(const Channel& channel) override { m_calls << "edit sheet " + channel.name; }
    void showMediasFilter() override { m_calls << "filter"; }

private:
    QStringList& m_calls;
};

// What the strip tells the page that holds it.
class RecordingStripOwner : public HomePageChannelSelectorCoordinatorDelegate {
public:
    explicit RecordingStripOwner(QStringList& calls) : m_calls(calls) {}
    void homePageChannelSelectorDidOpenChannel() override { m_calls << "opened"; }
    void homePageChannelSelectorDidRequestEditOf(const Channel& channel) override { m_calls << "edit " + channel.name; }
    void homePageChannelSelectorDidRequestAddChannel() override { m_calls << "add"; }

private:
    QStringList& m_calls;
};

// The centring layout is ruled out before the scroll direction is looked at, so no strip counts as
// both sideways and centred. A flow layout that scrolls vertically is neither.
bool isSideways(const platform::CollectionView* strip)
{
    const auto* flow = dynamic_cast<const platform::CollectionViewFlowLayout*>(strip->collectionViewLayout());
    return flow && !dynamic_cast<const CenteringCollectionViewFlowLayout*>(flow)
           && flow->scrollDirection() == platform::CollectionViewFlowLayout::ScrollDirection::horizontal;
}

bool isCentred(const platform::CollectionView* strip)
{
    return dynamic_cast<const CenteringCollectionViewFlowLayout*>(strip->collectionViewLayout()) != nullptr;
}

// Drops the section and keeps "nothing measured" as an empty optional, which compares unequal to
// every item number. A check against 0 therefore fails for an unmeasured strip instead of passing
// by accident.
std::optional<int> itemOf(const std::optional<platform::IndexPath>& path)
{
    return path ? std::optional(path->item) : std::nullopt;
}

// A home page in a window's content tab view, over a real channel store; the window's
// navigations and the page's requests to the window are recorded.
class HomePageTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so no test runs without
    // its folder.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        // The handler is the end of the line for a navigation: it writes an entry and loads
        // nothing. A request without an address still leaves the bare word "navigate ", so it
        // can't go unnoticed.
        navigation->setNavigationHandler([this](const Navigation& requested) {
            const std::optional<platform::Url> url = requested.url();
            calls << "navigate " + (url ? url->absoluteString() : QString());
        });
    }

    // Channel i gets the name, the index and a site number all made from i. After storeNamed(3)
    // the tiles 0 to 2 are c0 to c2 and the add tile is item 3, which is how tests turn an item
    // number into an expected name.
    void storeNamed(int count)
    {
        for (int i = 0; i < count; ++i)
            persistence->save(persistence_test::customChannel(QString("c%1").arg(i), i, QString("https://site%1.example/").arg(i)));
    }
    // Channels as a user who picked many of the ready-made ones has them, with their icons.
    void storeReadyMade(int count)
    {
        const DefaultChannelProvider provider;
        // The list must not be empty, since its size is the divisor below; a count above its size
        // starts over from its first channel.
        QList<Channel> readyMade = provider.defaultChannels() + provider.reviewChannels();
        for (int i = 0; i < count; ++i) {
            Channel channel = readyMade[i % readyMade.size()];
            // A new id makes each saved copy a channel of its own, even when the list wraps or the
            // method is called twice. The index does start at 0 again on a second call, so five
            // channels and then seven give twelve channels with the indexes 0 to 4 used twice.
            channel.id = QUuid::createUuid();
            channel.index = i;
            persistence->save(channel);
        }
    }

    // The page as the window's content coordinator makes it; the window is `width` wide.
    void startHomePage(int width = 900, int height = 560)
    {
        // Assigning here replaces an earlier page's coordinator. Tests that start a second page
        // reset this pointer themselves first and let the queue run.
        home = std::make_shared<ModernHomePageViewControllerCoordinator>(
            tabs, QList<std::shared_ptr<ViewControllerCoordinator>>{}, persistence, navigation);
        home->setDelegate(content.weakReference());
        home->start();
        // A stacked widget can only switch to a widget it already holds, so this has to follow the
        // start.
        tabs->setCurrentWidget(home->viewController());
        window.resize(width, height);
        window.show();
        // The strip is tested for null before it is asked whether it is visible, because it may
        // not exist on the first tries. A failed ASSERT leaves just this helper, not the test that
        // called it.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return window.windowHandle() && strip() && strip()->isVisible(); }));
        QCoreApplication::processEvents();
        // Tests look up tiles directly after this call, so pending layout is carried out now and
        // not on a later turn of the event loop.
        grid()->layoutIfNeeded();
    }

    HomePageChannelSelectorControllerCoordinator* stripCoordinator() const { return home->channelStripCoordinator().get(); }
    // Gives null while there is no strip coordinator, but needs a home page to ask: it must not be
    // called before startHomePage or after home was reset. grid() and the tile helpers build on it
    // without a null check.
    HomePageChannelSelectorViewController* strip() const
    {
        return stripCoordinator() ? stripCoordinator()->channelSelectorViewController() : nullptr;
    }
    platform::CollectionView* grid() const { return strip()->channelSelectorCollectionView(); }
    // Null when there is no item at that place or it is of another class. click() uses the result
    // unchecked, so it has to be given an item that is laid out.
    ChannelSelectorCollectionViewItem* tile(int item) const
    {
        return qobject_cast<ChannelSelectorCollectionViewItem*>(grid()->itemAtIndexPath({0, item}));
    }
    // Includes the add tile: with three stored channels this is 4.
    int tileCount() const { return grid()->numberOfItemsInSection(0); }

    void click(int item)
    {
        // The tile's centre is turned into window coordinates because the events are sent to the
        // window. The point is not checked against the visible area, so a tile scrolled out of
        // sight would be clicked at a place where it can't be seen.
        const QPoint at = tile(item)->mapTo(&window, tile(item)->rect().center());
        test::mouseInWindow(&window, QEvent::MouseMove, at);
        test::mouseInWindow(&window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(&window, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // Takes any button, and also serves for the page's Edit button. The full move, press and
    // release is sent, so a disabled arrow gets the chance to ignore it, as Qt's buttons do.
    void clickArrow(QAbstractButton* arrow)
    {
        const QPoint at = arrow->mapTo(&window, arrow->rect().center());
        test::mouseInWindow(&window, QEvent::MouseMove, at);
        test::mouseInWindow(&window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(&window, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // The strip's row is exactly `stripWidth` wide between its arrows.
    void setStripWidth(int stripWidth)
    {
        // Room for both arrows is added whether or not they are shown: tests ask for 700 and wait
        // for a grid of exactly 700 with hidden arrows too, which works only if hidden arrows keep
        // their space.
        window.resize(stripWidth + 2 * HomePageChannelSelectorViewController::arrowWidth, window.height());
        ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->width() == stripWidth; }));
        grid()->layoutIfNeeded();
    }
    bool waitForIcons()
    {
        return test::runMainQueueUntil([&] {
            // The bound stops one short of the end to leave out the add tile, which has no channel
            // to ask for an icon. Tiles that aren't there, have no model or belong to a channel
            // without an icon image are passed over, so they don't hold up the wait.
            for (int item = 0; item + 1 < tileCount(); ++item) {
                if (tile(item) && tile(item)->viewModel() && tile(item)->viewModel()->channel().asChannel()->iconImage
                    && !tile(item)->iconImageView()->image())
                    return false;
            }
            return true;
        });
    }
    void savePicture(const QString& name)
    {
        // Icons arrive through the main queue; without this wait the picture could show tiles
        // still empty. If they never come, the helper ends here and writes no picture.
        ASSERT_TRUE(waitForIcons());
        test::runMainQueueFor(300);
        EXPECT_TRUE(window.grab().save(QDir(test::testArtifactsFolder("channels")).filePath(name)));
    }
    QStringList storedNames() const { return persistence_test::namesOf(persistence->getChannels()); }

    // The order of these fields matters. Members are destroyed from the last to the first, so the
    // home page goes while its window still exists, the recorder goes before its list, and the
    // store is released before the folder with its file is removed.
    QTemporaryDir folder;
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    QStringList calls;
    RecordingContent content{calls};
    QWidget window;
    // A child of the window, which deletes it; it must not be deleted here as well.
    QStackedWidget* tabs = new QStackedWidget(&window);
    std::shared_ptr<ModernHomePageViewControllerCoordinator> home;
};

} // namespace

TEST_F(HomePageTest, theHomePageIsOneTabWithTheSearchPlaceAboveTheChannelStripAboveTheDiscoveryStrip)
{
    storeNamed(3);
    startHomePage();
    auto* page = home->homePageViewController();
    ASSERT_TRUE(page);
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->widget(0), page);
    EXPECT_EQ(strip()->parentWidget(), page->channelSelectorContainerView());
    EXPECT_EQ(strip()->size(), page->channelSelectorContainerView()->size());
    EXPECT_EQ(platform::viewAlpha(page->tavrinContainerView()), 1);
    ASSERT_TRUE(home->discoveryStripCoordinator());
    EXPECT_EQ(home->discoveryStripCoordinator()->viewController()->parentWidget(), page->tavrinContainerView());
    // A QRect's bottom() is its last row, y + height - 1. A container directly under one that ends
    // at row 135 starts at 136, so neighbours that touch pass and a one-row overlap fails.
    EXPECT_GT(page->tavrinContainerView()->y(), page->channelSelectorContainerView()->geometry().bottom());
    EXPECT_EQ(page->palette().color(QPalette::Window), style::catalogueHome().page);
    EXPECT_EQ(page->channelSelectorContainerView()->palette().color(QPalette::Window), QColor(33, 33, 33));
    EXPECT_LT(page->searchTextFieldContainerView()->geometry().bottom(), page->channelSelectorContainerView()->y());
    ASSERT_TRUE(home->searchTextFieldCoordinator());
    auto* search = home->searchTextFieldCoordinator()->searchTextFieldViewController();
    ASSERT_TRUE(search);
    EXPECT_EQ(search->parentWidget(), page->searchTextFieldContainerView());
    EXPECT_TRUE(search->searchTextField()->isVisible());
    // Three channels and the add tile.
    EXPECT_EQ(tileCount(), 4);
    EXPECT_EQ(tile(0)->size(), QSize(86, 119));
    EXPECT_EQ(tile(0)->nameLabel()->text(), "c0");

    // A second start adds nothing.
    home->start();
    EXPECT_EQ(tabs->count(), 1);
    // The count is taken after the second start: coordinators made anew would raise it above three
    // even if the tab count stayed the same.
    EXPECT_EQ(home->childCoordinators.size(), 3) << "the search field, the channel strip and the discovery strip";
    EXPECT_EQ(home->homePageViewController(), page);

    // The page plays nothing and ignores what the media controls send.
    EXPECT_FALSE(home->videoContentState().isPlaying() || home->videoContentState().isPaused());
    home->perform(ContentViewerCommand::togglePlayPause());
    EXPECT_FALSE(home->isVideoZoomed());
}

TEST_F(HomePageTest, aRowWiderThanTheStripScrollsSidewaysWithArrowsWhileARowThatFitsIsCentredWithout)
{
    struct Row {
        const char* what;
        int channels; // the add tile comes on top
        int stripWidth;
        bool sideways;
        bool arrowsShown;
        std::optional<int> visible; // none: a row that fits keeps what was last measured
    };
    // The rows follow from 96 points a tile. Ten tiles need 960, more than 700, and 700 / 96
    // leaves 7 whole ones visible; five need 480 and fit; seven need exactly 672, and an equal
    // width still counts as fitting. Eight need 768, more than 760, so the row scrolls, yet eight
    // tiles of 86 with seven gaps of 10 take just 758 and are all visible.
    const Row rows[] = {
        {"10 tiles in 700 points", 9, 700, true, true, 7},
        {"5 tiles in 700 points", 4, 700, false, false, std::nullopt},
        {"7 tiles in exactly their 672 points", 6, 672, false, false, std::nullopt},
        // 96 points a tile is more than the row needs: all 8 fit though the strip pages.
        {"8 tiles in 760 points", 7, 760, true, false, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // All rows share one fixture and so one store; without this the channels of the row before
        // would add to the count.
        for (const Channel& channel : persistence->getChannels())
            persistence->deleteChannel(channel);
        storeNamed(row.channels);
        startHomePage();
        setStripWidth(row.stripWidth);
        EXPECT_EQ(isSideways(grid()), row.sideways);
        EXPECT_EQ(isCentred(grid()), !row.sideways);
        EXPECT_EQ(strip()->collectionViewLeftArrow()->isVisible(), row.arrowsShown);
        EXPECT_EQ(strip()->collectionViewRightArrow()->isVisible(), row.arrowsShown);
        // An empty value means the number isn't checked, not that zero is expected.
        if (row.visible) {
            EXPECT_EQ(strip()->numberOfVisibleItems(), *row.visible);
        }
        // The page goes before the next row empties the store. A page still alive would follow
        // those changes and rebuild a strip nobody looks at.
        home.reset();
        test::runMainQueue();
    }
}

TEST_F(HomePageTest, theArrowsPageAScreenfulAtATimeAndAreDisabledAtTheirEnd)
{
    // Nineteen channels and the add tile make items 0 to 19, so 19 is the last place the row can
    // scroll to.
    storeNamed(19);
    startHomePage();
    setStripWidth(700);
    ASSERT_TRUE(isSideways(grid()));
    QAbstractButton* left = strip()->collectionViewLeftArrow();
    QAbstractButton* right = strip()->collectionViewRightArrow();
    EXPECT_EQ(itemOf(strip()->firstVisibleIndexPath().value()), 0);
    EXPECT_EQ(itemOf(strip()->lastVisibleIndexPath().value()), 6);
    EXPECT_FALSE(left->isEnabled());
    EXPECT_TRUE(right->isEnabled());
    savePicture("home-page-strip-start.png");

    // Each step starts where the one before it ended, so steps can't be reordered or run alone.
    // `first` and `last` are the items visible once the scroll is over.
    struct Step {
        const char* what;
        bool rightArrow;
        int first;
        int last;
        bool leftEnabled;
        bool rightEnabled;
    };
    // Pages have no fixed borders. The second click to the right moves just six tiles, from 7..13
    // to 13..19, because the row ends there; going back therefore lands on 6..12 and not on 7..13
    // again.
    const Step steps[] = {
        // Target 6 + 7 = 13 stands at the right edge.
        {"right from the first page", true, 7, 13, true, true},
        // Target 13 + 7 = 20 is past the last tile, 19.
        {"right to the end", true, 13, 19, true, false},
        {"right at the end", true, 13, 19, true, false},
        // Target 13 - 1 = 12 at the right edge.
        {"left from the end", false, 6, 12, true, true},
        // Target 5 at the right edge would scroll before the start: the row stops at its start.
        {"left to the start", false, 0, 6, false, true},
        {"left at the start", false, 0, 6, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Recognises the step by its address in the array, which works because the loop variable
        // is a reference. A step put in ahead of it would move the picture to another step.
        const bool atTheEnd = &step == &steps[1];
        clickArrow(step.rightArrow ? right : left);
        // The paths hold a value here, since the start of the test already read items from them;
        // the failure text relies on that when it dereferences them.
        EXPECT_TRUE(test::runMainQueueUntil([&] {
            return itemOf(strip()->firstVisibleIndexPath().value()) == step.first
                   && itemOf(strip()->lastVisibleIndexPath().value()) == step.last;
        })) << *itemOf(strip()->firstVisibleIndexPath().value()) << ".." << *itemOf(strip()->lastVisibleIndexPath().value());
        // The measure after the scroll's end.
        test::runMainQueueFor(300);
        // Read a second time because the later measure may replace what the wait above saw. The
        // arrows are checked only now, when both the scroll and that measure are done.
        EXPECT_EQ(itemOf(strip()->firstVisibleIndexPath().value()), step.first);
        EXPECT_EQ(left->isEnabled(), step.leftEnabled);
        EXPECT_EQ(right->isEnabled(), step.rightEnabled);
        if (atTheEnd)
            savePicture("home-page-strip-end.png");
    }
}

TEST_F(HomePageTest, anArrowClickedBeforeAnythingWasMeasuredDoesNothing)
{
    // A row that fits is never measured.
    storeNamed(3);
    startHomePage();
    ASSERT_TRUE(isCentred(grid()));
    const QPointF offset = grid()->scrolling().contentOffset();
    // The handlers are called directly, as the arrows of a row that fits are hidden and can't be
    // reached with the mouse.
    strip()->rightArrowClicked();
    strip()->leftArrowClicked();
    // A scroll may be animated, so an unwanted one would show in the offset only after some time.
    test::runMainQueueFor(300);
    EXPECT_EQ(grid()->scrolling().contentOffset(), offset);
    EXPECT_FALSE(strip()->firstVisibleIndexPath().value());
    EXPECT_FALSE(strip()->lastVisibleIndexPath().value());
    EXPECT_EQ(strip()->numberOfVisibleItems(), 0);

    // A strip without a model: an empty row, hidden arrows, clicks that change nothing.
    HomePageChannelSelectorViewController bare;
    // This strip has no coordinator, no store and no parent. Choosing a layout and both arrow
    // handlers have to cope with that without crashing.
    bare.resize(500, 136);
    bare.show();
    bare.chooseLayout();
    bare.rightArrowClicked();
    bare.leftArrowClicked();
    // Zero and not one: without a model even the add tile is missing.
    EXPECT_EQ(bare.channelSelectorCollectionView()->numberOfItemsInSection(0), 0);
    EXPECT_FALSE(bare.collectionViewLeftArrow()->isVisible());
    EXPECT_FALSE(bare.collectionViewRightArrow()->isVisible());
}

TEST_F(HomePageTest, newChannelsRebuildTheStripWhichThenPages)
{
    storeNamed(3);
    startHomePage();
    setStripWidth(700);
    ASSERT_TRUE(isCentred(grid()));
    EXPECT_FALSE(strip()->collectionViewRightArrow()->isVisible());

    // The page isn't told about these channels; they go to the store alone. Twelve channels and
    // the add tile need 13 x 96 = 1248 points, far more than the 700 given, so the centred layout
    // has to be swapped for the sideways one.
    for (int i = 3; i < 12; ++i)
        persistence->save(persistence_test::customChannel(QString("c%1").arg(i), i, QString("https://site%1.example/").arg(i)));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tileCount() == 13; }));
    EXPECT_TRUE(isSideways(grid()));
    EXPECT_TRUE(strip()->collectionViewRightArrow()->isVisible());
    // Shows that the rebuilt row was measured without a resize: the row of four tiles before it
    // fitted and had no measure to carry over.
    EXPECT_EQ(strip()->numberOfVisibleItems(), 7);
}

TEST_F(HomePageTest, openingAChannelRequestsItsNavigationAndThenClosesTheHomePage)
{
    storeNamed(3);
    startHomePage();
    click(1);
    // Comparing the whole list checks the order as well: the navigation must be requested before
    // the page is closed. No wait is needed, as both entries are made while the click is handled.
    EXPECT_EQ(calls, QStringList({"navigate https://site1.example/", "close"}));

    // A channel selector hosted by the page closes it the same way.
    calls.clear();
    home->closeChannelSelector();
    EXPECT_EQ(calls, QStringList({"close"}));

    // Without a window content to tell, the navigation is still requested.
    calls.clear();
    // Takes away the page's delegate but not the navigation handler, which hangs on the navigation
    // service. So "close" disappears from the list and "navigate" stays.
    home->setDelegate({});
    click(0);
    EXPECT_EQ(calls, QStringList({"navigate https://site0.example/"}));
}

TEST_F(HomePageTest, theAddTileAsksTheWindowForTheAddChannelSheetAndOpensNothing)
{
    storeNamed(2);
    startHomePage();
    ASSERT_EQ(tileCount(), 3);
    EXPECT_EQ(tile(2)->viewModel()->channel().asAction(), ChannelActionType::add);
    // With channels at items 0 and 1, item 2 is the add tile. It is clicked twice to show that the
    // first request doesn't use the tile up.
    click(2);
    click(2);
    EXPECT_EQ(calls, QStringList({"add sheet", "add sheet"}));
    EXPECT_EQ(storedNames(), QStringList({"c0", "c1"}));
}

TEST_F(HomePageTest, editingAChannelOnlyTellsTheStripsOwnerAndDeletingGoesToTheStore)
{
    storeNamed(3);
    QStringList stripCalls;
    // The strip's owner writes to a list of its own, while the navigation handler still writes to
    // `calls`. An empty `calls` at the end thus proves that nothing was opened.
    RecordingStripOwner owner(stripCalls);
    QWidget host;
    // Built without a home page, so that what reaches the owner comes from the strip alone. The
    // list, the owner and the host are declared earlier and so outlive the coordinator.
    HomePageChannelSelectorControllerCoordinator coordinator(&host, &host, platform::Property<EditMode>(EditMode::off),
                                                             persistence, navigation);
    coordinator.setDelegate(owner.weakReference());
    coordinator.start();
    EXPECT_EQ(coordinator.channelSelectorViewController()->parentWidget(), &host);
    host.resize(900, 136);
    host.show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return coordinator.channelSelectorViewController()->isVisible(); }));
    platform::CollectionView* strip = coordinator.channelSelectorViewController()->channelSelectorCollectionView();
    strip->layoutIfNeeded();
    auto* tile = qobject_cast<ChannelSelectorCollectionViewItem*>(strip->itemAtIndexPath({0, 1}));
    ASSERT_TRUE(tile);

    // The tile's action button, out of edit mode: edit.
    tile->actionButtonClicked();
    EXPECT_EQ(stripCalls, QStringList({"edit c1"}));
    EXPECT_TRUE(calls.isEmpty());
    // The add tile has nothing to edit.
    coordinator.editItem(ChannelCollectionViewItem::action(ChannelActionType::add));
    EXPECT_EQ(stripCalls, QStringList({"edit c1"}));

    // No reordering: a move stores nothing.
    const QList<Channel> stored = persistence->getChannels();
    // Moving c0 to place 2 would, if it were stored, put another name first; the unchanged list
    // shows it was not.
    coordinator.moveItem(ChannelCollectionViewItem::channel(stored[0]), 2);
    EXPECT_EQ(storedNames(), QStringList({"c0", "c1", "c2"}));
    // Nor does the strip start a drag.
    int drags = 0;
    {
        // For the length of this block a started drag comes to this callback, which counts it and
        // answers that nothing was dropped.
        platform::ScopedDragRunner runner([&](QDrag&, Qt::DropActions) {
            ++drags;
            return Qt::IgnoreAction;
        });
        test::mouse(tile, QEvent::MouseButtonPress, QPoint(30, 30));
        // Built by hand because a drag's move has no button of its own and carries the held left
        // button in the next argument. It lies 40 points right and 40 down from the press, well
        // beyond Qt's usual distance for starting a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(70, 70), QPointF(70, 70), tile->mapToGlobal(QPointF(70, 70)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &move);
        // Released at y = 200, below the tile's own height, so the gesture doesn't end as a click
        // that opens the channel.
        test::mouse(tile, QEvent::MouseButtonRelease, QPoint(70, 200), Qt::LeftButton);
        test::runMainQueue();
    }
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(storedNames(), QStringList({"c0", "c1", "c2"}));

    coordinator.deleteItem(ChannelCollectionViewItem::channel(stored[1]));
    EXPECT_EQ(storedNames(), QStringList({"c0", "c2"}));
    // The store is changed at once but the strip follows later through the queue: two channels and
    // the add tile remain.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return strip->numberOfItemsInSection(0) == 3; }));
    coordinator.deleteItem(ChannelCollectionViewItem::action(ChannelActionType::add));
    EXPECT_EQ(storedNames(), QStringList({"c0", "c2"}));
    EXPECT_EQ(stripCalls, QStringList({"edit c1"}));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HomePageTest, aChannelsEditBadgeAsksTheWindowForThatChannelsEditorAndChangesNothing)
{
    storeNamed(3);
    startHomePage();
    ASSERT_EQ(tileCount(), 4);
    // The same button as in the test of the strip alone, but here the request passes through the
    // page to the window's content. A single entry also shows that no channel was opened.
    tile(1)->actionButtonClicked();
    EXPECT_EQ(calls, QStringList({"edit sheet c1"}));
    EXPECT_EQ(storedNames(), QStringList({"c0", "c1", "c2"}));
}

TEST_F(HomePageTest, thePagesEditButtonSwitchesTheStripsEditModeAndReadsDoneWhileItIsOn)
{
    storeNamed(3);
    startHomePage();
    EditButton* button = home->homePageViewController()->editButton();
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "Edit");
    EXPECT_FALSE(tile(1)->editModeView()->isVisible());

    // The button, the tiles and the page share one edit mode. The button's text is right as soon
    // as the click returns, while the tiles' edit views are waited for.
    clickArrow(button);
    EXPECT_EQ(home->editMode().value(), EditMode::on);
    EXPECT_EQ(button->text(), "Done");
    EXPECT_TRUE(button->isEditModeOn());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tile(1)->editModeView()->isVisible(); }));
    EXPECT_TRUE(waitForIcons());
    test::runMainQueueFor(300);
    EXPECT_TRUE(window.grab().save(QDir(test::testArtifactsFolder("channels")).filePath("home-page-edit-mode.png")));

    // Whoever switches the shared mode, the button follows.
    home->didClickEditButton();
    // The mode was switched on the coordinator this time, without touching the button, so its text
    // can have changed only by following the mode.
    EXPECT_EQ(button->text(), "Edit");
    EXPECT_FALSE(button->isEditModeOn());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !tile(1)->editModeView()->isVisible(); }));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HomePageTest, aChannelWithoutAnAddressOpensNothingAndTellsNobody)
{
    startHomePage();
    Channel broken = persistence_test::customChannel("broken", 0);
    broken.channelURL = ChannelURL();
    // Makes sure the test really starts from a channel without an address; otherwise the empty
    // list below would prove nothing.
    ASSERT_FALSE(broken.channelURL.url());
    // Goes straight to the coordinator because this channel was never stored and has no tile.
    // Opening normally records a navigation and then "close"; here neither may appear.
    stripCoordinator()->openItem(ChannelCollectionViewItem::channel(broken));
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HomePageTest, channelsWithoutIconsShowTheLettermarksOfTheirNamesInTheStrip)
{
    storeReadyMade(2);
    for (const char* name : {"Night Owl", "Matinee Club"}) {
        // The store's size is used as the next index: 2 for the first name and 3 for the second,
        // which places them after the two ready-made channels and makes them items 2 and 3.
        Channel channel = persistence_test::customChannel(name, int(persistence->getChannels().size()), "https://example.org/");
        persistence->save(channel);
    }
    startHomePage(900, 560);
    ASSERT_EQ(tileCount(), 5);
    savePicture("home-page-channels-without-icons.png");
    for (const int item : {2, 3}) {
        SCOPED_TRACE(item);
        const std::optional<QImage> shown = tile(item)->iconImageView()->image();
        ASSERT_TRUE(shown) << "an empty grey square";
        // QImage counts pictures of different formats as unequal, so the shown one is converted
        // before it is compared. The expected one is drawn afresh from the tile's label text at
        // the shown width, so both have the same size.
        EXPECT_EQ(shown->convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  channelLettermark(tile(item)->nameLabel()->text(), shown->width()));
    }
}

TEST_F(HomePageTest, picturesOfTheHomePageWith5And12Channels)
{
    storeReadyMade(5);
    startHomePage(900, 560);
    savePicture("home-page-5-channels.png");
    EXPECT_TRUE(isCentred(grid()));

    home.reset();
    test::runMainQueue();
    // The store still holds the first five channels, so seven more make twelve. Their 13 tiles
    // need 1248 points, more than the whole 900 wide window, and the row has to scroll.
    storeReadyMade(7);
    startHomePage(900, 560);
    ASSERT_EQ(tileCount(), 13);
    EXPECT_TRUE(isSideways(grid()));
    EXPECT_TRUE(strip()->collectionViewRightArrow()->isVisible());
    savePicture("home-page-12-channels.png");
}

// A channel named like markup showed a bold "Bold" with its tags gone in the home page's row.
TEST_F(HomePageTest, aChannelNamedLikeMarkupIsShownAsWrittenInTheStrip)
{
    persistence->save(persistence_test::customChannel("<b>Bold</b> & x", 0, "https://bold.example/"));
    startHomePage(900, 560);
    ASSERT_EQ(tileCount(), 2);
    QLabel* label = tile(0)->nameLabel();
    // A QLabel left to detect the format itself would take this name for rich text and hide the
    // tags.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // The name may be too long for the tile, so the expected text is cut with the label's own font
    // and width. That alone would also hold for a name cut down to almost nothing, which is why
    // the next check asks for the opening tag.
    EXPECT_EQ(label->text(), label->fontMetrics().elidedText("<b>Bold</b> & x", Qt::ElideRight, label->width()));
    EXPECT_TRUE(label->text().startsWith("<b>Bold")) << "the tag shown";
}
