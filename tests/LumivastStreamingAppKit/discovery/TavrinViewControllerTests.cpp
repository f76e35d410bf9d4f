/*
 * Drives the discovery page of the selector end to end, from the titles a test catalogue server
 * hands out to the tiles, sheets and stored filters that come of them. The fixture builds the real
 * client, cache, factory and coordinator around a temporary folder, and open() starts the page and
 * waits until it is visible. Work arrives through the main queue, so the tests wait for a state
 * with a timeout before they check it. Server settings and stored defaults have to be in place
 * before open(), because starting the page sends the first request. Two plain tests cover the
 * stored form of filters without a page.
 */
#include "../widgets/ControlEvents.h"
#include "DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/flux/Dispatcher.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/MediaDetailViewController.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterGenresCollectionViewitem.h"
#include "LumivastStreamingAppKit/discovery/MediasFilterViewController.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewController.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomBorderedButton.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorContainerTabViewController.h"
#include "support/ElidedLabels.h"
#include "support/EventLoop.h"
#include "support/Fixtures.h"
#include "support/ImageFixtures.h"
#include "support/StubTavrinClient.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QCheckBox>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <atomic>
#include <functional>
#include <limits>

namespace {

using namespace lumivast;

using test::CatalogueServer;

// Counts the requests to close the selector. The coordinator is handed a weak reference to it, so
// the fixture owns the object and declares it ahead of the coordinator.
class RecordingSelectorDelegate : public TavrinControllerCoordinatorDelegate {
public:
    void dismissChannelSelector() override { ++dismissals; }
    int dismissals = 0;
};

// The discovery page in the selector's page container, against the catalogue server.
class DiscoveryPageTest : public testing::Test {
protected:
    // The folder is checked first because the defaults file, the picture cache and the database
    // are all given paths inside it. Adding the container to the layout also makes it a child of
    // the window, which from then on deletes it.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window->resize(594, 480);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->setStyleSheet(QStringLiteral("background: rgb(30, 30, 32);"));
        layout->addWidget(container);
    }

    // Takes the page apart from the top down: the coordinator, then the factory it was made with,
    // then the window that owns the container. Objects given to deleteLater() would wait for an
    // event loop, so their deletion is forced here, while the stores and the image loader they may
    // refer to are still alive.
    void TearDown() override
    {
        coordinator.reset();
        factory.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The preference writes wait on the main queue for the test's dispatcher: they land while
        // it and their store still live, not in the next test.
        test::runMainQueue();
        QCoreApplication::sendPostedEvents();
    }

    // Builds a fresh chain from cache to coordinator and shows it. The factory gets the loader as
    // a bare pointer, and a second call replaces that loader, so a test that opens the page again
    // has to reset the coordinator and the factory first. A small `memoryBudget` limits the
    // pictures kept in memory.
    void open(qint64 memoryBudget = 64 * 1024 * 1024)
    {
        cache = std::make_shared<platform::ImageCache>(folder.filePath("images"), platform::ImageCache::Limits{memoryBudget});
        loader = std::make_unique<platform::ImageLoader>(session, cache);
        client = std::make_shared<tavrin::JustWatchDiscoveryClient>(catalogue.endpoints(), session);
        factory = std::make_shared<LVTavrinControllerFactory>(router, container, preferences, client, navigation, persistence, viewContext,
                                                              &defaults, loader.get());
        coordinator = std::make_shared<TavrinViewControllerCoordinator>(factory);
        coordinator->setDelegate(selector.weakReference());
        coordinator->start();
        window->show();
        // A widget counts as visible only when its window is shown too, so this wait comes after
        // show(). page() is checked for null first, as the coordinator may not have its controller
        // yet.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return page() && page()->isVisible(); }));
    }

    // Null before open() and again once the coordinator is reset. The helpers below go through it
    // without a check, so they may be used only while a page is open.
    TavrinViewController* page() const { return coordinator ? coordinator->tavrinViewController() : nullptr; }
    CustomKeyEventColletionView* grid() const { return page()->mediasCollectionView(); }
    // Leaves out visible items of another type, so a caller can use each entry without a check.
    QList<DiscoverableMediasCollectionViewItem*> tiles() const
    {
        QList<DiscoverableMediasCollectionViewItem*> shown;
        for (platform::CollectionViewItem* item : grid()->visibleItems()) {
            if (auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(item))
                shown << tile;
        }
        return shown;
    }
    // The list must not be empty, because all_of() is true for no tiles at all and a wait would
    // then end before the first title arrives. A poster that still has a graphics effect on it
    // counts as not yet shown, which keeps saved pictures from catching it half way.
    bool postersShown() const
    {
        const auto shown = tiles();
        return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](DiscoverableMediasCollectionViewItem* tile) {
            return !tile->mediaPoster()->pixmap().isNull() && !tile->mediaPoster()->graphicsEffect();
        });
    }
    void savePicture(const QString& name) const
    {
        EXPECT_TRUE(window->grab().save(QDir(test::testArtifactsFolder("discovery")).filePath(name)));
    }

    // Declared first, so it is made before the members that build paths from it and removed after
    // they are gone. The members below depend on their order in the same way: the preferences need
    // the defaults and the dispatcher, and the router needs the container.
    QTemporaryDir folder;
    CatalogueServer catalogue;
    std::shared_ptr<api::UrlSession> session = std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}});
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    // The test's own: the process-wide dispatcher keeps every store it is given, and a store of
    // an earlier test would write to that test's defaults, long gone.
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(defaults, dispatcher);
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    platform::Property<ChannelSelectorViewContext> viewContext{ChannelSelectorViewContext::channelSelector};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // A bare pointer, because SetUp() hands the container to the window through the layout.
    // Deleting it here as well would delete it twice.
    ChannelSelectorContainerTabViewController* container = new ChannelSelectorContainerTabViewController;
    std::shared_ptr<Router> router = std::make_shared<Router>(container);
    std::shared_ptr<platform::ImageCache> cache;
    std::unique_ptr<platform::ImageLoader> loader;
    std::shared_ptr<tavrin::JustWatchDiscoveryClient> client;
    RecordingSelectorDelegate selector;
    std::shared_ptr<LVTavrinControllerFactory> factory;
    std::shared_ptr<TavrinViewControllerCoordinator> coordinator;
};

