/*
 * Runs the browser part of a window, first with no page and then with a page served by the
 * fixture. A factory makes the browser controller and keeps it; a coordinator puts it into a tab
 * view and starts a child coordinator for the main controller inside it. Reports climb from the
 * page through the main controller, the browser and the coordinator to a recording delegate, while
 * requests go down the same way. The tests follow both directions, and also check what is left
 * once the coordinator has been destroyed.
 */
#include "../web/WebPageFixture.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/LVBrowserControllerFactory.h"
#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"
#include "LumivastStreamingAppKit/windows/MainViewControllerCoordinator.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QStackedWidget>

#include <algorithm>
#include <array>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// The background must match the colour in isPageBlue, and the title is what the second test waits
// for, so change them together. The margin keeps the white text away from the edges where pixels
// are sampled.
const QByteArray welcomePage = R"(<html><head><title>Welcome</title>
<style>body { background: #1d5e8c; color: white; font: 32px sans-serif; margin: 40px; }</style></head>
<body><h1>Tonight's films</h1><p>Pick a channel and start watching.</p></body></html>)";

// The page's background, give or take the compositor's rounding.
bool isPageBlue(const QColor& color)
{
    // Each channel may be off by up to 4: red is 0x1d, or 29, so values from 25 to 33 pass.
    return qAbs(color.red() - 0x1d) <= 4 && qAbs(color.green() - 0x5e) <= 4 && qAbs(color.blue() - 0x8c) <= 4;
}


// The window content coordinator, as far as the browser reaches it.
class RecordingWindowContent : public BrowserViewControllerCoordinatorDelegate {
public:
    QWidget* windowContentViewController() const override { return contentViewController; }
    void webPageStateDidChange() override { ++stateChanges; }

    // Becomes null when the widget is deleted, so the delegate then answers null and not a stale
    // pointer.
    QPointer<QWidget> contentViewController;
    int stateChanges = 0;
};

class BrowserFixture : public WebPageFixture {
protected:
    std::shared_ptr<BaseAppProperties> appProperties;
    std::shared_ptr<InMemoryPersistenceService> persistence = std::make_shared<InMemoryPersistenceService>();

    void SetUp() override
    {
        WebPageFixture::SetUp();
        server.setResponse("/welcome", {200, {{"Content-Type", "text/html"}}, welcomePage});
        // Both keys get the same address, so the test page is the start page whichever of the two
        // is read.
        appProperties = std::make_shared<BaseAppProperties>(
            QVariantMap{{"defaultSite", server.url("/welcome")}, {"defaultSiteProd", server.url("/welcome")}});
    }

    std::shared_ptr<LVBrowserControllerFactory> makeFactory()
    {
        // The services are filled in by position, so this list must keep the order of the fields
        // in Services. Each call makes a new factory, but all of them share the fixture's
        // services.
        return std::make_shared<LVBrowserControllerFactory>(
            MainViewController::Services{appProperties, navigation, site, persistence, contentViewer, pip, contentSettings,
                                         workspace, chrome},
            std::nullopt, container);
    }
};

} // namespace

TEST_F(BrowserFixture, startingTwiceInstallsTheBrowserOnceAndForwardsNothingBeforeAPage)
{
    workspace->answers[QString()] = OpenAppResult::cancel; // every URL: no page is made
    const auto factory = makeFactory();
    BrowserViewController* browser = factory->makeBrowserViewController();
    ASSERT_TRUE(browser);
    // The factory hands out the same browser again, which is how the tests can later compare it
    // with the one the coordinator installed.
    EXPECT_EQ(factory->makeBrowserViewController(), browser);
    EXPECT_FALSE(browser->mainViewController());

    auto* tabs = new QStackedWidget(window.get());
    // Takes index 0, so the browser is expected at index 1 and the count at 2.
    tabs->addWidget(new QWidget); // the blank page
    BrowserViewControllerCoordinator coordinator(tabs, factory);
    EXPECT_FALSE(coordinator.viewController());
    coordinator.start();
    // The second start must change nothing: a repeated installation would show as a third tab or a
    // second child coordinator.
    coordinator.start();

    EXPECT_EQ(coordinator.viewController(), browser);
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->widget(1), browser);
    ASSERT_EQ(coordinator.childCoordinators.size(), 1);
    const auto mainCoordinator = coordinator.childCoordinator<MainViewControllerCoordinator>();
    ASSERT_TRUE(mainCoordinator);
    MainViewController* main = browser->mainViewController();
    ASSERT_TRUE(main);
    EXPECT_EQ(mainCoordinator->viewController(), main);
    EXPECT_EQ(main->parentWidget(), browser);
    // The links up to the window.
    EXPECT_EQ(browser->delegate(), &coordinator);
    // A report from the main controller goes to the browser first, and from there to the
    // coordinator.
    EXPECT_EQ(main->delegate(), browser);
    EXPECT_EQ(main->services().navigationService, navigation);
    EXPECT_EQ(main->services().persistenceService, persistence);

    // With no page to ask, the state falls back to no video and no zoom, and the command below has
    // nowhere to go.
    EXPECT_EQ(coordinator.videoContentState(), ContentViewerVideoState::noVideo());
    EXPECT_FALSE(coordinator.isVideoZoomed());
    EXPECT_FALSE(browser->currentPage());
    coordinator.perform(ContentViewerCommand::togglePlayPause());
    // This callback fails the test if it runs, so setting one must not report anything by itself.
    // An empty callback has to be accepted as well.
    coordinator.onContentViewerStateChange([](ContentViewer&) { FAIL(); });
    coordinator.onContentViewerStateChange({});

    // A root that is no tab view gets no page; the browser still starts.
    const auto otherFactory = makeFactory();
    QWidget plainRoot;
    // A second factory is needed because the first one's browser already sits in the tab view, and
    // the parent check below needs one that was never placed.
    BrowserViewControllerCoordinator elsewhere(&plainRoot, otherFactory);
    elsewhere.start();
    EXPECT_EQ(elsewhere.viewController(), otherFactory->makeBrowserViewController());
    EXPECT_FALSE(elsewhere.viewController()->parentWidget());
    EXPECT_TRUE(otherFactory->makeBrowserViewController()->mainViewController());
}

