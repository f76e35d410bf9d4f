/*
 * Drives the page of saved titles and recent visits in a real window, with posters served by a
 * local HTTP server and a stub client in place of the network one. A test first stores its visits
 * and saved titles, then calls start(), which builds the factory and coordinator and shows the
 * page as the first tab. Clicks, pointer moves, keys and accessible presses then go in, and
 * results are read from the grid, the stored data, the coordinator's children, the requested
 * navigation and the count of dismissals. The history and detail screens open as child
 * coordinators, so a closed screen is one whose child is gone. Much of the interface settles
 * later, so checks often wait on the main queue for a condition first.
 */
#include "LumivastStreamingAppKit/library/UserItemsViewControllerCoordinator.h"

#include "UserItemsFixture.h"

#include "../widgets/ControlEvents.h"
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/library/UserItemsViewController.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "support/Accessibility.h"
#include "support/ElidedLabels.h"
#include "support/EventLoop.h"
#include "support/ImageFixtures.h"
#include "support/Keyboard.h"
#include "support/StubTavrinClient.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace lumivast;
using platform::IndexPath;

namespace {

// Takes the selector's place as the coordinator's delegate. Nothing really closes on a dismissal,
// so a test can go on using the page and tell no request, one request and a repeated one apart.
class DismissCounter : public UserItemsViewControllerCoordinatorDelegate {
public:
    void dismissChannelSelector() override { ++dismissals; }
    int dismissals = 0;
};

// The selector's page container with the "My Streaming" page in it, 594 wide as in the selector.
class UserItemsPageTest : public test::UserItemsFixture {
protected:
    // Prepares the window and the poster server but leaves the coordinator unmade, so that a test
    // can still store data, change the locale or turn the layout direction before the page is
    // built.
    void SetUp() override
    {
        UserItemsFixture::SetUp();
        // A palette, not a style sheet: a sheet on the host would paint over every view inside.
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x1e));
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        host->resize(594, 540);
        host->show();
        // The window system shows the window in its own time; going on before it is exposed would
        // leave later checks of visibility and pictures to chance.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return host->windowHandle() && host->windowHandle()->isExposed(); }));
        server.setHandler([](const test::RecordedRequest& request) {
            // Each poster its own colour, told by its number.
            const int number = QString::fromLatin1(request.path).section('/', -1).section('.', 0, 0).toInt();
            // "/posters/7.png" gives number 7 and hue 329; "/posters/8.png" gives 376, which wraps
            // to 16. Neighbouring posters therefore differ clearly in the saved pictures.
            const QColor colour = QColor::fromHsv((number * 47) % 360, 160, 200);
            return test::CannedResponse{200, {{"Content-Type", "image/png"}}, test::pngBytes(QSize(250, 300), colour)};
        });
    }

    // The coordinator goes first, while the widgets it works on still exist, then the host with
    // the tabs inside it. The last call carries out deletions that were only queued, so no widget
    // lingers into the next test.
    void TearDown() override
    {
        coordinator.reset();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Call it once the test's data is stored. The delegate is set before the coordinator starts,
    // so no dismissal can be missed, and the final layout pass makes the grid's items ready to be
    // looked up.
    void start()
    {
        factory = std::make_shared<LVUserItemsControllerFactory>(router, persistence, navigation, std::make_shared<test::StubTavrinClient>(),
                                                                 windowSite, container);
        coordinator = std::make_shared<UserItemsViewControllerCoordinator>(factory);
        coordinator->setDelegate(dismissals.weakReference());
        coordinator->start();
        tabs->setSelectedTabViewItemIndex(0);
        ASSERT_TRUE(test::runMainQueueUntil([&] { return page()->isVisible(); }));
        grid()->layoutIfNeeded();
    }

    // Valid only after start(), because the factory is null until then; grid() and item() depend
    // on it too.
    UserItemsViewController* page() const { return factory->userItemsViewController(); }
    CustomKeyEventColletionView* grid() const { return page()->userItemsCollectionView(); }
    // Lays the grid out before looking, so pending changes are taken in. The result is null both
    // when there is no item at the path and when it is of another class, which lets a test check
    // the kind of row as well as its presence.
    template <class Item>
    Item* item(int section, int index) const
    {
        grid()->layoutIfNeeded();
        return qobject_cast<Item*>(grid()->itemAtIndexPath({section, index}));
    }
    void click(QWidget* widget)
    {
        test::press(widget);
        test::release(widget);
    }
    // Sends the move through the host window at the widget's centre, so whatever the pointer was
    // over before is left in the same step. Hover tests rely on that to lower one tile by pointing
    // at another row.
    void pointAt(QWidget* widget)
    {
        test::mouseInWindow(host.get(), QEvent::MouseMove, widget->mapTo(host.get(), widget->rect().center()));
    }
    // Titles are saved in rising order and the page lists the newest first, so with a count of 7
    // the tile at index 0 is Film 7 and the one at index 6 is Film 1.
    void saveWithPosters(int count)
    {
        for (int number = 1; number <= count; ++number)
            save(number, server.url(QStringLiteral("/posters/%1.png").arg(number)));
    }
    // Meant to be polled: a tile that does not exist yet counts as not shown instead of failing,
    // and each tile is looked up afresh on every call. Assumes section 1 holds at least this many
    // saved titles.
    bool postersShown(int count) const
    {
        for (int i = 0; i < count; ++i) {
            auto* tile = item<SavedMediaItemCollectionViewItem>(1, i);
            if (!tile || tile->posterImageView()->pixmap().isNull())
                return false;
        }
        return true;
    }
    // Null while no history screen is open, which is how the tests tell that it was closed. The
    // caller shares ownership, so a kept result holds the coordinator alive after the page has
    // dropped it.
    std::shared_ptr<RecentsViewControllerCoordinator> recents() const
    {
        return coordinator->childCoordinator<RecentsViewControllerCoordinator>();
    }
    void savePicture(const QString& name) const
    {
        EXPECT_TRUE(host->grab().save(QDir(test::testArtifactsFolder("library")).filePath(name)));
    }

    test::TestHttpServer server;
    // The window's own service over the one stored history, as every main window has; the
    // container's serves the full history screen.
    std::shared_ptr<BaseSiteService> windowSite =
        std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    // Created without a parent; the layout in SetUp() makes it a child of the host, which then
    // deletes it. It must be declared before the router, whose initialiser takes this pointer.
    platform::TabViewController* tabs = new platform::TabViewController;
    std::shared_ptr<Router> router = std::make_shared<Router>(tabs);
    std::shared_ptr<LVUserItemsControllerFactory> factory;
    std::shared_ptr<UserItemsViewControllerCoordinator> coordinator;
    // Has to outlive the coordinator, which is given only a weak reference to it.
    DismissCounter dismissals;
};

