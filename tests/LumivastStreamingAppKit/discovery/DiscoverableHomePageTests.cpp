/*
 * Runs the home page's discovery strip in a real window against a catalogue served on the local
 * machine, with the real client, image loader and channel store between them. A test sets how the
 * catalogue answers, calls open(), waits on the main queue until the widgets reach a state, then
 * clicks or types and reads the widgets again. What the page asks of its surroundings, navigation
 * as well as delegate calls, ends up in one shared list, `calls`, whose order is checked too. The
 * paging arithmetic is also tested alone, without a window.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewController.h"

#include "../core/persistence/PersistenceTestSupport.h"
#include "../widgets/ControlEvents.h"
#include "DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableHomePageRootViewController.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomHiglightButton.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"
#include "support/EventLoop.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include "tests/support/Accessibility.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>

namespace {

using namespace lumivast;
using platform::IndexPath;

// The catalogue on 127.0.0.1 as the home page meets it: `titleCount` popular titles 20 a page,
// each with a poster, and every title's detail with two play addresses, the first on a site
// the user has no channel for.
class HomeCatalogue {
public:
    HomeCatalogue()
    {
        server.setHandler([this](const test::RecordedRequest& request) { return answer(request); });
    }

    tavrin::JustWatchEndpoints endpoints() const
    {
        // The same root stands in for each service address, so listings, details and posters all
        // come to this one server.
        const auto root = tavrin::ServiceRoot::fromString(server.baseUrl());
        return tavrin::JustWatchEndpoints{root, root, tavrin::TitleAddressRoots{root, root, root}};
    }
    int requestsTo(const QByteArray& suffix) const
    {
        // Compares only the end of the path, so callers need not know what the client puts before
        // it.
        int count = 0;
        for (const test::RecordedRequest& request : server.requests())
            count += request.path.endsWith(suffix) ? 1 : 0;
        return count;
    }

    // Atomic, so a test may change these values while the handler reads them, whichever thread
    // answers. Set them before open() if the first listing is to be affected.
    std::atomic<int> titleCount = 24;
    std::atomic<bool> failing = false;
    std::atomic<int> listingDelayMs = 0;
    // Declared after the values its handler reads, so the server is destroyed before they are.
    test::TestHttpServer server;

private:
    test::CannedResponse answer(const test::RecordedRequest& request)
    {
        // The leading slash yields an empty first part: "/poster/7/x" splits into "", "poster",
        // "7" and "x", which puts the number at index 2.
        const QList<QByteArray> parts = request.path.split('/');
        if (request.path == "/content/providers/locale/en_US")
            return test::CannedResponse::json(200, "[]");
        if (request.path.startsWith("/poster/"))
            return {200, {{"Content-Type", "image/png"}}, test::posterBytes(QString::fromLatin1(parts.value(2)).toInt())};
        // The provider list and the posters are answered above this check, so `failing` affects
        // only listings, details and unknown paths.
        if (failing)
            return {503, {{"Content-Type", "text/plain"}}, "unavailable"};
        // "/content/titles/movie/<id>/locale/en_US"
        if (parts.size() == 7 && parts[3] == "movie") {
            // The path splits into seven parts, with the id at index 4. std::stoi below throws on
            // text that is no number, which holds as long as ids come from the listing, where they
            // are numbers.
            const std::string id = parts[4].toStdString();
            // The user's site comes second among the offers, so code that simply took the first
            // one would show up in `calls` with the wrong address.
            const nlohmann::json title = {
                {"id", std::stoi(id)}, {"title", "Title number " + id}, {"full_path", "/us/movie/title-" + id},
                {"object_type", "movie"},
                {"offers",
                 {{{"monetization_type", "flatrate"}, {"provider_id", 8}, {"presentation_type", "hd"},
                   {"urls", {{"standard_web", "https://other.example.net/watch/" + id}}}},
                  {{"monetization_type", "flatrate"}, {"provider_id", 9}, {"presentation_type", "hd"},
                   {"urls", {{"standard_web", "https://streamflix.example.com/title/" + id}}}}}}};
            const std::string text = title.dump();
            return test::CannedResponse::json(200, QByteArray(text.data(), qsizetype(text.size())));
        }
        if (!request.path.endsWith("/popular"))
            return {404, {}, {}};
        const QString body = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue("body", QUrl::FullyDecoded);
        // Parsing without exceptions turns a malformed body into a value that is no object, and
        // the page number then falls back to 1.
        const nlohmann::json query = nlohmann::json::parse(body.toStdString(), nullptr, false);
        const int page = query.is_object() && query.contains("page") && query["page"].is_number_integer() ? query["page"].get<int>() : 1;
        // Read once, so the items and the totals of one answer agree even if a test changes the
        // count meanwhile.
        const int count = titleCount;
        nlohmann::json items = nlohmann::json::array();
        // Numbers start at 1. With 24 titles, page 1 holds 1 to 20, page 2 holds 21 to 24, and a
        // page beyond that is an empty list, not an error.
        for (int number = (page - 1) * test::kPageSize + 1; number <= std::min(count, page * test::kPageSize); ++number) {
            items.push_back({{"id", number},
                             {"title", QStringLiteral("Title number %1").arg(number).toStdString()},
                             {"full_path", "/us/movie/title-" + std::to_string(number)},
                             {"poster", "/poster/" + std::to_string(number) + "/{profile}"},
                             {"object_type", "movie"}});
        }
        // The page count is rounded up: 24 titles give (24 + 19) / 20 = 2 pages, and no titles
        // give 0.
        const nlohmann::json answer = {{"page", page}, {"page_size", test::kPageSize},
                                       {"total_pages", (count + test::kPageSize - 1) / test::kPageSize},
                                       {"total_results", count}, {"items", items}};
        const std::string text = answer.dump();
        test::CannedResponse response = test::CannedResponse::json(200, QByteArray(text.data(), qsizetype(text.size())));
        // Only listings are delayed; details and posters are answered without waiting.
        response.delayMs = listingDelayMs;
        return response;
    }
};

// Notes each call of the home page as a short text in the caller's list. The list is held by
// reference and must outlive this object. The navigation handler writes to the same list, so the
// order between navigation and delegate calls is kept.
class RecordingContent : public ModernHomePageControllerCoordintaorDelegate {
public:
    explicit RecordingContent(QStringList& calls) : m_calls(calls) {}
    void closeHomePage() override { m_calls << "close"; }
    void homePageDidOpenTitle() override { m_calls << "title opened"; }
    void showAddChannelSheet() override { m_calls << "add sheet"; }
    void showEditChannelSheet(const Channel& channel) override { m_calls << "edit sheet " + channel.name; }
    void showMediasFilter() override { m_calls << "filter"; }

private:
    QStringList& m_calls;
};

// The home page in a window's content tab view, over a real channel store with a channel on
// the catalogue's play site, fed by the catalogue server.
class DiscoverableHomePageTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(tabs);
        // What the container resolves is the fixture's own store, so anything built through it
        // sees the channel saved below.
        container->containerScope()->define<PersistenceService>([this](di::Resolver&) { return persistence; });
        persistence->save(persistence_test::customChannel("Streamflix", 0, "https://www.streamflix.example.com/"));
        // Address and options are put into one text, so a single comparison checks where a
        // navigation goes and how.
        navigation->setNavigationHandler([this](const Navigation& requested) {
            const std::optional<platform::Url> url = requested.url();
            const Navigation::Site* site = requested.asSite();
            calls << "navigate " + (url ? url->absoluteString() : QString()) + (site && site->shouldTranslateItunesURL ? " translated" : "")
                         + (site && site->keepsHistory ? " keeping history" : "");
        });
    }

    void TearDown() override
    {
        // The coordinator goes first, while the window, loader and store it was given still exist.
        // The main queue then finishes what is under way, and deferred deletions are sent by hand
        // because no event loop is left running to deliver them.
        home.reset();
        test::runMainQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The row of tiles is exactly `rowWidth` wide between its arrows.
    void open(int rowWidth = 760, int height = 640)
    {
        cache = std::make_shared<platform::ImageCache>(folder.filePath("images"), platform::ImageCache::Limits{64 * 1024 * 1024});
        loader = std::make_unique<platform::ImageLoader>(session, cache);
        client = std::make_shared<tavrin::JustWatchDiscoveryClient>(catalogue.endpoints(), session);
        home = std::make_shared<ModernHomePageViewControllerCoordinator>(
            tabs, QList<std::shared_ptr<ViewControllerCoordinator>>{}, persistence, navigation, client, &defaults, loader.get(), container);
        // The delegate is set before start(), so no call is missed. The reference is weak; the
        // fixture's `content` keeps the object alive.
        home->setDelegate(content.weakReference());
        home->start();
        tabs->setCurrentWidget(home->viewController());
        // The arrows stand on either side of the row, so the window is made wider by both of them.
        window.resize(rowWidth + 2 * DiscoverableMediasViewController::arrowWidth, height);
        window.show();
        // strip() is null until the page has built it, hence the check before its visibility is
        // asked.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return strip() && strip()->isVisible(); }));
        ASSERT_TRUE(test::runMainQueueUntil([&] { return row()->width() == rowWidth; }));
    }
    bool waitForTitles()
    {
        // A visible row alone is not enough: it must have made its tiles, and at least one of them
        // must lie wholly in view.
        return test::runMainQueueUntil([&] {
            return row()->isVisible() && !tiles().isEmpty() && numberShown() > 0;
        });
    }
    bool waitForPosters()
    {
        // A tile that still carries a graphics effect counts as unfinished, even if its pixmap is
        // there. Without tiles the answer is no, since all_of would be true for an empty list.
        return test::runMainQueueUntil([&] {
            const auto shown = tiles();
            return !shown.isEmpty() && std::all_of(shown.begin(), shown.end(), [](DiscoverableMediasCollectionViewItem* tile) {
                return !tile->mediaPoster()->pixmap().isNull() && !tile->mediaPoster()->graphicsEffect();
            });
        });
    }
    void savePicture(const QString& name)
    {
        // Gives layout and painting time to settle before the window is grabbed. The pictures are
        // kept for looking at; the test checks only that they were saved.
        test::runMainQueueFor(200);
        EXPECT_TRUE(window.grab().save(QDir(test::testArtifactsFolder("discovery")).filePath(name)));
    }

    DiscoverableHomePageRootViewController* page() const { return home->homePageViewController(); }
    // Null before open() and after the coordinator is gone. row(), tiles() and the helpers built
    // on them do not check for that, so they may be used only while the page exists.
    DiscoverableMediasViewController* strip() const
    {
        const auto coordinator = home ? home->discoveryStripCoordinator() : nullptr;
        return coordinator ? coordinator->discoverableMediasViewController() : nullptr;
    }
    CustomKeyEventColletionView* row() const { return strip()->discoverableMediasCollectionView(); }
    QList<DiscoverableMediasCollectionViewItem*> tiles() const
    {
        QList<DiscoverableMediasCollectionViewItem*> shown;
        for (platform::CollectionViewItem* item : row()->visibleItems()) {
            if (auto* tile = qobject_cast<DiscoverableMediasCollectionViewItem*>(item))
                shown << tile;
        }
        return shown;
    }
    int numberShown() const { return strip()->numberOfVisibleItems(); }
    // The item number of the first whole tile, or nothing if there is none. An empty result never
    // equals a number, so the waits that compare it simply go on.
    std::optional<int> first() const
    {
        const auto path = strip()->firstVisibleIndexPath().value();
        return path ? std::optional(path->item) : std::nullopt;
    }
    std::optional<int> last() const
    {
        const auto path = strip()->lastVisibleIndexPath().value();
        return path ? std::optional(path->item) : std::nullopt;
    }
    void clickOn(QWidget* widget, QPoint at)
    {
        // The point is converted to window coordinates because the events are handed to the
        // window. The move comes before the press, as with a real pointer.
        const QPoint inWindow = widget->mapTo(&window, at);
        test::mouseInWindow(&window, QEvent::MouseMove, inWindow);
        test::mouseInWindow(&window, QEvent::MouseButtonPress, inWindow, Qt::LeftButton);
        test::mouseInWindow(&window, QEvent::MouseButtonRelease, inWindow, Qt::LeftButton);
    }
    void click(QWidget* widget) { clickOn(widget, widget->rect().center()); }
    // An arrow click, then the page turn to its end.
    bool turnPage(QAbstractButton* arrow, int expectedFirst, int expectedLast)
    {
        click(arrow);
        // Both ends must match, since the row passes through other ranges while it scrolls. Going
        // from 0-4 to 4-8, tile 4 is already the first whole one at offset 460 while the last is
        // still 7; only near 598 does 8 fit.
        return test::runMainQueueUntil([&] { return first() == expectedFirst && last() == expectedLast; });
    }

    // The order of these members counts. Files live in the folder, `content` refers to `calls`,
    // and the tab view needs its window. Members are destroyed from the bottom up, so the folder
    // goes last.
    QTemporaryDir folder;
    HomeCatalogue catalogue;
    std::shared_ptr<api::UrlSession> session = std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}});
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<RealmPersistenceService> persistence =
        std::make_shared<RealmPersistenceService>(folder.filePath("Lumivast Streaming/default.realm"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    std::shared_ptr<platform::ImageCache> cache;
    std::unique_ptr<platform::ImageLoader> loader;
    std::shared_ptr<tavrin::JustWatchDiscoveryClient> client;
    QStringList calls;
    RecordingContent content{calls};
    QWidget window;
    // Owned by `window` as its parent, so it is not deleted here.
    QStackedWidget* tabs = new QStackedWidget(&window);
    std::shared_ptr<ModernHomePageViewControllerCoordinator> home;
};

TEST_F(DiscoverableHomePageTest, theStripShowsTheCataloguesTitlesBelowTheChannelsOnThePagesGreys)
{
    open();
    ASSERT_TRUE(waitForTitles());
    ASSERT_TRUE(waitForPosters());
    EXPECT_EQ(strip()->parentWidget(), page()->tavrinContainerView());
    EXPECT_GT(strip()->mapTo(page(), QPoint()).y(), page()->channelSelectorContainerView()->geometry().bottom());
    EXPECT_EQ(page()->palette().color(QPalette::Window), style::catalogueHome().page);
    EXPECT_EQ(strip()->palette().color(QPalette::Window), QColor(33, 33, 33));
    // The paging tests below calculate with this width of 142.
    EXPECT_EQ(tiles().first()->size(), QSize(142, 214));
    EXPECT_EQ(tiles().first()->mediaTitle()->text(), "Title number 1");
    EXPECT_FALSE(strip()->loadingViews().progressIndicator()->isVisible());
    EXPECT_FALSE(strip()->additionalMediasLoadingIndicatorView()->isVisible());
    EXPECT_TRUE(strip()->mediasFilterButton()->isVisible());
    // The request was restricted to the user's sites.
    ASSERT_GE(catalogue.requestsTo("/popular"), 1);
    QString body;
    // Keeps the body of the last listing request. The check for page 1 therefore also shows that
    // no further page was asked for while the row stands at its start.
    for (const test::RecordedRequest& request : catalogue.server.requests()) {
        if (request.path.endsWith("/popular"))
            body = QUrlQuery(QString::fromLatin1(request.rawQuery)).queryItemValue("body", QUrl::FullyDecoded);
    }
    const nlohmann::json sent = nlohmann::json::parse(body.toStdString(), nullptr, false);
    ASSERT_TRUE(sent.is_object()) << body.toStdString();
    EXPECT_EQ(sent.value("page", 0), 1);
    EXPECT_EQ(sent.value("page_size", 0), 20);
    EXPECT_TRUE(sent["scoring_filter_types"].is_null() || sent["scoring_filter_types"].empty()) << body.toStdString();
    savePicture("home-page-discovery.png");
}

TEST_F(DiscoverableHomePageTest, theSpinnerTurnsInPlaceOfTheRowUntilTheFirstTitlesArrive)
{
    // Holds the first listing back long enough for the waiting state to be seen. It has to be set
    // before open(), which triggers that request.
    catalogue.listingDelayMs = 1500;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return strip()->loadingViews().progressIndicator()->isVisible(); }));
    EXPECT_TRUE(strip()->loadingViews().progressIndicator()->isAnimating());
    EXPECT_FALSE(row()->isVisible());
    // No titles yet is not the same as no titles at all: the message must wait for the answer.
    EXPECT_FALSE(strip()->loadingViews().noResultsLabel()->isVisible());
    EXPECT_FALSE(strip()->loadingViews().failureView()->isVisible());
    EXPECT_FALSE(strip()->collectionViewLeftArrow()->isVisible());
    EXPECT_FALSE(strip()->collectionViewRightArrow()->isVisible());
    savePicture("home-page-discovery-loading.png");
    // The limit leaves ample room for the 1500 ms by which the server delays the listing.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return row()->isVisible(); }, 8000));
    EXPECT_FALSE(strip()->loadingViews().progressIndicator()->isVisible());
    EXPECT_FALSE(strip()->loadingViews().progressIndicator()->isAnimating()) << "stopped once the titles are there";
}

TEST(DiscoverableStripArithmetic, onlyWholeTilesCountAndThePagesStopAtTheEnds)
{
    using discoverablestrip::TileFrame;
    using discoverablestrip::VisibleRange;
    // Tiles are 142 wide and 10 apart, so item n starts at 152 * n; item 4 covers 608 to 750.
    const auto tile = [](int item, qreal x) { return TileFrame{item, QRectF(x, 0, 142, 214)}; };
    struct Row {
        const char* what;
        QList<TileFrame> tiles;
        QRectF visible;
        VisibleRange range;
    };
    // A tile counts only if it lies wholly inside the visible rectangle, edges included. With 500
    // to 1260 visible, item 3 starts at 456 and is left out, while item 4 counts. A tile of 142 in
    // a view of 100 can never count, so the range is then empty.
    const Row rows[] = {
        {"nothing laid out", {}, QRectF(0, 0, 760, 218), {0, std::nullopt, std::nullopt}},
        {"given out of order, counted left to right", {tile(2, 304), tile(0, 0), tile(1, 152)}, QRectF(0, 0, 760, 218), {3, 0, 2}},
        {"cut at the right edge", {tile(4, 608), tile(5, 760)}, QRectF(0, 0, 760, 218), {1, 4, 4}},
        {"cut at the left edge", {tile(3, 456), tile(4, 608)}, QRectF(500, 0, 760, 218), {1, 4, 4}},
        {"touching both edges exactly", {tile(0, 0)}, QRectF(0, 0, 142, 218), {1, 0, 0}},
        {"wider than the view", {tile(0, 0)}, QRectF(10, 0, 100, 218), {0, std::nullopt, std::nullopt}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(discoverablestrip::visibleRange(row.tiles, row.visible), row.range);
    }
    // Paging left aims at the item before the first whole one, and stays at 0 when there is none.
    EXPECT_EQ(discoverablestrip::leftPagingTarget(0), 0);
    EXPECT_EQ(discoverablestrip::leftPagingTarget(8), 7);
    // The arguments are the last whole item, the number of whole tiles and the number of titles: 4
    // + 5 - 1 = 8. Near the end the target is capped at the last title, so 20 + 5 - 1 = 24 becomes
    // 23.
    EXPECT_EQ(discoverablestrip::rightPagingTarget(4, 5, 24), 8);
    EXPECT_EQ(discoverablestrip::rightPagingTarget(20, 5, 24), 23);
    EXPECT_EQ(discoverablestrip::rightPagingTarget(23, 4, 24), 23);
}

TEST_F(DiscoverableHomePageTest, anUnreachableCatalogueSaysSoWithRetryWhichBringsTheTitlesOnceItIsBack)
{
    // Set before open(), so the very first listing is answered with 503.
    catalogue.failing = true;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return strip()->loadingViews().failureView()->isVisible(); }));
    EXPECT_FALSE(strip()->loadingViews().progressIndicator()->isVisible());
    EXPECT_FALSE(row()->isVisible());
    EXPECT_FALSE(strip()->collectionViewLeftArrow()->isVisible());
    EXPECT_FALSE(strip()->collectionViewRightArrow()->isVisible());
    // Found by its object name, so renaming the label in the view breaks this test.
    const auto* message = strip()->loadingViews().failureView()->findChild<QLabel*>("failureLabel");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "Could not load titles.");
    savePicture("home-page-discovery-failed.png");

    // The server must work again before the click, or the retry would meet another 503.
    catalogue.failing = false;
    click(strip()->loadingViews().retryButton());
    ASSERT_TRUE(waitForTitles());
    EXPECT_FALSE(strip()->loadingViews().failureView()->isVisible());
    EXPECT_EQ(tiles().first()->mediaTitle()->text(), "Title number 1");
}

TEST_F(DiscoverableHomePageTest, anEmptyCatalogueStopsTheSpinnerAndSaysThereIsNothingToShow)
{
    // The server still answers 200, with an empty list and zero pages. That must lead to the
    // message about no titles and not to the failure view with its retry button.
    catalogue.titleCount = 0;
    open();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return strip()->loadingViews().noResultsLabel()->isVisible(); }));
    EXPECT_EQ(strip()->loadingViews().noResultsLabel()->text(), "No titles to show.");
    EXPECT_FALSE(strip()->loadingViews().progressIndicator()->isVisible());
    EXPECT_FALSE(strip()->loadingViews().failureView()->isVisible());
    savePicture("home-page-discovery-empty.png");
}

TEST_F(DiscoverableHomePageTest, theArrowsPageByScreenfulsAndEachHidesAtItsEnd)
{
    // 760 points hold five whole tiles of 142 with 10 between them (the sixth is cut).
    open(760);
    ASSERT_TRUE(waitForTitles());
    // waitForTitles() is content with a single whole tile, so the full range is waited for
    // separately.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return last() == 4; }));
    EXPECT_EQ(numberShown(), 5);
    EXPECT_EQ(first(), 0);
    EXPECT_FALSE(strip()->collectionViewLeftArrow()->isVisible());
    EXPECT_TRUE(strip()->collectionViewRightArrow()->isVisible());

    // The steps form a chain, each starting from the range the one before left. From 8-12, left
    // brings item 7 to the right edge, giving 3-7. The next target is item 2, but the row cannot
    // scroll before its start, so it shows 0-4.
    struct Step {
        bool right;
        int first; // then shown
        int last;
        // The left arrow is hidden only when item 0 is in view, the right one only when item 23
        // is.
        bool leftShown;
        bool rightShown;
    };
    // Right: item last + 5 - 1 to the right edge; left: item first - 1 to the right edge.
    const Step steps[] = {
        {true, 4, 8, true, true},
        {true, 8, 12, true, true},
        {false, 3, 7, true, true},
        {false, 0, 4, false, true},
        {true, 4, 8, true, true},
        {true, 8, 12, true, true},
        {true, 12, 16, true, true},
        {true, 16, 20, true, true},
        {true, 19, 23, true, false}, // at most the last of the 24 titles shown so far
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << (step.right ? "right" : "left") << " to " << step.first);
        // The row asked for the second page once the cell three before the end was made, a screen
        // ahead of the view; it has to be there for the last pages.
        if (step.first >= 16) {
            // From 12-16 the target is 16 + 5 - 1 = 20, the first title of the second page. With
            // only 20 titles loaded it would be capped at 19 and the step would end elsewhere.
            ASSERT_TRUE(test::runMainQueueUntil([&] { return row()->numberOfItemsInSection(0) == 24; }));
        }
        ASSERT_TRUE(turnPage(step.right ? strip()->collectionViewRightArrow() : strip()->collectionViewLeftArrow(), step.first,
                             step.last));
        EXPECT_EQ(numberShown(), 5);
        EXPECT_EQ(strip()->collectionViewLeftArrow()->isVisible(), step.leftShown);
        EXPECT_EQ(strip()->collectionViewRightArrow()->isVisible(), step.rightShown);
    }
    // Paging near the end asked for the second page, which holds the last four titles (and the
    // client, announcing one page more than the catalogue counts, for the empty third).
    EXPECT_GE(catalogue.requestsTo("/popular"), 2);
    EXPECT_EQ(row()->numberOfItemsInSection(0), 24);
    // An empty page after the last titles must not turn the filled row into the state without
    // results.
    EXPECT_EQ(strip()->viewModel()->loadingStatus().value(), MediasLoadingStatus::populated);
}

TEST_F(DiscoverableHomePageTest, whenEveryTitleFitsBothArrowsStayHidden)
{
    // Four tiles take 4 * 142 + 3 * 10 = 598 of the 760 points, so the row's first and last titles
    // are both in view.
    catalogue.titleCount = 4;
    open(760);
    ASSERT_TRUE(waitForTitles());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return last() == 3; }));
    EXPECT_EQ(numberShown(), 4);
    EXPECT_FALSE(strip()->collectionViewLeftArrow()->isVisible());
    EXPECT_FALSE(strip()->collectionViewRightArrow()->isVisible());
}

TEST_F(DiscoverableHomePageTest, aClickOnATitleOpensItsPlayAddressOnTheUsersChannelInThisWindowWithTheHomePageBehindIt)
{
    open();
    ASSERT_TRUE(waitForTitles());
    ASSERT_GE(tiles().size(), 3);
    DiscoverableMediasCollectionViewItem* third = nullptr;
    // The tile is looked up by its title, so the test does not depend on the order in which
    // tiles() lists them.
    for (DiscoverableMediasCollectionViewItem* tile : tiles()) {
        if (tile->mediaTitle()->text() == "Title number 3")
            third = tile;
    }
    ASSERT_TRUE(third);
    clickOn(third, QPoint(third->width() / 2, 60));
    // The address comes from the title's detail, which has to be fetched first, so the click has
    // no immediate result. Only the first entry is waited for; the comparison below then requires
    // "title opened" to have followed it without another wait.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls, (QStringList{"navigate https://streamflix.example.com/title/3 translated keeping history", "title opened"}));
}

TEST_F(DiscoverableHomePageTest, aFilmChosenAmongTheSearchResultsOpensOnTheUsersChannelAsTheStripsTitlesDo)
{
    open();
    ASSERT_TRUE(waitForTitles());
    SearchTextFieldViewController* search = home->searchTextFieldCoordinator()->searchTextFieldViewController();
    ASSERT_TRUE(search);
    AutocompleteWindowController* resultsWindow = search->autocompleteWindowController();
    window.activateWindow();
    // Keyboard focus takes effect only in an active window, so typing has to wait for this.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return window.isActiveWindow(); }));
    search->searchTextField()->setFocus();
    QTest::keyClicks(search->searchTextField(), "Title");
    // At least two results are needed, because the keys below move on to the second one.
    ASSERT_TRUE(test::runMainQueueUntil([&] {
        return resultsWindow->autocompleteWindow()->isVisible()
               && resultsWindow->autocompleteViewController()->collectionView()->numberOfItemsInSection(0) > 1;
    }));
    // Drops whatever was recorded while typing, so the list holds only what the choice causes.
    calls.clear();
    // Down enters the results at the first title, Right moves to the second and Return opens it.
    // The server ignores the typed text and lists titles by number, which is why title 2 is
    // expected.
    QTest::keyClick(search->searchTextField(), Qt::Key_Down);
    QTest::keyClick(search->searchTextField(), Qt::Key_Right);
    QTest::keyClick(search->searchTextField(), Qt::Key_Return);
    // The results close on the key press itself, so this is checked without running the main
    // queue; the navigation still has to wait for the title's detail.
    EXPECT_FALSE(resultsWindow->autocompleteWindow()->isVisible());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return calls.size() >= 2; }));
    EXPECT_EQ(calls, (QStringList{"navigate https://streamflix.example.com/title/2 translated keeping history", "title opened"}));
}

TEST_F(DiscoverableHomePageTest, theFilterButtonAsksForTheDiscoveryPageAndTheSharedStateFadesTheStripInPlace)
{
    open();
    ASSERT_TRUE(waitForTitles());
    click(strip()->mediasFilterButton());
    // The button only passes the wish on to the delegate, and does so within the click, so nothing
    // is waited for.
    EXPECT_EQ(calls, QStringList{"filter"});

    // This local copy refers to the state the page itself observes: setting it here fades the
    // strip.
    platform::Property<DiscoverableMediasState> state = home->discoverableMediasState();
    const QRect before = page()->tavrinContainerView()->geometry();
    // Hiding makes the container fully transparent but leaves it in the layout, so its geometry
    // stays as it was. The change applies at once, before the main queue runs again.
    state.setValue(DiscoverableMediasState::hidden);
    EXPECT_EQ(platform::viewAlpha(page()->tavrinContainerView()), 0);
    EXPECT_EQ(page()->tavrinContainerView()->geometry(), before);
    savePicture("home-page-discovery-hidden.png");
    state.setValue(DiscoverableMediasState::visible);
    EXPECT_EQ(platform::viewAlpha(page()->tavrinContainerView()), 1);
    EXPECT_EQ(page()->tavrinContainerView()->geometry(), before);
}

} // namespace

// The strip's arrows show chevrons, its tiles posters: a screen reader reads them in words.
TEST_F(DiscoverableHomePageTest, aScreenReaderReadsTheStripsArrowsAndTitles)
{
    open(760);
    ASSERT_TRUE(waitForTitles());
    ASSERT_TRUE(test::runMainQueueUntil([&] { return strip()->collectionViewRightArrow()->isVisible(); }));
    const auto forward = test::findAccessible(strip(), QStringLiteral("Scroll forward"), QAccessible::PushButton);
    ASSERT_TRUE(forward);
    EXPECT_EQ(forward->object, strip()->collectionViewRightArrow());
    // At the start of the row this arrow is hidden, so its name is read from the widget and not
    // looked up among the accessible elements.
    EXPECT_EQ(strip()->collectionViewLeftArrow()->accessibleName(), "Scroll back");
    for (DiscoverableMediasCollectionViewItem* tile : tiles())
        EXPECT_FALSE(tile->accessibleName().isEmpty());

    // Examines the strip as a whole, so a control added later without a name or an action fails
    // here too.
    const test::AccessibilityFaults faults = test::accessibilityFaults(strip());
    EXPECT_TRUE(faults.withoutName.isEmpty()) << faults.report().toStdString();
    EXPECT_TRUE(faults.withoutAction.isEmpty()) << faults.report().toStdString();
    // The row's own role is the collection view's.
    for (const QString& fault : faults.unfitRole)
        EXPECT_TRUE(fault.contains("#discoverableMediasCollectionView")) << faults.report().toStdString();

    // A screen reader's press turns the page as a click does.
    ASSERT_TRUE(test::pressAccessible(*forward));
    // An empty optional compares as less than any number, so a moment without a whole tile does
    // not pass for a turned page.
    EXPECT_TRUE(test::runMainQueueUntil([&] { return first() > 0; }));
}