// Items 0 to 4 have to share the first line and item 5 has to begin below it. The frames are read
// from the layout, not from the tiles, so the check holds for items that have no tile at the
// moment.
TEST_F(DiscoveryPageTest, showsThePostersOfTheFirstPageFiveToARow)
{
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && postersShown(); }, 10000));
    EXPECT_FALSE(page()->loadingViews().progressIndicator()->isVisible());
    EXPECT_FALSE(page()->loadingViews().noResultsLabel()->isVisible());
    EXPECT_FALSE(page()->loadingViews().failureView()->isVisible());

    const QList<platform::IndexPath> visible = grid()->indexPathsForVisibleItems();
    ASSERT_GE(visible.size(), 5);
    const auto first = grid()->collectionViewLayout()->layoutAttributesForItem({0, 0});
    const auto fifth = grid()->collectionViewLayout()->layoutAttributesForItem({0, 4});
    const auto sixth = grid()->collectionViewLayout()->layoutAttributesForItem({0, 5});
    ASSERT_TRUE(first && fifth && sixth);
    EXPECT_EQ(first->frame.top(), fifth->frame.top()) << "five to a row";
    EXPECT_GT(sixth->frame.top(), first->frame.bottom());
    // The size is worked out from the grid's present width, so this ties the layout to the same
    // rule that the test at 1020 wide checks with fixed numbers.
    EXPECT_EQ(first->frame.size(), TavrinViewController::itemSize(grid()->width()));
    EXPECT_EQ(first->frame.left(), 24);
    EXPECT_EQ(first->frame.top(), 18);

    const auto byIndex = grid()->itemAtIndexPath({0, 0});
    auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(byIndex);
    ASSERT_TRUE(tile);
    // Five to a row leave a tile too narrow for the whole title: cut, and whole in its tool tip.
    EXPECT_TRUE(test::showsCut(*tile->mediaTitle(), "Title number 1"));
    EXPECT_EQ(tile->toolTip(), "Title number 1");
    savePicture("discovery-populated.png");
}

TEST_F(DiscoveryPageTest, aGridTenTwentyWideHasTilesOf188By162)
{
    // Five tiles of 188 take 940 of the 1020, which leaves 80 for the side margins and the four
    // gaps between the tiles.
    EXPECT_EQ(TavrinViewController::itemSize(1020), QSizeF(188, 162));
}

TEST_F(DiscoveryPageTest, anEmptyCatalogueSaysNoResults)
{
    // Set before open(), since the page asks for its first titles as it starts. The empty answer
    // must lead to the "no results" label and not to the failure view, which is kept for requests
    // that fail.
    catalogue.titleCount = 0;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return page()->loadingViews().noResultsLabel()->isVisible(); }, 10000));
    EXPECT_FALSE(grid()->isVisible());
    EXPECT_FALSE(page()->loadingViews().failureView()->isVisible());
    savePicture("discovery-no-results.png");
}

// The reverse of the empty catalogue: a failed request must offer Retry and must not claim that
// there are no titles.
TEST_F(DiscoveryPageTest, anUnreachableCatalogueOffersRetryAndRetryShowsTheTitlesOnceItIsBack)
{
    catalogue.failing = true;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return page()->loadingViews().failureView()->isVisible(); }, 10000));
    EXPECT_FALSE(page()->loadingViews().noResultsLabel()->isVisible()) << "no answer is no empty answer";
    EXPECT_FALSE(grid()->isVisible());
    savePicture("discovery-failed.png");

    // The server has to answer again before the click, as Retry sends its request straight away.
    catalogue.failing = false;
    page()->loadingViews().retryButton()->click();
    // Checked with no wait in between, so the click itself must put the page back into its loading
    // state. Once the main queue runs, the answer may already have replaced the indicator.
    EXPECT_TRUE(page()->loadingViews().progressIndicator()->isVisible());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));
    EXPECT_FALSE(page()->loadingViews().failureView()->isVisible());
}

TEST_F(DiscoveryPageTest, scrollingToTheEndBringsTheNextPageBelowTheTitlesShown)
{
    // A page holds 20 titles, so 45 make pages of 20, 20 and 5. One scroll to the end brings the
    // count from 20 to 40 with a second request, and the last five would need another scroll.
    catalogue.titleCount = 45;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));
    const QPointer<platform::CollectionViewItem> firstTile = grid()->itemAtIndexPath({0, 0});
    grid()->scrolling().setContentOffset({0, grid()->contentSize().height()});
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->numberOfItemsInSection(0) == 40; }, 10000));
    EXPECT_EQ(catalogue.listingRequests(), 2);
    EXPECT_GT(grid()->scrolling().contentOffset().y(), 0) << "an appended page does not scroll the grid back";
}

// The filter sheet over the page, as the filter button opens it.
MediasFilterViewController* openFilterSheet(TavrinViewControllerCoordinator& coordinator, TavrinViewController& page)
{
    // The click has to create the sheet's coordinator at once, while its window may take some
    // turns of the main queue to appear. The result is null when there is no coordinator, when the
    // sheet does not show in time or when the controller is of another type, so callers check it
    // before use.
    page.filterButton()->click();
    const auto sheet = coordinator.childCoordinator<MediasFilterViewControllerCoordinator>();
    if (!sheet || !test::runMainQueueUntil([&] { return sheet->viewController() && sheet->viewController()->isVisible(); }))
        return nullptr;
    return dynamic_cast<MediasFilterViewController*>(sheet->viewController());
}

