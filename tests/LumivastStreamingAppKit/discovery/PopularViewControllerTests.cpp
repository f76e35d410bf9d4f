/*
 * Shows a grid of popular titles in a window and checks its layout, the loading of its posters and
 * what a click opens. The fixture serves generated PNG posters from a local HTTP server through a
 * URL session, image cache and loader, and records each navigation as text. A test makes titles,
 * passes a view model to show(), and then looks at the cells. Posters arrive later than the cells,
 * so checks for them run the main queue until they are there.
 */
#include "LumivastStreamingAppKit/discovery/PopularViewController.h"

#include "../widgets/ControlEvents.h"
#include "DiscoveryTestSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/platform/images/ImageCache.h"
#include "LumivastStreamingAppKit/platform/images/ImageLoader.h"
#include "LumivastStreamingAppKit/widgets/CenteringCollectionViewFlowLayout.h"
#include "support/CapturedOutput.h"
#include "support/EventLoop.h"
#include "support/StubMediaItem.h"
#include "support/TestArtifacts.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <atomic>

namespace {

using namespace lumivast;
using platform::IndexPath;

// A grid of popular titles in a window, its posters served from 127.0.0.1 (after `posterDelayMs`).
class PopularGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test goes on without a
        // cache folder.
        ASSERT_TRUE(folder.isValid());
        window.setStyleSheet(QStringLiteral("background: rgb(23, 23, 23);"));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window the parent of the grid, which is why the grid is held by a
        // raw pointer and deleted nowhere here.
        layout->addWidget(grid);
        server.setHandler([this](const test::RecordedRequest& request) -> test::CannedResponse {
            if (!request.path.startsWith("/poster/"))
                return {404, {}, {}};
            // "/poster/7/s332" splits into "", "poster", "7" and "s332", so part 2 is the title's
            // number. A missing or unreadable number becomes 0.
            const int number = QString::fromLatin1(request.path.split('/').value(2)).toInt();
            test::CannedResponse response{200, {{"Content-Type", "image/png"}}, test::posterBytes(number)};
            response.delayMs = posterDelayMs;
            return response;
        });
        grid->setImageLoader(&loader);
        navigation->setNavigationHandler([this](const Navigation& requested) {
            const std::optional<platform::Url> url = requested.url();
            const Navigation::Site* site = requested.asSite();
            // A navigation without a URL is recorded as an empty string. The suffix lets a test
            // check the translation flag and the address in one comparison.
            navigations << (url ? url->absoluteString() : QString()) + (site && site->shouldTranslateItunesURL ? " translated" : "");
        });
    }

    // Without a detail address, or with poster set to false, the matching URL stays unset in the
    // item. The number goes into the poster's path, so each title asks for its own picture.
    std::shared_ptr<const tavrin::MediaItem> title(int number, std::optional<QString> detail, bool poster = true) const
    {
        test::MediaItemValues values;
        values.identifier = QString::number(number);
        values.title = QStringLiteral("Popular %1").arg(number);
        if (poster)
            values.posterURL = platform::Url::fromString(server.url(QStringLiteral("/poster/%1/s332").arg(number)));
        if (detail)
            values.detailPageURL = platform::Url::fromString(*detail);
        return test::StubMediaItem::make(std::move(values));
    }
    // Numbers start at 1 while items start at 0, so item 0 is "Popular 1".
    QList<std::shared_ptr<const tavrin::MediaItem>> titles(int count) const
    {
        QList<std::shared_ptr<const tavrin::MediaItem>> list;
        for (int number = 1; number <= count; ++number)
            list << title(number, QStringLiteral("https://www.catalogue.example.com/us/movie/title-%1").arg(number));
        return list;
    }
    void show(std::shared_ptr<PopularViewModel> model, QSize size = QSize(600, 460))
    {
        if (model)
            grid->setViewModel(std::move(model));
        window.resize(size);
        window.show();
        ASSERT_TRUE(test::runMainQueueUntil([&] { return grid->isVisible(); }));
        // Forces the layout pass at the final window size, so that cells exist as soon as show()
        // returns.
        grid->collectionView()->layoutIfNeeded();
    }
    // Gives null when there is no cell of this type at the item, so callers that may come too
    // early have to check.
    PopularCollectionViewItem* cell(int item) const
    {
        return qobject_cast<PopularCollectionViewItem*>(grid->collectionView()->itemAtIndexPath({0, item}));
    }
    // The cell must exist already. Its centre is mapped to window coordinates because the events
    // go to the window, and press and release share one point so that they count as a click.
    void click(int item)
    {
        const QPoint at = cell(item)->mapTo(&window, cell(item)->rect().center());
        test::mouseInWindow(&window, QEvent::MouseMove, at);
        test::mouseInWindow(&window, QEvent::MouseButtonPress, at, Qt::LeftButton);
        test::mouseInWindow(&window, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    // A cell that does not exist yet counts as not shown, which lets this be polled while the grid
    // is still filling.
    bool postersShown(int count) const
    {
        for (int item = 0; item < count; ++item) {
            if (!cell(item) || cell(item)->posterView()->pixmap().isNull())
                return false;
        }
        return true;
    }

    // A new folder for each test keeps posters cached by one test from hiding requests in another.
    // It is declared before loader, whose initialiser reads its path.
    QTemporaryDir folder;
    test::TestHttpServer server;
    // Atomic so that a handler running on another thread can read it while the test sets it.
    std::atomic<int> posterDelayMs = 0;
    std::shared_ptr<api::UrlSession> session = std::make_shared<api::UrlSession>(api::UrlSession::Configuration{true, {}});
    platform::ImageLoader loader{session, std::make_shared<platform::ImageCache>(folder.filePath("images"),
                                                                                 platform::ImageCache::Limits{32 * 1024 * 1024})};
    std::shared_ptr<BaseNavigationService> navigation = std::make_shared<BaseNavigationService>();
    QStringList navigations;
    // Declared after loader and therefore destroyed before it, so the grid inside never outlives
    // the image loader it was given.
    QWidget window;
    PopularViewController* grid = new PopularViewController;
};

TEST_F(PopularGridTest, titlesShowAsCentredRowsOf120By200PostersWithTheirNames)
{
    test::CapturedOutput output;
    show(std::make_shared<PopularViewModel>(titles(7), navigation));
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(7); }));
    EXPECT_TRUE(dynamic_cast<CenteringCollectionViewFlowLayout*>(grid->collectionView()->collectionViewLayout()));
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 7);
    EXPECT_EQ(cell(0)->size(), QSize(120, 200));
    EXPECT_EQ(cell(6)->titleLabel()->text(), "Popular 7");
    // Four to a row of 600 points; the second row of three sits in the middle.
    const int firstRowMiddle = (cell(0)->geometry().left() + cell(3)->geometry().right()) / 2;
    const int secondRowMiddle = (cell(4)->geometry().left() + cell(6)->geometry().right()) / 2;
    // Rows aligned to the left would put the two middles at least half a cell, 60 points, apart.
    // The tolerance of 2 only takes up whole-pixel rounding.
    EXPECT_NEAR(firstRowMiddle, secondRowMiddle, 2);
    EXPECT_EQ(output.linesStartingWith("movieurl ").value(0), "movieurl " + server.url("/poster/1/s332"));
    // The posters fade in.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return !cell(0)->posterView()->graphicsEffect(); }));
    // The effect is gone once the fade has ended; the picture is taken after that, so it does not
    // catch the posters half faded in.
    test::runMainQueueFor(100);
    EXPECT_TRUE(window.grab().save(QDir(test::testArtifactsFolder("discovery")).filePath("popular-grid.png")));
}