// Five visits on three days: two today, one yesterday and two five days ago. The history screen
// shows them as sections of 2, 1 and 2 rows, while the page lists the newest four and puts "See
// all..." at index 4.
QList<test::Visit> threeDays()
{
    // Never in the first minutes of a day, where the visit of five minutes ago is yesterday's.
    const QDateTime now = std::max(QDateTime::currentDateTime(), QDateTime(QDate::currentDate(), QTime(0, 10)));
    // At 00:03 the time above becomes 00:10, so the second visit falls at 00:05, still today. The
    // empty titles stand for pages visited without one.
    return {{"https://www.first.example/show/1", now, "Episode one"},
            {"https://second.example/", now.addSecs(-300), ""},
            {"https://third.example/film", now.addDays(-1), "A film"},
            {"https://fourth.example/", now.addDays(-5), "Older"},
            {"https://fifth.example/", now.addDays(-5).addSecs(-60), ""}};
}

} // namespace

TEST_F(UserItemsPageTest, anEmptyPageShowsBothHeadersADividerUnderRecentAndTwoMessageRows)
{
    start();
    EXPECT_EQ(tabs->tabViewItems(), QList<QWidget*>{page()});
    EXPECT_TRUE(grid()->supplementaryView(platform::SupplementaryElementKind::sectionHeader, 0));
    EXPECT_TRUE(grid()->supplementaryView(platform::SupplementaryElementKind::sectionHeader, 1));
    // The divider is the footer of the recent section, so section 0 must have one and section 1,
    // the last, must not.
    EXPECT_TRUE(grid()->supplementaryView(platform::SupplementaryElementKind::sectionFooter, 0));
    EXPECT_FALSE(grid()->supplementaryView(platform::SupplementaryElementKind::sectionFooter, 1));
    auto* savedMessage = item<UserItemsMessageCollectionViewItem>(1, 0);
    ASSERT_TRUE(savedMessage);
    EXPECT_EQ(savedMessage->messageLabel()->text(), "Saved movies will show up here.");
    // A saved tile is 162 high; the message row in the same section has to take the low row height
    // instead of the tile's.
    EXPECT_EQ(savedMessage->height(), 28) << "a SAVED message takes the recents column";
    EXPECT_EQ(savedMessage->x(), 52);
    EXPECT_EQ(item<UserItemsMessageCollectionViewItem>(0, 0)->messageLabel()->text(), "Recently played movies will show up here.");

    // Compared with the count before the click, so the check is about the click alone and not
    // about anything start() may have caused.
    const int dismissalsBefore = dismissals.dismissals;
    click(savedMessage);
    EXPECT_EQ(dismissals.dismissals, dismissalsBefore);
    EXPECT_TRUE(coordinator->childCoordinators.isEmpty()) << "a message row opens nothing";
    savePicture("user-items-empty.png");
}