// Scrolls the grid to its end until it holds `count` titles (each end asks for the next page);
// gives up once a scroll to the end brings nothing more.
bool scrollToTitle(platform::CollectionView& grid, int count)
{
    // Each round notes the count, scrolls to the present end and waits for the count to grow,
    // because the end moves down with every page. With 45 titles in pages of 20 the grid goes from
    // 20 to 40 to 45. A page that carries the grid beyond `count` ends the loop too, and the
    // comparison after it then gives false.
    while (grid.numberOfItemsInSection(0) < count) {
        const int before = grid.numberOfItemsInSection(0);
        grid.scrolling().setContentOffset({0, grid.contentSize().height()});
        if (!test::runMainQueueUntil([&] { return grid.numberOfItemsInSection(0) > before; }, 5000))
            return false;
    }
    return grid.numberOfItemsInSection(0) == count;
}

// The pages of the new titles asked for so far, in order.
QList<int> newTitlesPages(const CatalogueServer& catalogue)
{
    // Listings of the other kind are passed over, so the requests made before the filter was
    // applied do not count. Repeated pages are kept, which lets a test notice a page that is asked
    // for twice.
    QList<int> pages;
    for (const CatalogueServer::Listing& listing : catalogue.listings()) {
        if (listing.newTitles)
            pages << listing.page;
    }
    return pages;
}

TEST_F(DiscoveryPageTest, afterShowNewAndApplyTheGridAsksForThePagesAfterTheFirstAsItIsScrolled)
{
    // New titles come ten to a page, so 45 of them fill five pages, the last with five. Together
    // with the request past the end that makes the six pages expected below.
    catalogue.titleCount = 45;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));
    MediasFilterViewController* sheet = openFilterSheet(*coordinator, *page());
    ASSERT_TRUE(sheet);
    sheet->newMediaRadioButton()->click();
    sheet->applyButton()->click();

    // Ten new titles fill the grid's two rows in view: the cell before the last is made at once.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return newTitlesPages(catalogue).size() >= 2; }, 10000))
        << "the first ten new titles never asked for the next ten";
    // Only the first two are compared, because the wait ends at two or more and a third request
    // may already be on its way.
    EXPECT_EQ(newTitlesPages(catalogue).mid(0, 2), (QList<int>{1, 2}));
    ASSERT_TRUE(scrollToTitle(*grid(), 45)) << grid()->numberOfItemsInSection(0) << " titles";
    // The result of this wait is not used. The sixth request adds no title, so scrollToTitle() can
    // return before it is sent, and the exact comparison below decides whether it came.
    test::runMainQueueUntil([&] { return newTitlesPages(catalogue).size() >= 6; }, 5000);
    EXPECT_EQ(newTitlesPages(catalogue), (QList<int>{1, 2, 3, 4, 5, 6})) << "each page once, and one past the last, which has no day";
    savePicture("discovery-new-titles-end.png");
}

// Guards against state left over from a long list. The scroll offset and the page number of 420
// titles must not carry over to the 60 that match the new filter.
TEST_F(DiscoveryPageTest, aNewFilterAfterScrollingFarStartsAtTheTopAndPagesOn)
{
    catalogue.titleCount = 420; // sixty comedies, three pages
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));
    ASSERT_TRUE(scrollToTitle(*grid(), 420));
    ASSERT_GT(grid()->scrolling().contentOffset().y(), 0);

    MediasFilterViewController* sheet = openFilterSheet(*coordinator, *page());
    ASSERT_TRUE(sheet);
    // All genres are cleared before one is picked, so the request that follows carries Comedy
    // alone.
    sheet->clearSelectGernesButton()->click();
    MediasFilterGenresCollectionViewitem* comedy = nullptr;
    for (MediasFilterGenresCollectionViewitem* item : sheet->genreItems()) {
        if (item->mediasFilterGenre()->text() == "Comedy")
            comedy = item;
    }
    ASSERT_TRUE(comedy);
    comedy->mediasFilterGenre()->click();
    // Taken just before Apply, so the entry at this index in the listings is the first request
    // made with the new filter.
    const int asked = int(catalogue.listings().size());
    sheet->applyButton()->click();

    // Every comedy is among the titles shown: the first page brings no title the grid lacks.
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return grid()->isVisible() && catalogue.listings().size() > asked && grid()->numberOfItemsInSection(0) <= 40; }, 10000))
        << grid()->numberOfItemsInSection(0) << " titles shown";
    EXPECT_EQ(catalogue.listings().value(asked), (CatalogueServer::Listing{false, 1, 1}));
    EXPECT_LE(grid()->scrolling().contentOffset().y(), 0) << "the comedies open at their top";
    // value(0) gives a default path when nothing is visible, so an empty grid fails the comparison
    // instead of reading past the end of the list.
    EXPECT_EQ(grid()->indexPathsForVisibleItems().value(0), platform::IndexPath({0, 0}));
    ASSERT_FALSE(page()->viewModel()->mediaItems().isEmpty());
    // 420 titles with 60 comedies make one in seven, and the first of them is title 7. Finding it
    // at the front shows that the list was replaced and not merely shortened.
    EXPECT_EQ(page()->viewModel()->mediaItems().first().diffIdentifier(), "7");
    savePicture("discovery-new-filter-at-the-top.png");
    ASSERT_TRUE(scrollToTitle(*grid(), 60)) << "the comedies stopped at " << grid()->numberOfItemsInSection(0) << " titles";
    QList<CatalogueServer::Listing> comedies = catalogue.listings().mid(asked);
    // The second number is the page. The comedies must come as pages 1, 2 and 3 in that order,
    // whatever page the long list had reached before.
    EXPECT_EQ(comedies.mid(0, 3), (QList<CatalogueServer::Listing>{{false, 1, 1}, {false, 2, 1}, {false, 3, 1}}));
}

