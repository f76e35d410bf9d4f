/*
 * Runs the window content against a test server and checks two flows: a link dropped on the
 * overlay, which becomes a navigation or an alert, and the sheet that clears website data for one
 * site or for all. The fixture registers a counting cleaner before it makes the content factory,
 * so the tests see which removal was asked for while the real cleaner still does the work. The
 * requests the server recorded show whether a page was loaded again. Results that arrive through
 * the event loop are polled for with a time limit.
 */
#include "WindowContentFixture.h"

#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/web/CacheCleanerContainerViewController.h"
#include "LumivastStreamingAppKit/web/CacheCleanerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/widgets/CircularIndicatorView.h"
#include "LumivastStreamingAppKit/widgets/CustomButton.h"
#include "LumivastStreamingAppKit/widgets/DraggingOperationView.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The real cleaner, counted.
class CountingCleaner : public WebCacheCleaner {
public:
    // The call is noted before it is passed on, so a test can check it right after a button's
    // click, without waiting for the removal to complete.
    void clearAllWebsiteData(Completion completion) override
    {
        calls << "all";
        real.clearAllWebsiteData(std::move(completion));
    }
    void clearWebsiteData(const SiteIdentifier& site, Completion completion) override
    {
        calls << "site";
        real.clearWebsiteData(site, std::move(completion));
    }

    BaseWebCacheCleaner real;
    // One entry for each request, in order: "all" for every site, "site" for a single one.
    QStringList calls;
};

// A missing text or an empty list leaves that format out of the data altogether, so the rows below
// can tell no text from a text that is no URL.
std::unique_ptr<QMimeData> mimeData(const std::optional<QString>& text, const QList<QUrl>& urls = {})
{
    auto data = std::make_unique<QMimeData>();
    if (urls.size())
        data->setUrls(urls);
    if (text)
        data->setText(*text);
    return data;
}

class DropAndSheetFixture : public WindowContentFixture {
protected:
    std::shared_ptr<platform::WindowController> windowController = makeMainWindow();
    std::shared_ptr<LVAppWindowContentFactory> factory;
    std::shared_ptr<AppWindowContentViewControllerCoordinator> coordinator;
    // The fixture keeps its own share of the cleaner so that the tests can read its calls.
    std::shared_ptr<CountingCleaner> cleaner = std::make_shared<CountingCleaner>();

    void SetUp() override
    {
        WindowContentFixture::SetUp();
        // Has to come before the factory and the coordinator are made, so that what they resolve
        // is this cleaner. The lambda returns the same object each time, which keeps all the calls
        // in one list.
        container->containerScope()->define<WebCacheCleaner>([this](di::Resolver&) { return cleaner; });
        factory = makeContentFactory(windowController);
        coordinator = std::make_shared<AppWindowContentViewControllerCoordinator>(factory);
        coordinator->start();
        windowController->window()->show();
        // Each test starts with the home page loaded; the request counts below build on that first
        // load. A failure here keeps the test's body from running.
        ASSERT_TRUE(showsPage(*coordinator, "/home"));
    }

    void TearDown() override
    {
        // Released in the reverse order of their making, as the coordinator was given the factory
        // and the factory the window controller. All three go before the base class takes down its
        // own part.
        coordinator.reset();
        factory.reset();
        windowController.reset();
        WindowContentFixture::TearDown();
    }

    AppWindowContentViewController* content() const
    {
        // Null when the content is of another class, or when there is none.
        return qobject_cast<AppWindowContentViewController*>(coordinator->contentViewController());
    }

    // Drops the data on the window's drop overlay; the alert it may open is closed and its text
    // returned.
    QString drop(const QMimeData& data)
    {
        // The overlay is asked for only after it has been shown, as each drop gets its own: the
        // tests wait for the earlier one to go.
        content()->showDropOverlay();
        DraggingOperationView* overlay = content()->dragOperationView();
        EXPECT_TRUE(overlay);
        // Stays empty when no alert is found, which is how a caller tells that the drop was taken.
        QString alertText;
        // Should the drop wait for the alert to be dismissed, the test ends the wait.
        bool waited = false;
        // Nothing in this function runs the event loop, so the timer can fire only if handling the
        // drop starts a nested loop, as a modal alert's exec() would. It then closes the alert
        // after 2 seconds, so the test fails instead of hanging.
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                waited = true;
                alert->done(QMessageBox::Ok);
            }
        });
        closer.start(2000);
        // The event keeps only a pointer to the data, so the data has to outlive the whole
        // delivery.
        QDropEvent event(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the overlay: the application passes drops on only while a real drag runs.
        static_cast<QObject*>(overlay)->event(&event);
        EXPECT_FALSE(waited) << "the drop waited for the alert to be dismissed";
        // The drop is over, refused, while the alert still shows: the program did not wait for it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The alert is a window of its own, so it is looked for among the top-level widgets.
            // Closing it here keeps it from being found again by the next drop.
            auto* alert = qobject_cast<QMessageBox*>(window);
            if (alert && alert->isVisible()) {
                EXPECT_FALSE(event.isAccepted());
                alertText = alert->text() + " / " + alert->informativeText();
                alert->done(QMessageBox::Ok);
            }
        }
        return alertText;
    }

    QImage grabSheet(QWidget* sheet, const QString& name)
    {
        // The picture is saved for a person to look at; the tests compare nothing with it. The
        // numbers in the names keep the sheet's stages apart.
        const QImage picture = sheet->grab().toImage();
        picture.save(QDir(testArtifactsFolder("clear-data-sheet")).filePath(name));
        return picture;
    }
};

} // namespace