TEST_F(UserItemsPageTest, savedTilesLieFiveToARowAndAHoveredTileRisesWithItsDeleteButton)
{
    storeHistory(threeDays());
    saveWithPosters(7);
    start();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(7); }));

    // Five columns share the viewport less 20, and each tile is 12 narrower than its column. For a
    // viewport of 594 that is 574 / 5 - 12 = 102.8, hence the tolerance of 1 for tiles on whole
    // pixels.
    const qreal width = (grid()->viewport()->width() - 20) / 5.0 - 12;
    auto* first = item<SavedMediaItemCollectionViewItem>(1, 0);
    auto* second = item<SavedMediaItemCollectionViewItem>(1, 1);
    auto* sixth = item<SavedMediaItemCollectionViewItem>(1, 5);
    ASSERT_TRUE(first && second && sixth);
    EXPECT_NEAR(first->width(), width, 1);
    EXPECT_EQ(first->height(), 162);
    EXPECT_EQ(first->x(), 24);
    // Gaps are checked as lower bounds, because the rounding of columns to whole pixels may shift
    // a tile slightly.
    EXPECT_GE(second->x() - (first->x() + first->width()), 3);
    EXPECT_EQ(sixth->x(), first->x()) << "the sixth title starts the second row";
    EXPECT_GE(sixth->y() - (first->y() + first->height()), 28);
    EXPECT_EQ(first->mediaTitleLabel()->toolTip(), "Film 7") << "newest saved first";
    EXPECT_NEAR(first->posterAlpha(), SavedMediaItemCollectionViewItem::restingPosterAlpha, 0.01);
    EXPECT_TRUE(first->deleteButton()->isHidden());
    EXPECT_FALSE(first->hoverLift()->isLifted()) << "a tile at rest is drawn plainly";
    // No effect object may remain on a resting tile; the same check is repeated after the hover to
    // show that the lift takes its effect away again.
    EXPECT_FALSE(first->graphicsEffect());
    savePicture("user-items-saved.png");

    pointAt(second);
    // Being lifted is not enough: the scale and shadow read next have their final values only when
    // the progress has reached 1.0.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return second->hoverLift()->isLifted() && second->hoverLift()->progress() == 1.0; }));
    EXPECT_NEAR(second->hoverLift()->scale(), 1.06, 1e-9);
    EXPECT_DOUBLE_EQ(second->hoverLift()->shadowRadius(), 5);
    EXPECT_TRUE(second->deleteButton()->isVisible());
    // The poster's opacity gets a wait of its own, as the end of the lift does not say that the
    // fade has ended too.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return second->posterAlpha() == 1.0; }));
    savePicture("user-items-saved-hovered.png");

    // A recent row is outside the saved section, so pointing at it takes the pointer off every
    // tile.
    pointAt(item<UserItemsRecentsCollectionViewItem>(0, 0));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !second->hoverLift()->isLifted(); }));
    EXPECT_FALSE(second->graphicsEffect());
    EXPECT_TRUE(second->deleteButton()->isHidden());
    EXPECT_NEAR(second->posterAlpha(), SavedMediaItemCollectionViewItem::restingPosterAlpha, 0.01);

    // Deleting from the tile: the saved list changes, the grid follows in one batch.
    pointAt(second);
    click(second->deleteButton());
    // The store is checked at once, but the grid is given time, because it follows the change
    // through the main queue.
    EXPECT_EQ(persistence->getSavedMediaItems().size(), 6);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(1) == 6; }));
    // The order was Film 7, Film 6, Film 5 and so on. Index 1 held Film 6, so after its deletion
    // Film 5 moves up into that place.
    EXPECT_EQ(item<SavedMediaItemCollectionViewItem>(1, 1)->mediaTitleLabel()->toolTip(), "Film 5");
}