TEST_F(PopularGridTest, cellsAreFilledBeforeAnyPosterArrivesAndThePostersFollow)
{
    // Set before show(), because the delay is read when a poster request is handled.
    posterDelayMs = 1500;
    show(std::make_shared<PopularViewModel>(titles(4), navigation));
    // Filled, with no poster yet: the grid did not wait for the server.
    for (int item = 0; item < 4; ++item) {
        ASSERT_TRUE(cell(item));
        EXPECT_EQ(cell(item)->titleLabel()->text(), QStringLiteral("Popular %1").arg(item + 1));
        EXPECT_TRUE(cell(item)->posterView()->pixmap().isNull());
    }
    // Even if the four posters came one after another, at 1500 each they would need 6000, which
    // fits within the 8000 allowed.
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(4); }, 8000));
    // Shown again, the posters come from the cache: nothing more is asked of the server.
    const int requests = server.requestCount();
    // Reloading fills the cells again, so the posters have to be fetched anew, and an unchanged
    // request count shows that the server was not involved.
    grid->collectionView()->reloadData();
    grid->collectionView()->layoutIfNeeded();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return postersShown(4); }));
    EXPECT_EQ(server.requestCount(), requests);
}

TEST_F(PopularGridTest, aClickPrintsItsIndexPathAndOpensOnlyAWebDetailPageOnTheGivenNavigationService)
{
    struct Row {
        const char* what;
        std::optional<QString> detail;
        QStringList navigations;
    };
    // Only the first row leads to a navigation. An item without an address, a script address and a
    // file address all print their line but open nothing.
    const Row rows[] = {
        {"a detail page", "https://www.catalogue.example.com/us/movie/one", {"https://www.catalogue.example.com/us/movie/one translated"}},
        {"no detail page", std::nullopt, {}},
        {"a detail address that is no web page", "javascript:alert(1)", {}},
        {"a file", "file:///etc/passwd", {}},
    };
    QList<std::shared_ptr<const tavrin::MediaItem>> items;
    for (int i = 0; i < 4; ++i)
        items << title(i, rows[i].detail, false);
    show(std::make_shared<PopularViewModel>(items, navigation));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].what);
        navigations.clear();
        // Captured anew in each row, so the comparison sees only the line printed by this click.
        test::CapturedOutput output;
        click(i);
        EXPECT_EQ(output.linesStartingWith("Select item at"), QStringList{QStringLiteral("Select item at  [0, %1]").arg(i)});
        EXPECT_EQ(navigations, rows[i].navigations);
        EXPECT_TRUE(grid->collectionView()->selectionIndexPaths().isEmpty());
    }
    // Past the end of the list only the line is printed.
    test::CapturedOutput output;
    // With four items, item 9 has no cell to click, so select() is called on a model directly. The
    // line is printed although the index is out of range.
    PopularViewModel(items, navigation).select({0, 9});
    EXPECT_EQ(output.lines(), QStringList{"Select item at  [0, 9]"});
    // The list was cleared for the last row, whose file address added nothing, so it is still
    // empty unless this call navigates.
    EXPECT_EQ(navigations, QStringList{});
}

TEST_F(PopularGridTest, anEmptyListOrNoModelShowsAnEmptyGrid)
{
    show(std::make_shared<PopularViewModel>(QList<std::shared_ptr<const tavrin::MediaItem>>{}, navigation));
    EXPECT_EQ(grid->collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(grid->collectionView()->visibleItems().isEmpty());

    // This controller gets neither a view model nor an image loader, and must still lay out with
    // no items.
    PopularViewController bare;
    bare.resize(400, 300);
    bare.show();
    ASSERT_TRUE(test::runMainQueueUntil([&] { return bare.isVisible(); }));
    bare.collectionView()->layoutIfNeeded();
    EXPECT_EQ(bare.collectionView()->numberOfItemsInSection(0), 0);
    EXPECT_TRUE(bare.collectionView()->visibleItems().isEmpty());
}

} // namespace