TEST(DroppedURL, textThatIsAFullURLWinsElseTheLastURLOfTheDrag)
{
    const QUrl first("file:///films/one.mp4");
    const QUrl second("file:///films/two.mp4");
    struct Row {
        std::optional<QString> text;
        QList<QUrl> urls;
        std::optional<QString> expected;
    };
    // The second row shows that blanks around a full URL are cut off. In the fourth, "films
    // tonight" is no URL, so the drag's own URL is used; with no URL to fall back on, such text
    // gives nothing.
    const Row rows[] = {
        {"https://films.test/watch?v=1", {first}, "https://films.test/watch?v=1"},
        {" https://films.test/ ", {}, "https://films.test/"},
        {std::nullopt, {first, second}, "file:///films/two.mp4"},
        {"films tonight", {first}, "file:///films/one.mp4"},
        // A bare word would open as a page of whatever site is shown.
        {"films", {}, std::nullopt},
        {"films.test/watch", {}, std::nullopt},
        {std::nullopt, {}, std::nullopt},
    };
    for (const Row& row : rows) {
        // Names the failing row by its text, since the rows share the same checks.
        SCOPED_TRACE(row.text.value_or("<no text>").toStdString());
        const auto data = mimeData(row.text, row.urls);
        const std::optional<platform::Url> url = DraggingOperationView::droppedURL(*data);
        // Both sides are optionals, so a row that expects nothing fails if any URL comes back.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, row.expected);
    }
}

TEST_F(DropAndSheetFixture, aDroppedLinkOpensThroughTheWindowsNavigationServiceAndABareWordGetsTheAlert)
{
    const QString dropped = server.url("/dropped");
    // The temporary data lives to the end of this full expression, and so through the whole drop.
    EXPECT_TRUE(drop(*mimeData(dropped)).isEmpty());
    ASSERT_TRUE(navigation->requestedNavigation());
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), dropped);
    EXPECT_TRUE(showsPage(*coordinator, "/dropped"));
    // The drop ended the drag: the overlay goes.
    EXPECT_TRUE(runMainQueueUntil([&] { return !content()->dragOperationView(); }));

    // The word is no full URL and the drag carries no other, so the title and the explanation of
    // the alert come back, joined by a slash.
    EXPECT_EQ(drop(*mimeData("films")), "Error / Unable to open the selected URL");
    // The refused drop must leave the earlier navigation in place.
    EXPECT_EQ(navigation->requestedNavigation()->url()->absoluteString(), dropped);
    EXPECT_TRUE(runMainQueueUntil([&] { return !content()->dragOperationView(); }));
}