TEST_F(UserItemsPageTest, aPosterThatCannotBeHadShowsThePlaceholderAndAReusedTileScalesAgain)
{
    save(1, server.url("/missing.png"));
    // Replaces the handler from SetUp() before start(), as showing the page is what sets off the
    // poster request.
    server.setHandler([](const test::RecordedRequest&) { return test::CannedResponse{404, {}, {}}; });
    start();
    auto* tile = item<SavedMediaItemCollectionViewItem>(1, 0);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tile->showsPlaceholder(); }));
    // The placeholder is drawn at its own size, so scaling is turned off for it. That state
    // belongs to the label and would stay with the tile when it is used for another title.
    EXPECT_FALSE(tile->posterImageView()->hasScaledContents());
    EXPECT_FALSE(tile->posterImageView()->pixmap().isNull());
    // Reuse has to undo both changes: with scaling left off the next poster would not fit the
    // tile, and with the pixmap left in place the old picture would show under the new title.
    tile->prepareForReuse();
    EXPECT_TRUE(tile->posterImageView()->hasScaledContents());
    EXPECT_TRUE(tile->posterImageView()->pixmap().isNull());
}

// A long title was clipped mid-letter in both lists of visits, and the labels' own tool tips
// never showed: the labels let the pointer through to the row.
TEST_F(UserItemsPageTest, longTitlesOfVisitsAreCutWithAnEllipsisAndShownWholeAsTheRowsToolTip)
{
    const QString title = "A very long episode title that goes on and on far beyond what any row of the list can hold";
    storeHistory({{"https://www.first.example/show/1", QDateTime::currentDateTime(), title}});
    start();
    // Narrows the window after the page is up, so the row must cut its title again for the new
    // width and not only when it is first filled.
    host->resize(520, 600);
    savePicture("recents-long-title.png");

    auto* recent = item<UserItemsRecentsCollectionViewItem>(0, 0);
    ASSERT_TRUE(recent);
    // The row keeps the whole title as its text and only the drawing is shortened. The tool tip
    // check below needs the full string in the same way.
    ASSERT_EQ(recent->secondaryText(), title);
    EXPECT_TRUE(test::showsCut(*recent->secondaryLabel(), title));
    // The point is the middle of the label, not of the row, since the label is the part that lets
    // the pointer through and the tip must still be found there.
    const QPoint onTitle = recent->secondaryLabel()->mapTo(host.get(), recent->secondaryLabel()->rect().center());
    EXPECT_TRUE(test::toolTipUnder(*host, onTitle).contains(title)) << test::toolTipUnder(*host, onTitle).toStdString();

    coordinator->show(UserItemsContext::allRecentHistory());
    const std::shared_ptr<RecentsViewControllerCoordinator> history = recents();
    ASSERT_TRUE(history);
    RecentsViewController* list = history->recentsViewController();
    ASSERT_TRUE(list);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return list->isVisible(); }));
    list->recentsCollectionView()->layoutIfNeeded();
    // The history screen has its own row class and its own grid, so passing on the page proves
    // nothing here and the same checks are made again.
    auto* row = qobject_cast<RecentsCollectionViewItem*>(list->recentsCollectionView()->itemAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    ASSERT_EQ(row->secondaryText(), title);
    EXPECT_TRUE(test::showsCut(*row->secondaryLabel(), title));
    const QPoint onRow = row->secondaryLabel()->mapTo(host.get(), row->secondaryLabel()->rect().center());
    EXPECT_TRUE(test::toolTipUnder(*host, onRow).contains(title));
    savePicture("history-long-title.png");
}

