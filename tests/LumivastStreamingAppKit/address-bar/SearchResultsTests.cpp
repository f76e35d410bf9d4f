/*
 * Types into a search field placed in a host window and checks the tiles of results that appear:
 * their layout, the keys and clicks that choose them, hovering and reuse. The fixture starts the
 * coordinator on a test catalogue and waits until the host window is active, since the key tests
 * depend on real focus. The tests then reach the field, the results window and its collection view
 * through the coordinator, and type with searchFor, which returns once the tiles and their posters
 * have come. Results arrive asynchronously, so state is polled on the main queue before it is
 * checked. The last test needs no window and drives a single tile against a local HTTP server.
 */
#include "LumivastStreamingAppKit/address-bar/SearchCollectionViewItem.h"

#include "../widgets/ControlEvents.h"
#include "AutocompleteFixture.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteViewModel.h"
#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewController.h"
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasCollectionViewItem.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/widgets/HoverLift.h"
#include "support/EventLoop.h"
#include "support/StubMediaItem.h"
#include "support/TestArtifacts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

using namespace lumivast;
using lumivast::test::runMainQueueUntil;

namespace {

// Renders the widget as it looks at this moment, so callers bring it into the wanted state first.
// The outcome of saving is not checked: the picture is an artifact for people to look at, not a
// condition of the test.
void savePicture(QWidget& widget, const QString& name)
{
    widget.grab().save(QDir(test::testArtifactsFolder("address-bar")).filePath(name));
}

// The field in a dark window, as a host page shows it, with the results of one search.
struct SearchResultsTest : ::testing::Test {
    // Declared before the coordinator, whose callback reads it. Members are destroyed in reverse
    // order, so the coordinator goes first, then the host, then the catalogue.
    test::SearchCatalogue catalogue;
    QWidget host;
    // The container is a child of the host, which therefore deletes it. The callback asks the
    // catalogue for a client when it is called, not while the fixture is being built.
    SearchTextFieldViewControllerCoordinator coordinator{&host, new QWidget(&host), [this] { return catalogue.client(); }};

    void SetUp() override
    {
        host.setStyleSheet(QStringLiteral("background: rgb(20, 20, 20);"));
        // Tall enough for the results, which end inside the field's window, to show their three rows.
        host.setGeometry(100, 60, 900, 520);
        // Centred in the host: 250 points on the left, 400 for the field and 250 on the right make
        // up its 900.
        coordinator.containerView()->setGeometry(250, 30, 400, SearchTextFieldViewController::fieldHeight);
        coordinator.start();
        host.show();
        host.activateWindow();
        // A window becomes active only after events have run, and a widget gets the real keyboard
        // focus only in an active window. If this fails, googletest skips the test body.
        ASSERT_TRUE(runMainQueueUntil([&] { return host.isActiveWindow(); }));
        field()->setFocus();
    }

    // These four accessors walk from the coordinator down to the results at each call, so they are
    // of use only after start() has made the controllers.
    SearchTextFieldViewController* search() const { return coordinator.searchTextFieldViewController(); }
    AutocompletableTextField* field() const { return search()->searchTextField(); }
    AutocompleteWindowController* windowController() const { return search()->autocompleteWindowController(); }
    AutocompleteViewController* results() const { return windowController()->autocompleteViewController(); }

    // Gives the shown tiles in reading order, so that index 4 is the middle one of three rows of
    // three. Hidden tiles are left out, and as visibility depends on the parents too, the list is
    // empty while the results window is closed.
    std::vector<SearchCollectionViewItem*> tiles() const
    {
        std::vector<SearchCollectionViewItem*> shown;
        for (auto* tile : results()->collectionView()->viewport()->findChildren<SearchCollectionViewItem*>(Qt::FindDirectChildrenOnly)) {
            if (tile->isVisible())
                shown.push_back(tile);
        }
        // The order of the children is a stacking order, which changes when a hovered tile is
        // raised. Sorting by top and then by left edge keeps the indexes tied to the place on
        // screen.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        return shown;
    }