TEST_F(DropAndSheetFixture, clearingAllSitesEndsOnDoneWhichReloadsThePageOnce)
{
    // The starting point for the counts below: one load so far, and a second only after Done.
    ASSERT_EQ(requestsFor("/home"), 1);
    coordinator->accessories().showCacheCleaner();
    const auto cleanerCoordinator = coordinator->childCoordinator<CacheCleanerViewControllerCoordinator>();
    ASSERT_TRUE(cleanerCoordinator);
    CacheCleanerContainerViewController* sheet = cleanerCoordinator->containerViewController();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->parentWidget(), windowController->window());
    // The sheet is a child of the window, but it is recorded as presented by the content
    // controller.
    EXPECT_EQ(platform::presentedSheets(coordinator->contentViewController()), QList<QWidget*>{sheet});
    // The page's own site is offered.
    EXPECT_EQ(sheet->prompt()->messageLabel()->text(), "Do you want to clear the data for 127.0.0.1 or all sites?");
    EXPECT_EQ(sheet->prompt()->currentSiteButton()->text(), "127.0.0.1");
    runMainQueueFor(200);
    grabSheet(sheet, "1-prompt.png");

    // Asking again while it is up presents nothing new.
    coordinator->accessories().showCacheCleaner();
    EXPECT_EQ(cleanerCoordinator->containerViewController(), sheet);
    // The browser, the player, the overlay controls and the one cleaner.
    EXPECT_EQ(coordinator->childCoordinators.size(), 4);

    // click() runs its handlers before it returns, so the cleaner's call and the indicator are
    // checked at once, with no turn of the event loop between.
    sheet->prompt()->allSitesButton()->click();
    EXPECT_EQ(cleaner->calls, QStringList{"all"});
    EXPECT_TRUE(sheet->cacheCleanerIndicatorView()->isVisible());
    EXPECT_TRUE(sheet->cacheCleanerIndicatorView()->isAnimating());
    EXPECT_TRUE(runMainQueueUntil([&] { return !sheet->cacheCleanerPromptContainer()->isVisible(); }, 5000));
    grabSheet(sheet, "2-progress.png");

    // The cleaner completes a second after the removal.
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }, 20000));
    EXPECT_FALSE(sheet->cacheCleanerIndicatorView()->isVisible());
    EXPECT_EQ(sheet->cacheCleanerCompletedViewController()->titleLabel()->text(), "Data Cleared");
    EXPECT_FALSE(sheet->cacheCleanerCompletedViewController()->failureLabel()->isVisible());
    CheckMarkView* check = sheet->cacheCleanerCompletedViewController()->checkMarkView();
    // The circle comes first, the stroke after it.
    EXPECT_GT(check->circleOpacity() + 0.01, check->strokeEnd());
    // Taller than 400 x 192 by the line that says what waits for the next start.
    CacheCleanerCompletedViewController* completed = sheet->cacheCleanerCompletedViewController();
    EXPECT_TRUE(completed->remarkLabel()->isVisible());
    // The stroke and the sheet's size need time to reach their ends, so all the conditions are
    // polled together: a full stroke, a width of 400, and a height that holds the text at that
    // width and exceeds 192.
    ASSERT_TRUE(runMainQueueUntil([&] {
        return check->strokeEnd() == 1.0 && sheet->width() == 400 && sheet->height() >= completed->heightForWidth(400)
               && sheet->height() > 192;
    }));
    EXPECT_EQ(check->circleOpacity(), 1.0);
    // Clearing alone must not load the page again; that is left to Done.
    EXPECT_EQ(requestsFor("/home"), 1);
    grabSheet(sheet, "3-completed.png");

    sheet->cacheCleanerCompletedViewController()->doneButton()->click();
    // From here on the coordinator no longer holds the sheet, and the test does not touch the old
    // pointer again.
    EXPECT_FALSE(cleanerCoordinator->containerViewController());
    EXPECT_TRUE(platform::presentedSheets(coordinator->contentViewController()).isEmpty());
    ASSERT_TRUE(runMainQueueUntil([&] { return requestsFor("/home") == 2; }, webTimeoutMs));
    // Waits on after the expected reload, so that a second one would show in the count.
    runMainQueueFor(500);
    EXPECT_EQ(requestsFor("/home"), 2);

    // The next request presents a new sheet; Cancel clears and reloads nothing.
    coordinator->accessories().showCacheCleaner();
    CacheCleanerContainerViewController* second = cleanerCoordinator->containerViewController();
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    second->prompt()->cancelButton()->click();
    EXPECT_FALSE(cleanerCoordinator->containerViewController());
    // Longer than the second the cleaner takes to complete, so a removal or a reload started by
    // Cancel would have time to show.
    runMainQueueFor(1500);
    EXPECT_EQ(cleaner->calls, QStringList{"all"});
    EXPECT_EQ(requestsFor("/home"), 2);
}