TEST_F(UserItemsPageTest, aVisitOpensInTheWindowAndClosesTheSelectorWhileSeeAllOpensTheHistoryOverThePage)
{
    storeHistory(threeDays());
    start();
    auto* firstVisit = item<UserItemsRecentsCollectionViewItem>(0, 0);
    ASSERT_TRUE(firstVisit);
    // The visit stored with the latest time comes first, with its title as the second line of the
    // row.
    EXPECT_EQ(firstVisit->secondaryText(), "Episode one");
    pointAt(firstVisit);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return firstVisit->deleteButton()->isVisible(); }));
    auto* seeAll = item<UserItemsRecentsCollectionViewItem>(0, 4);
    ASSERT_TRUE(seeAll);
    EXPECT_EQ(seeAll->primaryText(), "See all...");
    // Moving on to another row must hide the first row's delete button, so two rows never offer
    // deletion at once.
    pointAt(seeAll);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !firstVisit->deleteButton()->isVisible(); }));
    EXPECT_TRUE(seeAll->mouseInTrackingArea());
    EXPECT_FALSE(seeAll->deleteButton()->isVisible()) << "the See all row is highlighted without a delete button";

    click(firstVisit);
    // Checked with ASSERT because the next line reads through the optional, which must hold a
    // value.
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://www.first.example/show/1");
    EXPECT_EQ(dismissals.dismissals, 1);
    EXPECT_TRUE(grid()->selectionIndexPaths().isEmpty()) << "a row never stays selected";

    click(item<UserItemsRecentsCollectionViewItem>(0, 4));
    ASSERT_TRUE(recents());
    // Still the one dismissal from the visit above: opening the history keeps the selector up.
    EXPECT_EQ(dismissals.dismissals, 1);
    RecentsViewController* screen = recents()->recentsViewController();
    ASSERT_TRUE(screen);
    // The screen has to appear inside the host's window and not as a window of its own.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible() && screen->window() == host.get(); }));
    // Asks again while the screen is open; the child count of 1 shows that no second coordinator
    // was added.
    coordinator->show(UserItemsContext::allRecentHistory());
    EXPECT_EQ(coordinator->childCoordinators.size(), 1) << "one history screen at a time";
}