    // Types at the caret without clearing the field, so a second search in one test has to clear
    // it first. A failed ASSERT in here ends only this helper, not the test that called it.
    void searchFor(const QString& text, int titles)
    {
        QTest::keyClicks(field(), text);
        ASSERT_TRUE(runMainQueueUntil([&] { return int(tiles().size()) == titles; }));
        // Posters load after the tiles are up. The count has been awaited first because all_of
        // holds for an empty list and would let this wait pass too early.
        ASSERT_TRUE(runMainQueueUntil([&] {
            const auto shown = tiles();
            return std::all_of(shown.begin(), shown.end(), [](auto* tile) { return !tile->posterView()->pixmap().isNull(); });
        })) << "every poster came";
    }
};

TEST_F(SearchResultsTest, theCoordinatorPutsTheFieldIntoItsContainerOnce)
{
    ASSERT_NE(search(), nullptr);
    EXPECT_EQ(search()->parentWidget(), coordinator.containerView());
    EXPECT_EQ(coordinator.parentController(), &host);
    EXPECT_EQ(field()->placeholderText(), "Search for movies or copy URL");
    EXPECT_EQ(field()->font().pixelSize(), 15);
    EXPECT_EQ(field()->palette().color(QPalette::PlaceholderText), QColor(Qt::white));
    AutocompleteWindowController* made = windowController();
    // Starting a second time must change nothing: still one field in the container, and the same
    // window controller as before.
    coordinator.start();
    EXPECT_EQ(coordinator.containerView()->findChildren<SearchTextFieldViewController*>().size(), 1);
    EXPECT_EQ(windowController(), made) << "one window controller for the field's life";
    ASSERT_NE(windowController()->viewModel(), nullptr);
    EXPECT_EQ(windowController()->viewModel()->resultsPresenter(), windowController());
    EXPECT_EQ(results()->viewModel(), windowController()->viewModel());
    EXPECT_EQ(windowController()->viewModel()->textField(), field());

    // Cuts the host down to a strip around the field for the picture only; no check follows that
    // depends on the size.
    host.resize(900, 90);
    savePicture(host, "search-field.png");
}

TEST_F(SearchResultsTest, nineTitlesMakeNineTilesOf140By200InCentredRows)
{
    searchFor(QStringLiteral("lantern"), 9);
    const auto shown = tiles();
    std::map<int, std::pair<int, int>> rows; // top: left of the first tile, right of the last one
    for (SearchCollectionViewItem* tile : shown) {
        EXPECT_EQ(tile->size(), QSize(140, 200));
        // The first tile met at a given top creates the row's entry; for later ones try_emplace
        // returns the existing entry, and the next two lines widen it to the outermost edges.
        auto [row, added] = rows.try_emplace(tile->y(), tile->x(), tile->geometry().right());
        row->second.first = std::min(row->second.first, tile->x());
        row->second.second = std::max(row->second.second, tile->geometry().right());
    }
    const int width = results()->collectionView()->viewport()->width();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.begin()->first, 10) << "10 points above the first row";
    // QRect::right() is the last column inside the tile, hence the 1 taken off. A 140-point tile
    // at 130 in a viewport of 400 ends at 269, and 400 - 1 - 269 leaves 130 on the right as well.
    // The tolerance of 1 allows for an odd remainder.
    for (const auto& [top, extent] : rows) {
        SCOPED_TRACE(top);
        EXPECT_NEAR(extent.first, width - 1 - extent.second, 1) << "centred";
    }
    EXPECT_EQ(shown.front()->titleLabel()->text(), "lantern 1");
    EXPECT_EQ(shown.at(8)->titleLabel()->text(), "lantern 9");
    // The poster is dimmed at rest; the hover test below sees it rise to 1.0 and come back.
    EXPECT_NEAR(shown.front()->posterView()->alphaValue(), 0.75, 1e-9);
    savePicture(*windowController()->autocompleteWindow(), "search-results.png");
}