// Goes through the real press and release on a tile first, then calls the coordinator directly for
// a second title, which is what an open detail gets when another title is chosen.
TEST_F(DiscoveryPageTest, aClickOnATileOpensItsDetailOverThePageAndASecondReusesIt)
{
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && postersShown(); }, 10000));
    auto* tile = grid()->itemAtIndexPath({0, 2});
    ASSERT_TRUE(tile);
    test::press(tile);
    test::release(tile);
    const auto detail = coordinator->childCoordinator<MediaDetailControllerCoordinator>();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->isDetailPresented());
    EXPECT_TRUE(grid()->selectionIndexPaths().isEmpty()) << "the pick leaves no selection behind";
    ASSERT_TRUE(test::runMainQueueUntil([&] { return detail->detailViewController() && detail->detailViewController()->isVisible(); }));
    savePicture("discovery-detail.png");

    // Index 4 is the fifth title, and identifiers count from 1, so the detail that is already open
    // has to switch to "5". No second child coordinator may appear beside it.
    coordinator->showMediaDetail(page()->viewModel()->mediaItems()[4].mediaItem());
    EXPECT_EQ(coordinator->childCoordinators.size(), 1) << "the detail is reused";
    const auto item = detail->factory()->mediasDetialViewControllerViewModel()->mediaDetailItem().asMediaItem();
    ASSERT_TRUE(item);
    EXPECT_EQ((*item)->identifier(), "5");

    // Called twice on purpose: the second call finds no detail left and has to leave the
    // coordinator and the view context as they are.
    coordinator->mediaDetailDidFinish();
    coordinator->mediaDetailDidFinish();
    EXPECT_FALSE(coordinator->childCoordinator<MediaDetailControllerCoordinator>());
    EXPECT_EQ(viewContext.value(), ChannelSelectorViewContext::channelSelector);
}

// Follows one tile through hover, save, leave, hover, remove and leave. The rule behind it is that
// the save button shows while the pointer is over the tile or while the title is saved, and hides
// only when neither holds.
TEST_F(DiscoveryPageTest, thePointerOverATileGrowsItAndShowsItsSaveButtonWhichSavesTheTitle)
{
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && postersShown(); }, 10000));
    auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(grid()->itemAtIndexPath({0, 1}));
    ASSERT_TRUE(tile);
    EXPECT_FALSE(tile->saveButton()->isVisible());

    // The pointer as the grid follows it, over its viewport.
    QWidget* viewport = grid()->viewport();
    // Tile points are turned into viewport points, since the mouse moves are sent to the viewport.
    // `away` lies 30 to the left of the tile and 20 below it, so it is outside on both axes.
    const QPoint over = tile->mapTo(viewport, tile->rect().center());
    const QPoint away = tile->mapTo(viewport, QPoint(-30, tile->height() + 20));
    test::mouse(viewport, QEvent::MouseMove, over, Qt::NoButton);
    // The exact end value is waited for, as the geometry and opacity checked below are those of
    // the finished movement and would differ part way through.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tile->hoverProgress() == 1.0; }));
    EXPECT_TRUE(tile->saveButton()->isVisible());
    EXPECT_EQ(tile->hoverLift()->drawnGeometry().toRect(), tile->hoveredCardGeometry());
    EXPECT_TRUE(tile->hoverLift()->isLifted());
    EXPECT_DOUBLE_EQ(tile->mediaPoster()->alphaValue(), 1.0);
    savePicture("discovery-hovered.png");

    tile->saveButton()->click();
    // Tile {0, 1} shows mediaItems()[1], so the title looked up is the one whose button was
    // clicked. The save has to be readable straight after the click, with no wait.
    ASSERT_TRUE(persistence->isMediaItemSaved(page()->viewModel()->mediaItems()[1].mediaItem()->uniqueIdentifier()));
    EXPECT_EQ(tile->saveButton()->buttonBackgroundColor(), style::tile::discoverable().savedChip);
    // A saved title's own blue, "1E6ADC", as drawn.
    EXPECT_TRUE(test::colorNear(test::fillColour(tile->saveButton()->grab().toImage()), QColor(0x1e, 0x6a, 0xdc)));

    // Leaving: a saved title keeps its button.
    test::mouse(viewport, QEvent::MouseMove, away, Qt::NoButton);
    // Progress 0.0 is the resting state. From there the card must be back to its plain geometry
    // with no graphics effect left on it, and the poster back to 0.85 opacity.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return tile->hoverProgress() == 0.0; }));
    EXPECT_TRUE(tile->saveButton()->isVisible());
    EXPECT_EQ(tile->cardView()->geometry(), tile->restingCardGeometry());
    EXPECT_EQ(tile->hoverLift()->drawnGeometry().toRect(), tile->restingCardGeometry());
    EXPECT_FALSE(tile->cardView()->graphicsEffect()) << "a card at rest is drawn plainly";
    EXPECT_DOUBLE_EQ(tile->mediaPoster()->alphaValue(), 0.85);

    // Removed again while hovered: hidden once the pointer leaves.
    test::mouse(viewport, QEvent::MouseMove, over, Qt::NoButton);
    // The second click removes the title again. The button must stay while the pointer is still on
    // the tile, otherwise it would vanish from under the pointer that has just used it.
    tile->saveButton()->click();
    EXPECT_TRUE(tile->saveButton()->isVisible());
    test::mouse(viewport, QEvent::MouseMove, away, Qt::NoButton);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !tile->saveButton()->isVisible(); }));
    EXPECT_EQ(tile->saveButton()->buttonBackgroundColor(), style::tile::discoverable().unsavedChip);
}