TEST_F(UserItemsPageTest, theKeyboardOpensTheHistoryScreenWalksItsRowsAndEscapeClosesOnlyIt)
{
    test::ScopedFocusRing focusRing;
    storeHistory(threeDays());
    start();
    // Key presses go to the focused widget of the active window, so the host must be active before
    // the grid can take the focus.
    ASSERT_TRUE(test::showActive(host.get()));
    // Focus arriving by Tab makes the first item current, which the next line confirms before any
    // arrow key is counted.
    grid()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(grid()->keyboard().currentIndexPath(), platform::IndexPath({0, 0}));
    // Four steps from {0, 0} pass the three other visits and land on {0, 4}, the "See all..." row.
    for (int i = 0; i < 4; ++i)
        test::pressKey(Qt::Key_Right);
    ASSERT_EQ(grid()->keyboard().currentIndexPath(), platform::IndexPath({0, 4}));
    EXPECT_EQ(item<UserItemsRecentsCollectionViewItem>(0, 4)->primaryText(), "See all...");
    EXPECT_TRUE(grid()->keyboard().currentItemRing());
    savePicture("my-streaming-keyboard-on-see-all.png");

    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(recents());
    RecentsViewController* screen = recents()->recentsViewController();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    CustomKeyEventColletionView* days = screen->recentsCollectionView();
    // The keyboard must move to the new screen by itself; otherwise the arrow keys below would
    // still walk the page underneath.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return QApplication::focusWidget() == days; }, 2000))
        << "the history's rows have the keyboard, not " << test::focusName().toStdString();
    struct Step {
        Qt::Key key;
        platform::IndexPath current;
    };
    // Today has two rows, so the first Down reaches {0, 1} and the second crosses into yesterday's
    // section at {1, 0}. Up goes back over the same border to the last row of today, not its
    // first.
    const Step steps[] = {
        {Qt::Key_Down, {0, 1}},
        {Qt::Key_Down, {1, 0}}, // the next day
        {Qt::Key_Up, {0, 1}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        test::pressKey(step.key);
        EXPECT_EQ(days->keyboard().currentIndexPath(), step.current);
    }
    test::runMainQueueFor(300);
    savePicture("recents-keyboard-on-a-row.png");

    // Escape has to be used up by the history screen. If it went on to the page as well, the
    // selector would be dismissed and the count below would be 1.
    test::pressKey(Qt::Key_Escape);
    EXPECT_FALSE(recents()) << "Escape closes the history screen";
    EXPECT_EQ(dismissals.dismissals, 0) << "and not the selector under it";

    // The grid last stood on "See all...", so the current item is set back to the first visit;
    // Return would otherwise open the history again.
    grid()->setFocus(Qt::TabFocusReason);
    grid()->keyboard().setCurrentIndexPath(platform::IndexPath{0, 0});
    test::pressKey(Qt::Key_Return);
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://www.first.example/show/1");
    EXPECT_EQ(dismissals.dismissals, 1);
}

TEST_F(UserItemsPageTest, theHistoryScreenListsDaysDeletesClearsAndOnCloseThePageRebuildsRecent)
{
    storeHistory(threeDays());
    start();
    coordinator->show(UserItemsContext::allRecentHistory());
    // This reference keeps the coordinator alive after the page drops it on closing, so the screen
    // can still be watched. It has to be released further down before the screen can be expected
    // to go.
    std::shared_ptr<RecentsViewControllerCoordinator> history = recents();
    ASSERT_TRUE(history);
    RecentsViewController* screen = history->recentsViewController();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    CustomKeyEventColletionView* days = screen->recentsCollectionView();
    days->layoutIfNeeded();
    EXPECT_EQ(days->numberOfSections(), 3);
    EXPECT_EQ(days->numberOfItemsInSection(0), 2);
    EXPECT_TRUE(screen->clearAllButton()->isEnabled());
    EXPECT_EQ(screen->items(), QList<QAbstractButton*>{screen->closeButton()});
    EXPECT_EQ(screen->rightBarButtonItems(), QList<QAbstractButton*>{screen->clearAllButton()});
    test::runMainQueueFor(300);
    EXPECT_TRUE(host->grab().save(QDir(test::testArtifactsFolder("library")).filePath("recents-three-days.png")));

    // A row's delete button: the day keeps its header, only that day reloads.
    auto* row = qobject_cast<RecentsCollectionViewItem*>(days->itemAtIndexPath({2, 1}));
    ASSERT_TRUE(row);
    click(row->deleteButton());
    // Section 2 held the two visits of five days ago. One remains, so the section itself stays and
    // the count of three days does not change.
    EXPECT_EQ(days->numberOfItemsInSection(2), 1);
    EXPECT_EQ(days->numberOfSections(), 3);
    // Five visits were stored and one was deleted, so the row's button changed the stored history
    // and not just the list.
    EXPECT_EQ(storedAddresses().size(), 4);

    click(screen->clearAllButton());
    // With nothing left to clear the button turns itself off, and the empty view takes the place
    // of the list.
    EXPECT_FALSE(screen->clearAllButton()->isEnabled());
    EXPECT_TRUE(screen->emptyRecentSitesView()->isVisible());
    EXPECT_FALSE(days->isVisible());
    EXPECT_TRUE(storedAddresses().isEmpty());
    test::runMainQueueFor(50);
    EXPECT_TRUE(host->grab().save(QDir(test::testArtifactsFolder("library")).filePath("recents-empty.png")));

    // The page listens to the window's own service: the history screen's clearing reaches it
    // when the screen closes.
    EXPECT_TRUE(item<UserItemsRecentsCollectionViewItem>(0, 0)) << "the page has not heard of the clearing yet";
    click(screen->closeButton());
    EXPECT_FALSE(recents()) << "the closed screen's coordinator is dropped";
    // A message row in place of the first visit shows that the page rebuilt its recent section as
    // part of the closing.
    EXPECT_TRUE(item<UserItemsMessageCollectionViewItem>(0, 0));
    // Becomes null by itself when the screen is destroyed, which a plain pointer could not show.
    // It is made while the test's own reference still holds the coordinator.
    const QPointer<RecentsViewController> closed(screen);
    history.reset();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return closed.isNull(); }, 3000)) << "the screen goes once its fade is over";
}