TEST_F(SearchResultsTest, theResultsWindowIsAsTallAsItsResultsUpToTheRoomInTheFieldsWindow)
{
    // In global coordinates, because the top of the results window is compared with it below.
    const QRect window(host.mapToGlobal(QPoint(0, 0)), host.size());
    const struct {
        const char* term;
        int titles;
        int rows;
    } rows[] = {{"one", 1, 1}, {"three", 3, 1}, {"four", 4, 2}, {"nine", 9, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.term);
        // Limits the catalogue before typing, so the search for this term brings just the number
        // of tiles searchFor waits for.
        catalogue.limit(row.term, row.titles);
        field()->clear();
        searchFor(QString::fromLatin1(row.term), row.titles);
        AutocompleteWindow* panel = windowController()->autocompleteWindow();
        // The rows of 200-point posters with 10 points above and below, and the status lines.
        const int content = row.rows * 220;
        // The height between the top of the results window and the bottom of the host, less the
        // margin kept there.
        const int room = window.y() + window.height() - autocompleteWindowBottomMargin - panel->geometry().top();
        // Up to 40 points are granted for the status lines. One row makes 220, so any height from
        // 220 to 260 passes if the room allows 260. Three rows would need 700, more than the 520
        // of the host, so there the window must fill the room exactly.
        const auto fits = [&] {
            return content + 40 <= room ? panel->height() >= content && panel->height() <= content + 40 : panel->height() == room;
        };
        EXPECT_TRUE(runMainQueueUntil(fits)) << panel->height() << " high for rows of " << content << ", the room being " << room;
        // Only when all of it fits can the scroll range be zero; in the other case the rest is
        // reached by scrolling.
        if (content + 40 <= room) {
            EXPECT_EQ(results()->collectionView()->verticalScrollBar()->maximum(), 0) << "every title in view";
            for (SearchCollectionViewItem* tile : tiles())
                EXPECT_TRUE(results()->collectionView()->viewport()->rect().contains(tile->geometry()));
        }
    }
}

// The page that hosts the field: the titles opened there.
struct RecordingSearchHost : SearchTextFieldViewControllerCoordinatorDelegate {
    void searchTextFieldDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item) override { opened << item->title(); }
    QStringList opened;
};

TEST_F(SearchResultsTest, theArrowsMoveThroughTheResultsWithAVisibleRingAndReturnOpensTheTitle)
{
    RecordingSearchHost page;
    // The page is a local that goes before the fixture's coordinator does, so the coordinator is
    // given a weak reference.
    coordinator.setDelegate(page.weakReference());
    searchFor(QStringLiteral("lantern"), 9);
    // Null if the collection view has no tile for that title, which the loop below asserts against
    // before using it.
    const auto tileOf = [&](int item) {
        return qobject_cast<SearchCollectionViewItem*>(results()->collectionView()->itemAtIndexPath({0, item}));
    };
    // Collects every ringed title, not just the expected one, so a ring left behind on the
    // previous title fails the comparison.
    const auto ringed = [&] {
        QList<int> shown;
        for (SearchCollectionViewItem* tile : tiles()) {
            if (tile->focusRing()->isVisible())
                shown << results()->collectionView()->indexPathForItem(tile)->item;
        }
        return shown;
    };
    QWidget* const keyboard = QApplication::focusWidget();
    // Three rows of three; the keyboard stays in the field throughout.
    const struct {
        // Titles count from 0 along the rows, so the number is row * 3 + column. Down from 1 gives
        // 4, Left gives 3, and Down again gives 6 in the last row. An empty value means that no
        // title is chosen.
        const char* name;
        int key;
        std::optional<int> chosen;
    } steps[] = {
        {"Down enters the results at the first title", Qt::Key_Down, 0},
        {"Right steps along the row", Qt::Key_Right, 1},
        {"Down goes a row down", Qt::Key_Down, 4},
        {"Left steps back", Qt::Key_Left, 3},
        {"Down to the last row", Qt::Key_Down, 6},
        {"Down on the last row stays", Qt::Key_Down, 6},
        {"Up goes a row up", Qt::Key_Up, 3},
        {"Up to the first row", Qt::Key_Up, 0},
        {"Left on the first title stays", Qt::Key_Left, 0},
        {"Up from the first row goes back to the field", Qt::Key_Up, std::nullopt},
        {"Down enters again", Qt::Key_Down, 0},
        {"Right", Qt::Key_Right, 1},
    };
    // Each step starts from where the one before it ended, so steps cannot be reordered or dropped
    // on their own.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        QTest::keyClick(field(), Qt::Key(step.key));
        EXPECT_EQ(results()->highlightedItem(), step.chosen);
        EXPECT_EQ(ringed(), step.chosen ? QList<int>{*step.chosen} : QList<int>{});
        // With nothing chosen, the first title is looked at instead: it is the one the selection
        // has just left, and its lift must be gone.
        ASSERT_TRUE(tileOf(step.chosen.value_or(0)));
        EXPECT_EQ(tileOf(step.chosen.value_or(0))->hoverLift()->isHovered(), step.chosen.has_value());
        EXPECT_EQ(QApplication::focusWidget(), keyboard);
        EXPECT_EQ(field()->text(), "lantern");
    }
    savePicture(*windowController()->autocompleteWindow(), "search-results-keyboard.png");

    // The last step left item 1 chosen. Titles are numbered from 1, so that is "lantern 2".
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(page.opened, QStringList{"lantern 2"});
    EXPECT_FALSE(windowController()->autocompleteWindow()->isVisible()) << "the results close as the title opens";
}