// Calls the coordinator as the detail would. One request has to do both things: put the site into
// the navigation service with translation turned on, and ask the selector to close exactly once.
TEST_F(DiscoveryPageTest, aLinkFromTheDetailNavigatesWithTranslationAndClosesTheSelector)
{
    open();
    coordinator->mediaDetailDidRequestNavigation(platform::Url::fromString("https://www.example.org/watch/1").value());
    ASSERT_TRUE(navigation->requestedNavigation());
    const Navigation::Site* site = navigation->requestedNavigation()->asSite();
    ASSERT_TRUE(site);
    EXPECT_EQ(site->url.absoluteString(), "https://www.example.org/watch/1");
    EXPECT_TRUE(site->shouldTranslateItunesURL);
    EXPECT_EQ(selector.dismissals, 1);
}

TEST_F(DiscoveryPageTest, theFilterButtonOpensTheFilterSheetOnceAndTurnsBlueWhileAFilterIsOn)
{
    open();
    CustomHiglightButton* button = page()->filterButton();
    EXPECT_EQ(button->text(), " Filter");
    EXPECT_EQ(button->size(), QSize(80, 30));
    EXPECT_FALSE(button->buttonBackgroundColor()) << "the default filter is in force";

    // The second click must find the sheet that the first one opened, so there is still a single
    // child coordinator.
    button->click();
    button->click();
    EXPECT_EQ(coordinator->childCoordinators.size(), 1);
    const auto sheet = coordinator->childCoordinator<MediasFilterViewControllerCoordinator>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return sheet->viewController() && sheet->viewController()->isVisible(); }));
    savePicture("discovery-filter-sheet.png");
    // Closing through the coordinator drops it from the page's children, so a later click on the
    // button can open a new sheet.
    sheet->dismissMediasFilter();
    EXPECT_FALSE(coordinator->childCoordinator<MediasFilterViewControllerCoordinator>());

    // One field that differs from the default is enough to turn the filter state on, and applying
    // the default again has to turn it off. The button's colour is optional: no value means its
    // normal look.
    MediasFilter filter = factory->defaultFilter();
    filter.releaseYearFrom = 2001;
    page()->viewModel()->updateMediasFilter(filter);
    EXPECT_EQ(factory->mediasFilterState().value(), MediasFilterState::on);
    EXPECT_EQ(button->buttonBackgroundColor(), style::catalogueGrid().filterOn);
    // A stored filter's own blue, "3456D4", as drawn.
    EXPECT_TRUE(test::colorNear(test::fillColour(button->grab().toImage()), QColor(0x34, 0x56, 0xd4)));
    page()->viewModel()->updateMediasFilter(factory->defaultFilter());
    EXPECT_FALSE(button->buttonBackgroundColor());
}

TEST_F(DiscoveryPageTest, arrowsWalkThePostersReturnOpensOneTypingDoesNothingAndEscapeGoesOn)
{
    catalogue.titleCount = 40;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));
    // Focus arriving by Tab puts the current position on the first poster, and the key checks
    // below start from there.
    grid()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(grid()->keyboard().currentIndexPath(), platform::IndexPath({0, 0}));
    // Page Down, End and a letter must be taken by the grid and still change nothing, neither the
    // scroll offset nor the current poster. The events are sent by hand because isAccepted() can
    // then be read afterwards, which keyClick() does not allow.
    for (int key : {Qt::Key_PageDown, Qt::Key_End, Qt::Key_A}) {
        SCOPED_TRACE(key);
        const QPointF offset = grid()->scrolling().contentOffset();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_A ? "a" : QString());
        QCoreApplication::sendEvent(grid(), &press);
        EXPECT_TRUE(press.isAccepted()) << "the key ends in the grid";
        EXPECT_EQ(grid()->scrolling().contentOffset(), offset);
        EXPECT_EQ(grid()->keyboard().currentIndexPath(), platform::IndexPath({0, 0}));
    }
    // Right leads to item 1, and Down from there to an item of the next line, which is 6 with five
    // to a row. The check asks only for an item beyond 1, so it does not depend on the exact
    // column.
    QTest::keyClick(grid(), Qt::Key_Right);
    QTest::keyClick(grid(), Qt::Key_Down);
    const platform::IndexPath below = *grid()->keyboard().currentIndexPath();
    EXPECT_GT(below.item, 1) << "a poster of the next line";
    EXPECT_TRUE(grid()->selectionIndexPaths().isEmpty()) << "moving opens nothing";
    EXPECT_FALSE(coordinator->childCoordinator<MediaDetailControllerCoordinator>());

    QTest::keyClick(grid(), Qt::Key_Return);
    EXPECT_TRUE(coordinator->childCoordinator<MediaDetailControllerCoordinator>()) << "the poster's detail opens";

    // Qt offers a key event that a widget ignores to its parents in turn, so it stays unaccepted
    // here only if the grid and the widgets above it all let it pass.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(grid(), &escape);
    EXPECT_FALSE(escape.isAccepted()) << "Escape goes on to the selector's window, which closes it";
}

// Starts from an empty defaults file, where the restriction is on. The page has to write that
// value out although nobody changed it, so the stored dictionary appears without any setValue().
TEST_F(DiscoveryPageTest, theRestrictionToTheUsersChannelsIsReadFromThePreferenceAndWrittenBackAtOnce)
{
    open();
    EXPECT_TRUE(factory->userChannelsResultsOnly().value());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return defaults.dictionary("preferences").has_value(); }));
    EXPECT_TRUE(BoolPreference(preferences, preference::userChannelsResultsOnly).value());
    EXPECT_EQ(defaults.dictionary("preferences")->value("userChannelsResultsOnly"), QVariant(true)) << "written back at once";

    // The write reaches the defaults through the main queue, so the new value is waited for.
    // Reading the dictionary without a check is fine because the wait above has already shown that
    // it exists.
    factory->userChannelsResultsOnly().setValue(false);
    ASSERT_TRUE(test::runMainQueueUntil(
        [&] { return defaults.dictionary("preferences")->value("userChannelsResultsOnly") == QVariant(false); }));
}