TEST_F(BrowserFixture, theBrowserAreaShowsItsPageAndReportsUpToTheWindowContent)
{
    auto* content = new AppWindowContentViewController(window.get());
    auto* layout = new QGridLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    RecordingWindowContent windowContent;
    windowContent.contentViewController = content;
    // Held by a shared pointer so that the test can destroy the coordinator midway while the
    // widgets live on.
    auto coordinator = std::make_shared<BrowserViewControllerCoordinator>(content->contentTabView(), makeFactory());
    coordinator->setDelegate(windowContent.weakReference());
    coordinator->start();
    auto* browser = coordinator->browserViewController();
    // A tab view shows only its current widget, so the browser has to be selected before its area
    // can be grabbed.
    content->contentTabView()->setCurrentWidget(browser);
    window->show();

    MainViewController* main = browser->mainViewController();
    // The web view may not exist yet, so it is checked before its title is read.
    ASSERT_TRUE(runMainQueueUntil(
        [&] { return main->webView() && main->webView()->title() == QLatin1String("Welcome"); }, webTimeoutMs));
    page = dynamic_cast<WKWebPageViewController*>(coordinator->browserViewController()->currentPage());
    ASSERT_TRUE(page);
    // The page's own background reaches the edges of the browser area: the root item shows no
    // bars.
    const auto edges = [](const QImage& picture) {
        // The three points together touch all four edges. In a picture of 400 by 300 they are
        // (200, 2), (2, 150) and (397, 297), each 2 pixels in from an edge.
        return std::array{QPoint(picture.width() / 2, 2), QPoint(2, picture.height() / 2),
                          QPoint(picture.width() - 3, picture.height() - 3)};
    };
    const QImage grab = saveGrab("browser-area.png", [&](const QImage& picture) {
        const auto points = edges(picture);
        return std::all_of(points.begin(), points.end(), [&](QPoint point) { return isPageBlue(picture.pixelColor(point)); });
    });
    // The condition above only says whether all points match; checking them one by one makes a
    // failure name the point and its colour.
    for (const QPoint point : edges(grab)) {
        SCOPED_TRACE(point.x());
        EXPECT_TRUE(isPageBlue(grab.pixelColor(point))) << qPrintable(grab.pixelColor(point).name());
    }

    // The page appeared: the window content heard of its back/forward state.
    EXPECT_GE(windowContent.stateChanges, 1);
    // Loading may report any number of changes, so the count is taken now and only the difference
    // is checked: one report from the page must add exactly one.
    const int stateChanges = windowContent.stateChanges;
    main->selectedAppTabViewController()->webPageStateDidChange(*page);
    EXPECT_EQ(windowContent.stateChanges, stateChanges + 1);

    // A drag entering the web view shows the window's drop overlay.
    EXPECT_FALSE(content->dragOperationView());
    QMimeData data;
    data.setText("https://films.test/");
    // The event keeps only a pointer to the data, which must therefore outlive it. It is sent to
    // the web view, while the overlay is looked for on the window's content, so the drag has to be
    // passed up.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->webView(), &enter);
    EXPECT_TRUE(content->dragOperationView());

    // Requests reach the page, and its reports name the coordinator.
    QList<ContentViewer*> reported;
    coordinator->onContentViewerStateChange([&](ContentViewer& viewer) { reported << &viewer; });
    page->videoStateDidChange(true, true, 1.0f, true);
    // The page made the report, but the callback receives the coordinator, the object it was set
    // on.
    EXPECT_EQ(reported, QList<ContentViewer*>{coordinator.get()});
    EXPECT_EQ(coordinator->videoContentState(), ContentViewerVideoState::paused(1.0f));

    browser->onContentViewerStateChange([&](ContentViewer& viewer) { reported << &viewer; });
    page->videoStateDidChange(true, false, 1.0f, true);
    // Only the last entry is compared, so the check holds whether or not the coordinator's earlier
    // callback also ran before it.
    EXPECT_EQ(reported.back(), browser);

    // Once the coordinator is gone, a callback it set says nothing.
    coordinator->onContentViewerStateChange([&](ContentViewer& viewer) { reported << &viewer; });
    coordinator.reset();
    // Counted after the coordinator is gone, so anything reported during its destruction does not
    // matter. The page must still exist, or the call below would prove nothing.
    const qsizetype count = reported.size();
    ASSERT_TRUE(page);
    page->videoStateDidChange(true, true, 1.0f, true);
    EXPECT_EQ(reported.size(), count);
}