TEST_F(DropAndSheetFixture, clearingTheSiteShownOnAnAddressSignsItsUserOut)
{
    // A site that remembers its user in a cookie and in the local storage, and says what it found.
    // It writes only for a stranger: a page that writes again as it shows could do so after the
    // clearing, which would then rightly find the site's data there again.
    server.setHandler([](const RecordedRequest& request) {
        if (request.path == "/account")
            return CannedResponse{200, {{"Content-Type", "text/html"}},
                                  "<html><head><script>"
                                  "var member = localStorage.getItem('member');"
                                  "if (!member) {"
                                  " localStorage.setItem('member', 'yes');"
                                  " document.cookie = 'session=kept; max-age=3600; path=/';"
                                  "}"
                                  "document.title = member ? 'member' : 'stranger';"
                                  "</script></head><body></body></html>"};
        // Any other page is titled with its own path, so /home still shows up as the fixture
        // expects.
        return CannedResponse{200, {{"Content-Type", "text/html"}}, "<html><head><title>" + request.path + "</title></head></html>"};
    });
    const platform::Url account = *platform::Url::fromString(server.url("/account"));
    // Each later request overwrites the earlier one, so this gives the cookie of the latest load
    // of the account page. It is empty when that load sent none.
    const auto lastCookie = [&] {
        QByteArray cookie;
        for (const RecordedRequest& request : server.requests())
            if (request.path == "/account")
                cookie = request.header("cookie");
        return cookie;
    };
    navigation->requestNavigation(Navigation::site(account));
    // On this first visit the storage is empty, so the script writes the entry and the cookie and
    // titles the page "stranger". The second visit finds the entry, writes nothing and shows
    // "member".
    ASSERT_TRUE(showsPage(*coordinator, "stranger"));
    navigation->requestNavigation(Navigation::site(account));
    ASSERT_TRUE(showsPage(*coordinator, "member"));
    // Proves that the cookie did reach the server before the clearing; without this, its absence
    // afterwards would show nothing.
    ASSERT_TRUE(lastCookie().contains("session=kept"));

    coordinator->accessories().showCacheCleaner();
    const auto cleanerCoordinator = coordinator->childCoordinator<CacheCleanerViewControllerCoordinator>();
    ASSERT_TRUE(cleanerCoordinator);
    CacheCleanerContainerViewController* sheet = cleanerCoordinator->containerViewController();
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->prompt()->currentSiteButton()->text(), "127.0.0.1");
    sheet->prompt()->currentSiteButton()->click();
    EXPECT_EQ(cleaner->calls, QStringList{"site"});
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }, 20000));
    EXPECT_EQ(sheet->cacheCleanerCompletedViewController()->titleLabel()->text(), "Data Cleared")
        << sheet->cacheCleanerCompletedViewController()->failureLabel()->text().toStdString();
    // Gives the completed page time to settle before its picture is taken.
    runMainQueueFor(700);
    grabSheet(sheet, "5-site-on-an-address-cleared.png");

    // Done loads the page again: it comes without the cookie and finds no storage.
    const int asked = requestsFor("/account");
    sheet->cacheCleanerCompletedViewController()->doneButton()->click();
    // Compared with the count taken just before Done, so the earlier visits to the page do not
    // matter.
    ASSERT_TRUE(runMainQueueUntil([&] { return requestsFor("/account") == asked + 1; }, webTimeoutMs));
    EXPECT_FALSE(lastCookie().contains("session=kept")) << lastCookie().constData();
    // The cookie and the local storage are separate stores: the header above speaks for the first,
    // this title for the second.
    EXPECT_TRUE(showsPage(*coordinator, "stranger"));
}

TEST_F(DropAndSheetFixture, withoutASelectedSiteTheCurrentSiteChoiceEndsAtOnce)
{
    // A window whose site service never selected anything, presented over this window.
    auto unselected = std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    // Built by hand and not through the accessories, so that the sheet asks the site service
    // without a selection. The container is the fixture's, so a call to the cleaner would still be
    // counted.
    auto sheetCoordinator = std::make_shared<CacheCleanerViewControllerCoordinator>(
        std::make_shared<LVCacheCleanerControllerFactory>(coordinator->contentViewController(), unselected, container));
    sheetCoordinator->start();
    CacheCleanerContainerViewController* sheet = sheetCoordinator->containerViewController();
    ASSERT_TRUE(sheet);
    // With no host to name, "current site" takes its place in both the question and the button.
    EXPECT_EQ(sheet->prompt()->messageLabel()->text(), "Do you want to clear the data for current site or all sites?");
    EXPECT_EQ(sheet->prompt()->currentSiteButton()->text(), "current site");

    QElapsedTimer timer;
    timer.start();
    // Must complete without reaching the cleaner at all, which the time limit and the empty list
    // of calls check from two sides.
    sheet->prompt()->currentSiteButton()->click();
    ASSERT_TRUE(runMainQueueUntil([&] { return sheet->cacheCleanerCompleteContainer()->isVisible(); }));
    EXPECT_LT(timer.elapsed(), 900); // no cleaner's second
    EXPECT_TRUE(cleaner->calls.isEmpty());
    // Nothing was cleared, and the sheet says so rather than "Data Cleared".
    CacheCleanerCompletedViewController* completed = sheet->cacheCleanerCompletedViewController();
    EXPECT_EQ(completed->titleLabel()->text(), "Data Not Cleared");
    EXPECT_EQ(completed->failureLabel()->text(), "No site is shown in this window: there is no site data to clear.");
    EXPECT_FALSE(completed->checkMarkView()->isVisible());
    runMainQueueFor(700);
    grabSheet(sheet, "4-nothing-to-clear.png");
    // Ends the sheet through the coordinator and not through its button. The next line still reads
    // the pointer, so the sheet may be hidden here but not deleted on the spot.
    sheetCoordinator->done();
    EXPECT_FALSE(sheet->isVisible());
}