// ---- the stored filter

MediasFilter namedFilter(const MediasFilter& base, const QString& name, qint64 from)
{
    // Works on a copy, so a test can derive several filters from the same base and the base stays
    // as it was.
    MediasFilter filter = base;
    filter.filterName = name;
    filter.releaseYearFrom = from;
    return filter;
}

// Each row gives one stored value and the number of filters that must be read from it. One bad
// entry may not stop the reading, and values of the wrong type give an empty list.
TEST(StoredMediasFilters, unreadableEntriesAreSkippedAndTheFirstReadableOneCounts)
{
    // The year is fixed at 2026, so the base filter does not change with the day the test runs.
    const MediasFilter base = namedFilter(MediasFilter::defaultFilter(test::StubTavrinClient(), 2026), "defaultFilter", 1990);
    const QByteArray valid = tavrin::jsonText(base.toJson());
    struct Row {
        const char* name;
        QVariant value;
        int expected;
    };
    const Row rows[] = {
        {"nothing stored", QVariant(), 0},
        {"not a list", QVariant(valid), 0},
        {"a first entry that is no filter, then a filter",
         QVariantList{QVariantMap{{"defaultFilter", QByteArray("{\"filterName\": 3}")}}, QVariantMap{{"defaultFilter", valid}}}, 1},
        {"text instead of data", QVariantList{QVariantMap{{"defaultFilter", QString::fromLatin1(valid)}}}, 0},
        {"an empty dictionary and something else", QVariantList{QVariantMap{}, QVariant(5)}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QList<MediasFilter> filters = mediasFiltersFromDefaultsValue(row.value);
        ASSERT_EQ(filters.size(), row.expected);
        // first() needs a list that is not empty, so the content is compared only for rows that
        // expect a filter.
        if (row.expected) {
            EXPECT_EQ(filters.first(), base);
        }
    }
}

TEST(StoredMediasFilters, aFilterReplacesTheEntryOfItsNameOrIsAppended)
{
    const MediasFilter base = MediasFilter::defaultFilter(test::StubTavrinClient(), 2026);
    // An invalid QVariant stands for settings with nothing stored. Each call takes the previous
    // value and returns the new one, so the list is built up step by step.
    QVariant value;
    value = mediasFiltersDefaultsValueStoring(value, namedFilter(base, "mine", 1990));
    value = mediasFiltersDefaultsValueStoring(value, namedFilter(base, "mine", 2000));
    ASSERT_EQ(value.toList().size(), 1) << "the same name replaces";
    EXPECT_EQ(mediasFiltersFromDefaultsValue(value).first().releaseYearFrom, 2000);
    // The new name goes to the end of the list. The first readable filter is the one that counts,
    // so it must still be "mine" from 2000 and not the entry added last.
    value = mediasFiltersDefaultsValueStoring(value, namedFilter(base, "other", 1950));
    EXPECT_EQ(value.toList().size(), 2);
    EXPECT_EQ(mediasFiltersFromDefaultsValue(value).first().releaseYearFrom, 2000);
}

TEST_F(DiscoveryPageTest, theAppliedFilterSurvivesARestartAndTheDefaultOneRemovesIt)
{
    open();
    MediasFilter filter = factory->defaultFilter();
    filter.releaseYearFrom = 1999;
    page()->viewModel()->updateMediasFilter(filter);
    // Puts the values into the file, since the second store below reads the file and shares
    // nothing with this one in memory.
    ASSERT_TRUE(defaults.synchronize());

    {
        // The next run: a new store on the same file, a new page.
        platform::UserDefaults again(folder.filePath("defaults.plist"));
        // This factory gets `again` in place of `defaults`, so a filter found here came by way of
        // the file. At the end of the block the coordinator and the factory go before the store
        // they read from.
        auto nextFactory = std::make_shared<LVTavrinControllerFactory>(router, container, nullptr, client, navigation, persistence,
                                                                       viewContext, &again, loader.get());
        auto next = std::make_shared<TavrinViewControllerCoordinator>(nextFactory);
        next->start();
        EXPECT_EQ(nextFactory->mediasFilterState().value(), MediasFilterState::on);
        EXPECT_EQ(nextFactory->viewModel()->mediasFilter(), filter);
        EXPECT_EQ(nextFactory->mediasFilter().value(), filter);
    }

    // Going back to the default has to remove the key altogether, so that the next start finds
    // nothing stored and makes the default afresh.
    page()->viewModel()->updateMediasFilter(factory->defaultFilter());
    EXPECT_EQ(factory->mediasFilterState().value(), MediasFilterState::off);
    EXPECT_FALSE(defaults.contains("mediasFilter"));
}

// The stored form of a filter, as the JSON the user's settings may hold after any edit.
QVariantList storedFilterValue(const nlohmann::ordered_json& filter)
{
    // Gives a list with one dictionary that holds the JSON as bytes, the same shape the readable
    // rows above use. QByteArray copies the text, so the value outlives the local string.
    const std::string text = filter.dump();
    return {QVariantMap{{"defaultFilter", QByteArray(text.data(), qsizetype(text.size()))}}};
}

// Each row edits a valid stored filter and gives what the catalogue's query must then contain.
// Years are kept between 1900 and the current year, IMDb ratings between 0 and 10 and Rotten
// Tomatoes scores between 0 and 100, while unknown genres are dropped.
TEST_F(DiscoveryPageTest, aStoredFilterReachesTheCatalogueOnlyWithinTheRangesTheSheetOffers)
{
    const qint64 year = currentCalendarYear();
    const MediasFilter catalogueDefault = MediasFilter::defaultFilter(test::StubTavrinClient(), year);
    const int genreCount = int(catalogueDefault.mediaGenres.size());
    struct Row {
        const char* name;
        std::function<void(nlohmann::ordered_json&)> edit;
        qint64 from;
        qint64 until;
        double imdb;
        double rottenTomatoes;
        int genres;
    };
    // Returns an edit that is run later, in the loop, so the inner lambda captures copies of both
    // years. They are JSON values and not qint64, which lets a row store a number too large for a
    // signed 64-bit year.
    const auto years = [](nlohmann::ordered_json from, nlohmann::ordered_json until) {
        return [=](nlohmann::ordered_json& filter) {
            filter["releaseYearFrom"] = from;
            filter["releaseYearUntil"] = until;
        };
    };
    // Takes Rotten Tomatoes first, while the expected columns have IMDb first. scores(0, 11) is
    // therefore an IMDb rating of 11, which must reach the query as 10, with 0 for the other.
    const auto scores = [](double rottenTomatoes, double imdb) {
        return [=](nlohmann::ordered_json& filter) {
            filter["scoringFilter"] = {{{"name", "Rotten Tomatoes"}, {"minimumScoringValue", rottenTomatoes}},
                                       {{"name", "IMDB"}, {"minimumScoringValue", imdb}}};
        };
    };
    // The limits apply to each year by itself and reversed years are swapped: 2010 to 1990 becomes
    // 1990 to 2010, and 3000 to 99999 becomes the current year twice. A number that cannot be read
    // at all is different, as it discards the whole filter. That is why the row with 1990 and 2 to
    // the power of 63 expects 1900 and not 1990.
    const QList<Row> rows = {
        {"reversed years", years(2010, 1990), 1990, 2010, 0, 0, genreCount},
        {"year zero", years(0, 0), 1900, 1900, 0, 0, genreCount},
        {"negative years", years(-20, -1), 1900, 1900, 0, 0, genreCount},
        {"years 3000 to 99999", years(3000, 99999), year, year, 0, 0, genreCount},
        {"the outermost 64-bit years", years(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()), 1900, year, 0, 0,
         genreCount},
        {"a year past 64 bits does not read: the default", years(1990, std::uint64_t(1) << 63), 1900, year, 0, 0, genreCount},
        {"an IMDb rating of 11", scores(0, 11), 1900, year, 10, 0, genreCount},
        {"ratings of -5", scores(-5, -5), 1900, year, 0, 0, genreCount},
        {"ratings of 1e308", scores(1e308, 1e308), 1900, year, 10, 100, genreCount},
        {"ratings of -1e308", scores(-1e308, -1e308), 1900, year, 0, 0, genreCount},
        {"unknown genre codes",
         [](nlohmann::ordered_json& filter) {
             // An unknown genre is added as selected, and the first known one is deselected. The
             // query must then hold one genre fewer than the catalogue offers, which also shows
             // that the rest of the stored selection was kept.
             filter["mediaGenres"].push_back({{"genre", {{"id", 999}, {"name", "Unknown"}, {"shortName", "unk"}}}, {"isSelected", true}});
             filter["mediaGenres"][0]["isSelected"] = false;
         },
         1900, year, 0, 0, genreCount - 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts again from the default, so the edits of one row do not reach the next.
        nlohmann::ordered_json stored = catalogueDefault.toJson();
        stored["filterFetchType"] = "popular";
        row.edit(stored);
        // Stored before open(), because the new factory takes its filter from the defaults.
        defaults.set("mediasFilter", storedFilterValue(stored));
        // The server's list grows over all rows. Waiting for it to pass this count makes sure that
        // last() is this row's query and not the one before it.
        const qsizetype before = catalogue.firstPageQueries().size();
        open();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return catalogue.firstPageQueries().size() > before; }));
        const nlohmann::json query = catalogue.firstPageQueries().last();
        ASSERT_TRUE(query.is_object());
        EXPECT_EQ(query["release_year_from"], row.from);
        EXPECT_EQ(query["release_year_until"], row.until);
        EXPECT_EQ(query["genres"].size(), std::size_t(row.genres));
        EXPECT_FALSE(query["genres"].dump().find("unk") != std::string::npos) << query["genres"].dump();
        EXPECT_EQ(query["scoring_filter_types"]["imdb:score"]["min_scoring_value"].get<double>(), row.imdb);
        EXPECT_EQ(query["scoring_filter_types"]["tomato:meter"]["min_scoring_value"].get<double>(), row.rottenTomatoes);
        // Clears the old page away before the next row opens its own: open() replaces the image
        // loader that this factory points to, and the deferred deletes take the old widgets out of
        // the container the rows share.
        coordinator.reset();
        factory.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DiscoveryPageTest, aStoredFilterOfThousandsOfGenresAndAHugeRatingOpensTheSheetAtOnceAndAppliesToWhatReadsBack)
{
    const MediasFilter catalogueDefault = MediasFilter::defaultFilter(test::StubTavrinClient());
    nlohmann::ordered_json stored = catalogueDefault.toJson();
    // Adds 5000 selected genres that the catalogue does not know. If the sheet made an item for
    // each, the time limit and the item count below would both show it.
    for (int id = 1000; id < 6000; ++id)
        stored["mediaGenres"].push_back({{"genre", {{"id", id}, {"name", "Unknown"}, {"shortName", "unk"}}}, {"isSelected", true}});
    stored["scoringFilter"][1]["minimumScoringValue"] = 1e308;
    defaults.set("mediasFilter", storedFilterValue(stored));
    open();

    QElapsedTimer clock;
    clock.start();
    // The clock covers the click and the creation of the sheet's controller, which both have to be
    // finished without a turn of the main queue.
    page()->filterButton()->click();
    const auto sheetCoordinator = coordinator->childCoordinator<MediasFilterViewControllerCoordinator>();
    ASSERT_TRUE(sheetCoordinator);
    auto* sheet = static_cast<MediasFilterViewController*>(sheetCoordinator->viewController());
    ASSERT_TRUE(sheet);
    EXPECT_LT(clock.elapsed(), 2000) << "to open the sheet";
    EXPECT_EQ(sheet->genreItems().size(), catalogueDefault.mediaGenres.size());
    EXPECT_EQ(sheet->imdbLabel()->text(), "10");

    // Apply stores the filter as the sheet holds it. A second store on the same file then shows
    // what a new start would read: the catalogue's own genres and a rating of 10 in place of
    // 1e308.
    sheet->applyButtonClicked();
    ASSERT_TRUE(defaults.synchronize());
    platform::UserDefaults again(folder.filePath("defaults.plist"));
    const QList<MediasFilter> readBack = mediasFiltersFromDefaultsValue(again.object("mediasFilter"));
    ASSERT_EQ(readBack.size(), 1) << "what Apply stored reads at the next start";
    EXPECT_EQ(readBack.first().mediaGenres, catalogueDefault.mediaGenres);
    EXPECT_EQ(readBack.first().scoringFilter.last().minimumScoringValue, 10);
}