TEST_F(SearchResultsTest, aClickOnATitleOpensItAndEscapeClosesTheResultsLeavingTheKeyboardInTheField)
{
    RecordingSearchHost page;
    coordinator.setDelegate(page.weakReference());
    searchFor(QStringLiteral("tide"), 9);

    // Left and Right move the caret while no title is chosen.
    QTest::keyClick(field(), Qt::Key_Left);
    // The caret stood after the four letters of "tide", so one step left puts it at 3. The next
    // letter typed will land there.
    EXPECT_EQ(field()->cursorPosition(), 3);
    EXPECT_EQ(results()->highlightedItem(), std::nullopt);

    QWidget* const keyboard = QApplication::focusWidget();
    QTest::keyClick(field(), Qt::Key_Escape);
    EXPECT_FALSE(windowController()->autocompleteWindow()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), keyboard);
    EXPECT_EQ(field()->text(), "tide");
    EXPECT_TRUE(page.opened.isEmpty());

    // Goes in at caret position 3, between "tid" and "e", which makes the text "tidse" and starts
    // a new search.
    QTest::keyClicks(field(), "s");
    // Waits for the new first title, not just for tiles, since those of "tide" could still be
    // there when the window shows again.
    ASSERT_TRUE(runMainQueueUntil([&] {
        return windowController()->autocompleteWindow()->isVisible() && !tiles().empty()
               && tiles().front()->titleLabel()->text() == "tidse 1";
    }));
    SearchCollectionViewItem* fifth = tiles().at(4);
    QTest::mouseClick(fifth, Qt::LeftButton, {}, fifth->rect().center());
    EXPECT_EQ(page.opened, QStringList{"tidse 5"});
    EXPECT_FALSE(windowController()->autocompleteWindow()->isVisible());
}

TEST_F(SearchResultsTest, aTileShowsTheDescriptionOnlyWhenTheTitleHasOne)
{
    searchFor(QStringLiteral("tide"), 9);
    const auto shown = tiles();
    EXPECT_TRUE(shown.at(0)->descriptionLabel()->isVisible());
    EXPECT_EQ(shown.at(0)->descriptionLabel()->text(), "A story told in 1 parts.");
    // Both the visibility and the text are checked, so a label that is hidden but still holds a
    // description would fail.
    EXPECT_FALSE(shown.at(1)->descriptionLabel()->isVisible());
    EXPECT_EQ(shown.at(1)->descriptionLabel()->text(), "");
}