TEST_F(UserItemsPageTest, underAHebrewLocaleInARightToLeftWindowTheDayHeadersReadInEnglishFromLeftToRight)
{
    // A default-constructed QLocale is a copy of the current default, taken before the next line
    // changes it for the whole process.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Hebrew, QLocale::Israel));
    // Child widgets inherit the direction from the host, so the header label built later is laid
    // out right to left too.
    host->setLayoutDirection(Qt::RightToLeft);
    // A guard and not a last statement, because a failing ASSERT returns early and the Hebrew
    // default would then leak into later tests.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(previous); });
    storeHistory(threeDays());
    start();
    coordinator->show(UserItemsContext::allRecentHistory());
    RecentsViewController* screen = recents()->recentsViewController();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    CustomKeyEventColletionView* days = screen->recentsCollectionView();
    days->layoutIfNeeded();
    auto* header = qobject_cast<RecentsCollectionViewHeader*>(
        days->supplementaryView(platform::SupplementaryElementKind::sectionHeader, 0));
    ASSERT_TRUE(header);
    QLabel* label = header->titleLabel();
    const QString shown = label->text();
    const QString expected = QStringLiteral("Today - ") + QLocale(QLocale::English, QLocale::Israel).toString(QDate::currentDate(), QLocale::LongFormat);
    // U+2066 and U+2069 are the invisible marks that open and close a left-to-right isolate. They
    // keep the order of the words in a right-to-left label and are taken out here so that only the
    // readable text is compared.
    EXPECT_EQ(shown.trimmed().remove(QChar(0x2066)).remove(QChar(0x2069)), expected);

    // Laid out as the label lays it out, right to left: each word stands right of the one before
    // (measured inside the word: its first edge meets the label's own direction).
    QTextLayout layout(shown, label->font());
    QTextOption option;
    // Takes the label's real direction, so the measurement meets the same reordering as the
    // screen; a left-to-right layout would pass whatever the text holds.
    option.setTextDirection(label->layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    // No width is set, so the whole header stays on one line and lineAt(0) covers every word.
    layout.createLine();
    layout.endLayout();
    // Lies left of any position in the line, so the first word passes and only the words after it
    // are really compared.
    qreal previousX = -1;
    for (const QString& word : expected.split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype at = shown.indexOf(word);
        ASSERT_GE(at, 0) << word.toStdString();
        // For "Today" the offset is 5 / 2 = 2, a place between its letters. The position is looked
        // up in the shown text, marks included, because that is the text the layout holds.
        const qreal x = layout.lineAt(0).cursorToX(int(at + word.size() / 2));
        EXPECT_GT(x, previousX) << word.toStdString() << " does not stand right of the word before it";
        previousX = x;
    }
    test::runMainQueueFor(300);
    savePicture("recents-hebrew-locale-right-to-left.png");
}

TEST_F(UserItemsPageTest, openingAVisitFromTheHistoryScreenClosesTheSelectorOnce)
{
    storeHistory(threeDays());
    start();
    coordinator->show(UserItemsContext::allRecentHistory());
    RecentsViewController* screen = recents()->recentsViewController();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    screen->recentsCollectionView()->layoutIfNeeded();
    // Section 1 is yesterday and holds a single visit, the film at third.example.
    auto* row = screen->recentsCollectionView()->itemAtIndexPath({1, 0});
    ASSERT_TRUE(row);
    click(row);
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://third.example/film");
    // The counter is the delegate of the page's coordinator only, so the click in the child screen
    // has to reach the parent, and has to do so just once.
    EXPECT_EQ(dismissals.dismissals, 1);
}

TEST_F(UserItemsPageTest, aSavedTitleOpensItsDetailOnceAndAsecondRequestStartsTheSameDetail)
{
    save(3);
    start();
    click(item<SavedMediaItemCollectionViewItem>(1, 0));
    std::shared_ptr<MediaDetailControllerCoordinator> detail = coordinator->childCoordinator<MediaDetailControllerCoordinator>();
    ASSERT_TRUE(detail);
    // The detail must be built for the clicked title, not merely be open.
    EXPECT_EQ(detail->factory()->mediasDetialViewControllerViewModel()->mediaDetailItem().asSavedMedia()->title, "Film 3");
    coordinator->show(UserItemsContext::mediaDetail(test::savedTitle(3)));
    EXPECT_EQ(coordinator->childCoordinators.size(), 1);
    // Compares the objects themselves: an equal count alone would also fit a detail that had been
    // replaced by a new one.
    EXPECT_EQ(coordinator->childCoordinator<MediaDetailControllerCoordinator>(), detail);

    // The test calls the coordinator as the detail screen would when it asks for a page. This
    // requests the navigation and dismisses the selector, while the child is dropped only by the
    // finish call below.
    coordinator->mediaDetailDidRequestNavigation(platform::Url::fromString("https://watch.example/film").value());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://watch.example/film");
    EXPECT_EQ(dismissals.dismissals, 1);
    coordinator->mediaDetailDidFinish();
    EXPECT_FALSE(coordinator->childCoordinator<MediaDetailControllerCoordinator>());
}

// A screen reader reads My Streaming and the whole history as lists of named rows and tiles it can
// open, with nothing a user reaches left unnamed; a visit's row opens it as a click does.
TEST_F(UserItemsPageTest, aScreenReaderReadsMyStreamingAndTheHistoryAndOpensAVisit)
{
    storeHistory(threeDays());
    saveWithPosters(2);
    start();
    // The tiles are inspected with their posters in place, so the report covers the page in its
    // settled state.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(2); }));

    const test::AccessibilityFaults pageFaults = test::accessibilityFaults(host.get());
    EXPECT_TRUE(pageFaults.none()) << pageFaults.report().toStdString();
    // Guards against an empty result: a page that exposed no controls would have no faults either.
    // Here 4 + 1 + 2 = 7.
    EXPECT_GE(pageFaults.controls, 7) << "four visits, see all and two saved titles";
    EXPECT_TRUE(test::findAccessible(host.get(), "See all...", QAccessible::ListItem));
    EXPECT_TRUE(test::findAccessible(host.get(), "My Streaming", QAccessible::List));
    EXPECT_TRUE(test::findAccessible(host.get(), "Film 1", QAccessible::ListItem));

    coordinator->show(UserItemsContext::allRecentHistory());
    ASSERT_TRUE(recents());
    RecentsViewController* screen = recents()->recentsViewController();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return screen->isVisible(); }));
    screen->recentsCollectionView()->layoutIfNeeded();
    const test::AccessibilityFaults historyFaults = test::accessibilityFaults(screen);
    EXPECT_TRUE(historyFaults.none()) << historyFaults.report().toStdString();
    // All five stored visits are listed here, where the page shows only the newest four.
    EXPECT_GE(historyFaults.controls, 5) << "a row for each visit";
    EXPECT_TRUE(test::findAccessible(screen, "History", QAccessible::List));

    // The name joins site and title, so a screen reader can tell apart two visits to the same
    // site.
    const std::optional<test::AccessibleNode> film = test::findAccessible(screen, "third.example, A film", QAccessible::ListItem);
    ASSERT_TRUE(film) << "the visit's row is read by its site and title";
    ASSERT_TRUE(test::pressAccessible(*film));
    // Waits because a press through the accessibility interface may take effect only after control
    // has returned to the main queue.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return navigation->requestedNavigation().has_value(); }));
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), "https://third.example/film");
}