TEST_F(DiscoveryPageTest, twoHundredTitlesScrollWithTilesForTheRowsInViewAndPostersWithinTheBudget)
{
    catalogue.titleCount = 200;
    const qint64 budget = 2 * 1024 * 1024; // about seven posters
    open(budget);
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && !tiles().isEmpty(); }, 10000));

    const qreal rowHeight = TavrinViewController::itemHeight + TavrinViewController::minimumLineSpacing;
    // The grid makes tiles for what is in view and half a view above and below it: the rows that
    // meet that band, and two rows more waiting for reuse.
    const int rowsNearView = int(std::ceil(2.0 * grid()->viewport()->height() / rowHeight)) + 1;
    const int tileLimit = (rowsNearView + 2) * 5;
    int mostTiles = 0;
    // Moves down half a row at a time, so that no row is jumped over and tiles are reused as they
    // would be in real scrolling. 200 titles are 40 rows or about 80 steps, and the limit of 400
    // only keeps a page that stops loading from hanging the test.
    for (int step = 0; step < 400 && grid()->numberOfItemsInSection(0) < 200 + 0; ++step) {
        grid()->scrolling().setContentOffset(grid()->scrolling().contentOffset() + QPointF(0, rowHeight / 2));
        test::runMainQueue();
        // Counts the viewport's direct children, which takes in hidden tiles that wait for reuse.
        // visibleItems() would leave those out and make the number look too good.
        mostTiles = std::max(mostTiles, int(grid()->viewport()->findChildren<DiscoverableMediasCollectionViewItem*>(
                                                Qt::FindDirectChildrenOnly).size()));
        EXPECT_LE(cache->memoryCostBytes(), budget);
        // At the end of the titles loaded so far the loop lets the running request finish, as more
        // steps could not move the grid and would only use up the limit.
        if (grid()->scrolling().contentOffset().y() + grid()->viewport()->height() >= grid()->contentSize().height())
            test::runMainQueueUntil([&] { return !page()->viewModel()->paging().isFetching(); }, 5000);
    }
    ASSERT_EQ(grid()->numberOfItemsInSection(0), 200);
    // Back to the very end, where the posters in view must all appear although the budget has
    // already pushed earlier ones out of memory.
    grid()->scrolling().setContentOffset({0, grid()->contentSize().height()});
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(); }, 10000));
    EXPECT_LE(mostTiles, tileLimit) << "tiles are made for the rows in and near view only, and reused";
    EXPECT_LE(cache->memoryCostBytes(), budget);
    // The last page ends the listing: no empty page past it is asked for.
    EXPECT_EQ(catalogue.listingRequests(), 10) << "each page asked for once";
    savePicture("discovery-end-of-200.png");
}

} // namespace