TEST_F(SearchResultsTest, pointingAtATileZoomsItAboveItsNeighboursWithAShadowAndLeavingReverses)
{
    searchFor(QStringLiteral("harbour"), 9);
    auto* window = windowController()->autocompleteWindow();
    SearchCollectionViewItem* middle = tiles().at(4);
    // The event is sent to the window, so the tile's centre is mapped into the window's
    // coordinates.
    test::mouseInWindow(window, QEvent::MouseMove, middle->mapTo(window, middle->rect().center()));
    EXPECT_TRUE(middle->mouseInTrackingArea());
    QElapsedTimer hovering;
    hovering.start();
    // Compared exactly: the animation has to end on its final values, not merely near them.
    ASSERT_TRUE(runMainQueueUntil([&] { return middle->hoverLift()->progress() == 1.0 && middle->posterView()->alphaValue() == 1.0; }));
    EXPECT_LT(hovering.elapsed(), 400) << "within about 0.2 s";
    EXPECT_NEAR(middle->hoverLift()->scale(), 1.15, 1e-9);
    EXPECT_DOUBLE_EQ(middle->hoverLift()->shadowRadius(), 5.0);
    // Qt paints siblings in the order of this list, and raising a widget moves it to the end, so
    // the last child is drawn on top.
    const auto siblings = middle->parentWidget()->children();
    EXPECT_EQ(siblings.last(), middle) << "drawn over its neighbours";
    savePicture(*window, "search-results-hovered.png");

    // Moving on to another tile is what makes the pointer leave the middle one; no separate leave
    // event is sent.
    SearchCollectionViewItem* first = tiles().at(0);
    test::mouseInWindow(window, QEvent::MouseMove, first->mapTo(window, first->rect().center()));
    ASSERT_TRUE(runMainQueueUntil([&] { return middle->hoverLift()->progress() == 0.0 && middle->posterView()->alphaValue() == 0.75; }));
    EXPECT_FALSE(middle->mouseInTrackingArea());
    EXPECT_TRUE(first->mouseInTrackingArea());
}

TEST(SearchCollectionViewItemTest, aReusedTileDropsThePosterItWasStillLoading)
{
    // A fresh folder means an empty image cache, so posters have to come from the server.
    QTemporaryDir folder;
    test::TestHttpServer server;
    server.setResponse("/slow.png", {200, {{"Content-Type", "image/png"}}, test::posterBytes(1), 400});
    server.setResponse("/quick.png", {200, {{"Content-Type", "image/png"}}, test::posterBytes(2)});
    platform::ImageLoader loader{std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}}),
                                 std::make_shared<platform::ImageCache>(folder.filePath("images"))};
    const auto titled = [&](const QString& title, const char* poster) {
        test::MediaItemValues values;
        values.title = title;
        values.identifier = title;
        values.uniqueIdentifier = title;
        if (poster)
            values.posterURL = platform::Url::fromString(server.url(QString::fromLatin1(poster)));
        return std::make_shared<SearchCollectionViewItemViewModel>(test::StubMediaItem::make(std::move(values)));
    };

    // The tile keeps a plain pointer to the loader, which is declared earlier and so outlives it.
    SearchCollectionViewItem tile(nullptr, &loader);
    tile.resize(SearchCollectionViewItem::itemSize);
    tile.setViewModel(titled("Slow", "/slow.png"));
    tile.updateContent();
    // Makes sure that the first poster has really been asked for before the tile is reused;
    // otherwise there would be no load to drop.
    ASSERT_TRUE(server.waitForRequests(1));
    tile.prepareForReuse();
    tile.setViewModel(titled("Without poster", nullptr));
    tile.updateContent();
    // Lets the queue run on so that a late poster would have the chance to land on the tile.
    test::runMainQueueFor(700);
    EXPECT_EQ(tile.titleLabel()->text(), "Without poster");
    EXPECT_TRUE(tile.posterView()->pixmap().isNull()) << "the first title's poster never shows on the second";

    // Dropping the old load must not stop the reused tile from showing a poster of its own.
    tile.setViewModel(titled("Quick", "/quick.png"));
    tile.updateContent();
    ASSERT_TRUE(runMainQueueUntil([&] { return !tile.posterView()->pixmap().isNull(); }));

    // A tile past the end of the results has no view model and keeps what it shows.
    tile.setViewModel(nullptr);
    tile.updateContent();
    EXPECT_EQ(tile.titleLabel()->text(), "Quick");
}

} // namespace