// A screen reader reads a poster by its whole title, however short the tile cuts it.
TEST_F(DiscoveryPageTest, aScreenReaderReadsEachPosterByItsWholeTitle)
{
    open();
    // The fixture's window is a bare widget with neither a name nor a title, so it gets a name
    // before the check that starts from it.
    window->setAccessibleName(QStringLiteral("Channels"));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return grid()->isVisible() && postersShown(); }, 10000));
    const QList<platform::IndexPath> visible = grid()->indexPathsForVisibleItems();
    ASSERT_GE(visible.size(), 5);
    for (const platform::IndexPath& path : visible) {
        auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(grid()->itemAtIndexPath(path));
        ASSERT_TRUE(tile);
        // Items count from 0 and titles from 1, so the tile at item 4 must be read as "Title
        // number 5" even where the drawn label is cut short.
        EXPECT_EQ(tile->accessibleName(), QStringLiteral("Title number %1").arg(path.item + 1));
    }
    const test::AccessibilityFaults faults = test::accessibilityFaults(window.get());
    EXPECT_TRUE(faults.withoutName.isEmpty()) << faults.report().toStdString();
    EXPECT_TRUE(faults.withoutAction.isEmpty()) << faults.report().toStdString();
    // The grid's own role is the collection view's, whatever page it shows.
    for (const QString& fault : faults.unfitRole)
        EXPECT_TRUE(fault.contains("#mediasCollectionView")) << faults.report().toStdString();
    // The grid itself must be reachable under the name "Titles", and the object behind that entry
    // has to be the grid and not a widget around it.
    const auto titles = test::findAccessible(window.get(), QStringLiteral("Titles"));
    ASSERT_TRUE(titles);
    EXPECT_EQ(titles->object, grid());
}
