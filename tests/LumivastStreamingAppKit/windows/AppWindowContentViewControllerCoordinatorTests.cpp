/*
 * Drives the window's content coordinator through start, navigation, Back, picture-in-picture,
 * menus and the home page, and checks which tab is in front, what the toolbar shows and how the
 * window is titled. The fixture builds the window, a recording delegate that owns the toolbar, a
 * content factory and the coordinator, but leaves start() to the test. Requests enter through the
 * navigation service and many effects arrive later on the main queue, so tests pump that queue
 * until a condition holds. A check made without pumping therefore demands that the effect be there
 * at once. The test server's request counts tell a page that was kept from one that was loaded
 * again.
 */
#include "../playback/RecordingMediaService.h"
#include "../widgets/ControlEvents.h"
#include "WindowContentFixture.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorControllerCoordinator.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/core/HistoryFavIconProvider.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/keys/FocusRing.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserControlsViewController.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"
#include "LumivastStreamingAppKit/widgets/ChromeMediaButton.h"
#include "LumivastStreamingAppKit/widgets/ToolBarButton.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"
#include "LumivastStreamingAppKit/windows/BlankPageViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"
#include "support/Keyboard.h"
#include "support/RecordingContentViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Makes a new accessor on every call, so two requests never share one. The tests recognise the
// file by its last path part, film.mp4, in the window title and the address field.
Navigation fileNavigation()
{
    return Navigation::localFile(std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl("/films/film.mp4"), std::nullopt));
}

// The window coordinator, as far as the content reaches it: the toolbar of the window.
class RecordingWindow : public AppWindowContentViewControllerCoordinatorDelegate {
public:
    // A borrowed pointer, null until SetUp has made the toolbar and again once TearDown has reset
    // it.
    AppWindowToolbarController* contentToolbarController() const override { return toolbar.get(); }
    // Requests to the window are counted and not acted on, so a test can tell that one arrived
    // without a real window coordinator.
    void contentNeedsTouchBarUpdate() override { ++touchBarUpdates; }
    void contentNeedsMediasFilter() override { ++mediasFilterRequests; }

    // Owned here because the coordinator only borrows it through the delegate. It has to outlive
    // the coordinator, which TearDown takes care of by resetting the coordinator first.
    std::unique_ptr<AppWindowToolbarController> toolbar;
    int touchBarUpdates = 0;
    int mediasFilterRequests = 0;
};

using ScriptedViewer = test::RecordingContentViewer;

// Hands over a coordinator that is built but not started. A test can still queue a navigation,
// store a selection or tell the factory to start without a navigation, and each of these has to
// happen before start() to count.
class ContentCoordinatorFixture : public WindowContentFixture {
protected:
    // Made while the fixture object is constructed, before SetUp runs, so it cannot rely on
    // anything the base's SetUp prepares.
    std::shared_ptr<platform::WindowController> windowController = makeMainWindow();
    RecordingWindow recordingWindow;
    std::shared_ptr<LVAppWindowContentFactory> factory;
    std::shared_ptr<AppWindowContentViewControllerCoordinator> coordinator;

    void SetUp() override
    {
        // The base is set up before its container is handed to the toolbar and before the factory
        // is asked for.
        WindowContentFixture::SetUp();
        // The delegate reference is empty, so the toolbar has nobody to report to; the tests read
        // its mode and items and send commands through the coordinator instead.
        recordingWindow.toolbar = std::make_unique<AppWindowToolbarController>(
            *windowController, platform::WeakReference<AppWindowToolbarControllerDelegate>(), container);
        factory = makeContentFactory(windowController);
        coordinator = std::make_shared<AppWindowContentViewControllerCoordinator>(factory);
        // Set before any start(), so that reports made while starting are counted too. The
        // reference is weak: the coordinator does not keep the recording window alive.
        coordinator->setDelegate(recordingWindow.weakReference());
    }

    // Takes things down in the reverse order of their making. The coordinator reaches the toolbar
    // through its delegate, and the toolbar was built on a reference to the window controller, so
    // each goes before what it leans on.
    void TearDown() override
    {
        coordinator.reset();
        factory.reset();
        recordingWindow.toolbar.reset();
        windowController.reset();
        WindowContentFixture::TearDown();
    }

    QMainWindow* mainWindow() const { return qobject_cast<QMainWindow*>(windowController->window()); }
    // Valid only after start(): until then contentViewController() is null, and the cast's result
    // is used here without a check.
    QStackedWidget* tabs() const
    {
        return qobject_cast<AppWindowContentViewController*>(coordinator->contentViewController())->contentTabView();
    }
    // Null while the home page is in front, which has no toolbar; the browser and the player share
    // one.
    QToolBar* installedToolbar() const { return recordingWindow.toolbar->toolbar(); }

    // Starts and shows the window, and waits for the first page and the player built after it.
    void startAndShow(const QString& firstPath = "/home")
    {
        // A failed ASSERT in here ends this helper and not the test that called it, so a test
        // about to use the player asserts it again. firstPath only names the page to wait for; it
        // does not choose which page opens.
        coordinator->start();
        mainWindow()->show();
        ASSERT_TRUE(showsPage(*coordinator, firstPath));
        ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->playerViewController(); }));
    }

    QImage grabWindow(const QString& name)
    {
        // Half a second for pages and fades to settle before the picture is taken. The callers
        // compare no pixels: the file is there to be looked at after a run.
        runMainQueueFor(500);
        const QImage picture = mainWindow()->grab().toImage();
        picture.save(QDir(testArtifactsFolder("window-content")).filePath(name));
        return picture;
    }
};

} // namespace

// Checks the step in both directions from one factor: 1.0 goes to 1.2 when faster and to 0.8 when
// slower. An empty expectation covers two cases, an end of the scale (slower than 0.5, faster than
// 3.0) and a factor such as 1.1 that is not a step and so has no neighbour either way.
TEST(WindowContentTables, playbackRatesStepThroughTheEightFactorsOnlyFromAnExactFactor)
{
    struct Row {
        float rate;
        bool faster;
        std::optional<float> expected;
    };
    const Row rows[] = {
        {1.0f, true, 1.2f}, {1.0f, false, 0.8f}, {0.5f, true, 0.8f}, {2.0f, true, 3.0f},
        {3.0f, true, std::nullopt}, // the fastest step
        {0.5f, false, std::nullopt}, {1.1f, true, std::nullopt}, {1.1f, false, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(row.rate).arg(row.faster).toStdString());
        const std::optional<PlaybackRate> rate = PlaybackRate::fromFactor(row.rate);
        // Without a rate there is nothing to step from, so an unknown factor gives an empty result
        // instead of being rounded to the nearest step.
        const std::optional<PlaybackRate> next = rate ? rate->stepped(row.faster) : std::nullopt;
        // Compared without a tolerance. A factor worked out by arithmetic, say 1.0 plus 0.2, could
        // miss the table's 1.2f in its last bit and fail here.
        EXPECT_EQ(next ? std::optional(next->factor()) : std::nullopt, row.expected);
    }
}

// Pins the menu's offset from its anchor. Downwards it is the first argument plus 8, so 24 gives
// 32 whatever the menu holds. Upwards the menu has to clear its own height, and both rows fit 18
// times the last argument, plus the first, plus 2: 288 + 24 + 2 = 314 and 54 + 30 + 2 = 86.
TEST(WindowContentTables, theAdditionalActionsMenuOpensBelowAToolbarItemAndAboveTheControlBar)
{
    EXPECT_EQ(moreActionsMenuLocation(24, true, 16), QPoint(-10, 32));
    // An unset flag places the menu exactly as true does.
    EXPECT_EQ(moreActionsMenuLocation(24, std::nullopt, 16), QPoint(-10, 32));
    EXPECT_EQ(moreActionsMenuLocation(24, false, 16), QPoint(-10, -314));
    EXPECT_EQ(moreActionsMenuLocation(30, false, 3), QPoint(-10, -86));
}

// Establishes the layout that other tests count on: blank page at index 0, browser at 1, player at
// 2. It also shows that start() may be called again without adding tabs or child coordinators.
TEST_F(ContentCoordinatorFixture, startFillsTheWindowWithBlankBrowserAndPlayerTabsAndOpensTheDefaultSite)
{
    // Nothing is built by the constructor; the content exists only from start() on.
    EXPECT_FALSE(coordinator->contentViewController());
    startAndShow();

    QWidget* content = coordinator->contentViewController();
    ASSERT_TRUE(content);
    // The factory and the coordinator must give out the same widget, since the window takes it as
    // its central widget and a second one would be a different screen.
    EXPECT_EQ(content, factory->contentViewController());
    EXPECT_EQ(mainWindow()->centralWidget(), content);
    // Asserted, not just expected, because the lines below pick tabs by index.
    ASSERT_EQ(tabs()->count(), 3);
    EXPECT_TRUE(qobject_cast<BlankPageViewController*>(tabs()->widget(0)));
    EXPECT_TRUE(qobject_cast<BrowserViewController*>(tabs()->widget(1)));
    EXPECT_TRUE(qobject_cast<VLCPlayerViewController*>(tabs()->widget(2)));
    EXPECT_EQ(tabs()->currentIndex(), 1);
    EXPECT_EQ(site->activeTab(), SiteServiceTab::browser);
    EXPECT_EQ(coordinator->tabs().toolbarMode(), ToolbarMode::browser(true));
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));
    EXPECT_TRUE(installedToolbar());
    // The browser, the player and the overlay controls.
    EXPECT_EQ(coordinator->childCoordinators.size(), 3);
    // The page reports reach the window.
    EXPECT_GE(recordingWindow.touchBarUpdates, 1);
    grabWindow("browser-in-front.png");

    // Another start (the content back in a window) builds nothing again.
    coordinator->start();
    // Checked right after the second start() with no pumping; the tab count and the child count
    // are both those of the first start.
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(coordinator->childCoordinators.size(), 3);
}

// Building the player is put off until the first page is there, so a window that opens on a site
// begins with two tabs, the blank page and the browser. The player then joins as the last tab
// without coming to the front.
TEST_F(ContentCoordinatorFixture, thePlayerIsBuiltOnceTheFirstPageHasLoaded)
{
    coordinator->start();
    mainWindow()->show();
    // Read before the queue has run, so this holds even if the page would load very quickly.
    EXPECT_FALSE(coordinator->playerViewController());
    EXPECT_EQ(tabs()->count(), 2);
    ASSERT_TRUE(showsPage(*coordinator, "/home"));
    // The limit is a second here: the player has to follow soon after the page, not at some later
    // time.
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->playerViewController(); }, 1000));
    EXPECT_EQ(tabs()->indexOf(coordinator->playerViewController()), 2);
    // The arrival of the player must not take the front from the page being read.
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
}

// The exception to the late player: when a file is already requested at start, the player is the
// first screen and cannot wait for a page that will not be shown.
TEST_F(ContentCoordinatorFixture, aWindowOpenedWithAFileHasItsPlayerAtOnce)
{
    // Requested before start(), so the coordinator finds the request waiting for it and has to
    // serve it while it builds the tabs.
    navigation->requestNavigation(fileNavigation());
    coordinator->start();
    // No pumping between start() and this line: the player must have been built inside start()
    // itself.
    ASSERT_TRUE(coordinator->playerViewController());
    EXPECT_EQ(tabs()->currentWidget(), coordinator->playerViewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::videoPlayer);
    // No page was shown before it: Back has nowhere to go.
    EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back));
    // A command that canHandleNavigation refuses may still be sent, and then must change nothing.
    // The player stays in front.
    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(tabs()->currentWidget(), coordinator->playerViewController());
}

// Walks site, file and local page through one window. The toolbar object is compared by address
// throughout: its mode and items change with the tab, while the object stays the same.
TEST_F(ContentCoordinatorFixture, navigationRequestsBringTheirScreenForwardAndTheToolbarFollowsOnlyAChangedTab)
{
    startAndShow();
    QToolBar* browserToolbar = installedToolbar();
    ASSERT_TRUE(browserToolbar);

    // A site while the browser is in front: the page changes, the toolbar does not.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/next"))));
    ASSERT_TRUE(showsPage(*coordinator, "/next"));
    EXPECT_EQ(installedToolbar(), browserToolbar);
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));

    // A local file brings the player forward.
    navigation->requestNavigation(fileNavigation());
    // The checks after this do not wait, so the front widget and the toolbar must already have
    // changed by the time the active tab reads videoPlayer.
    ASSERT_TRUE(runMainQueueUntil([&] { return site->activeTab() == SiteServiceTab::videoPlayer; }));
    EXPECT_EQ(tabs()->currentWidget(), coordinator->playerViewController());
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::videoPlayer(true));
    EXPECT_EQ(installedToolbar(), browserToolbar) << "the window keeps its one toolbar";
    EXPECT_NE(recordingWindow.toolbar->item("backButton"), nullptr) << "back to the page";
    EXPECT_EQ(recordingWindow.toolbar->item("forwardButton"), nullptr);
    EXPECT_EQ(recordingWindow.toolbar->item("reloadButton"), nullptr);
    EXPECT_EQ(coordinator->tabs().toolbarMode(), ToolbarMode::videoPlayer(true));
    grabWindow("player-in-front.png");

    // A local page is shown by the browser.
    navigation->requestNavigation(Navigation::local(*platform::Url::fromString(server.url("/local"))));
    // Unlike a local file, an address requested as local belongs to the browser, so this request
    // also brings the window back from the player.
    ASSERT_TRUE(runMainQueueUntil([&] { return site->activeTab() == SiteServiceTab::browser; }));
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));
}

// Whether another application takes an address is one question, whichever road the address
// takes to a page: the shown page's own for a typed one, asked before the page is made for any
// other.
TEST_F(ContentCoordinatorFixture, anAddressReachesItsPageWithOneQuestionToTheWorkspace)
{
    startAndShow();
    // The first page is asked about exactly once as well, so the rows below start from a workspace
    // that has been used.
    EXPECT_EQ(workspace->asked.count(server.url("/home")), 1) << "the first page";
    struct Row {
        const char* name;
        QString path;
        bool typed;
        // The user is asked in a sheet and opens it here (the engine cannot wait for that).
        bool askedInASheet;
    };
    // Each row has a path of its own. The server, the questions and the prepared answers are
    // looked up by address, so a repeated path could let one row pass on what another left behind.
    const Row rows[] = {
        {"typed", "/typed", true, false},
        {"typed, asked in a sheet", "/typed-sheet", true, true},
        {"a channel", "/channel", false, false},
        {"a channel, asked in a sheet", "/channel-sheet", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A guarded pointer, because a channel replaces the shown view and the old one may be
        // deleted. It then reads null, which still differs from the current view and is never a
        // stale address.
        const QPointer<TransparentWKWebView> before = coordinator->currentWebView();
        // Emptied for each row so that the list compared below holds this row's questions only.
        workspace->asked.clear();
        if (row.askedInASheet)
            workspace->answers[row.path] = std::nullopt;
        const platform::Url url = *platform::Url::fromString(server.url(row.path));
        if (row.typed)
            navigation->requestNavigationKeepingHistory(url, false);
        else
            navigation->requestNavigation(Navigation::site(url));
        if (row.askedInASheet) {
            // The answer can be given only once the question is pending, so the test waits for it
            // before settling.
            ASSERT_TRUE(runMainQueueUntil([&] { return !workspace->pending.empty(); }, webTimeoutMs));
            // fail means that no other application took the address, and the page then has to load
            // here.
            workspace->settle(OpenAppResult::fail);
        }
        ASSERT_TRUE(showsPage(*coordinator, row.path));
        // Time for a second question to show up. Without the pause, a question asked just after
        // the page appeared would go unnoticed.
        runMainQueueFor(300);
        EXPECT_EQ(workspace->asked, QStringList{url.absoluteString()});
        // A typed address goes on in the page that was shown, so that Back returns to it.
        EXPECT_EQ(coordinator->currentWebView() == before.data(), row.typed);
        // Follows from the view: a typed address adds to the history of the page that was shown,
        // whereas a channel's new page begins with an empty history and has nothing to go back to.
        EXPECT_EQ(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back), row.typed);
    }
}

// The counterpart of the test before it: here the address ends up nowhere in the window. Taken by
// another application, cancelled outright or declined in a sheet, it must leave the same view, the
// same address, no history entry and no request at the server.
TEST_F(ContentCoordinatorFixture, aTypedAddressThatAnotherApplicationTakesOrTheUserDeclinesLeavesThePageAsItWas)
{
    startAndShow();
    TransparentWKWebView* shown = coordinator->currentWebView();
    ASSERT_TRUE(shown);
    struct Row {
        const char* name;
        QString path;
        std::optional<OpenAppResult> answer; // none: asked in a sheet, which the user declines
    };
    const Row rows[] = {
        {"taken", "/taken", OpenAppResult::success},
        {"cancelled", "/cancelled", OpenAppResult::cancel},
        {"declined in a sheet", "/declined", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty answer makes the workspace hold the question open, as a sheet would, until
        // settle() is called.
        workspace->answers[row.path] = row.answer;
        workspace->asked.clear();
        navigation->requestNavigationKeepingHistory(*platform::Url::fromString(server.url(row.path)), false);
        // The question is asked from the queue, so settling or checking before it arrives would
        // test nothing.
        ASSERT_TRUE(runMainQueueUntil([&] { return !workspace->asked.isEmpty(); }, webTimeoutMs));
        if (!row.answer)
            workspace->settle(OpenAppResult::cancel);
        // Half a second in which a load that should not happen could start and be seen.
        runMainQueueFor(500);
        EXPECT_EQ(workspace->asked, QStringList{server.url(row.path)});
        EXPECT_EQ(coordinator->currentWebView(), shown);
        EXPECT_EQ(shown->url().path(), "/home");
        // The view's address alone would miss a load that was begun and then dropped; the server's
        // count does not.
        EXPECT_EQ(requestsFor(row.path.toUtf8()), 0);
        EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back));
        EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    }
}

// The title follows the tab in front. A page keeps running behind the player and may change its
// own title there, and that change must stay with the page until the browser is in front again.
TEST_F(ContentCoordinatorFixture, theWindowIsTitledByTheTabInFrontNotByThePageBehindThePlayer)
{
    startAndShow();
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/next"))));
    ASSERT_TRUE(showsPage(*coordinator, "/next"));
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/next"; }));

    navigation->requestNavigation(fileNavigation());
    ASSERT_TRUE(runMainQueueUntil([&] { return site->activeTab() == SiteServiceTab::videoPlayer; }));
    // Read without waiting: the title has to change together with the tab.
    EXPECT_EQ(mainWindow()->windowTitle().toStdString(), "film.mp4");

    // The page behind the player retitles itself: the window still names the file.
    TransparentWKWebView* page = coordinator->currentWebView();
    ASSERT_TRUE(page);
    page->page()->runJavaScript(QStringLiteral("document.title = 'behind'"));
    // First wait until the hidden page really has its new title; otherwise the check on the window
    // could pass simply because nothing had happened yet.
    ASSERT_TRUE(runMainQueueUntil([&] { return page->title() == "behind"; }, webTimeoutMs));
    // A little longer for the change to travel on to the window, if it wrongly did.
    runMainQueueFor(100);
    EXPECT_EQ(mainWindow()->windowTitle().toStdString(), "film.mp4");

    // Back in front, the page's own title again.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/after"))));
    ASSERT_TRUE(showsPage(*coordinator, "/after"));
    EXPECT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/after"; }));
}

// Goes to the player and back twice, once with a file that never plays and once with one that
// does. Only a playing file becomes the site's selection, the thing a window reopens. Back has to
// restore the page's selection in both cases and may pause the file but not unload it.
TEST_F(ContentCoordinatorFixture, backFromThePlayerReturnsToThePageBeforeItWhetherTheFilePlayedOrNot)
{
    auto media = std::make_shared<test::RecordingMediaService>();
    // Defined before the window starts, so that the player, which is built after the first page,
    // can find it. The lambda holds its own reference to the recording service.
    mainContainer().transientScope()->define<MediaService>([media](di::Resolver&) { return media; });
    // The main container is shared beyond this test, so a later test would otherwise resolve this
    // recording service. A destructor does the replacing because a failed ASSERT returns from the
    // test early.
    struct Undefine {
        ~Undefine() { mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; }); }
    } undefine;
    startAndShow();
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/next"))));
    ASSERT_TRUE(showsPage(*coordinator, "/next"));
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/next"; }));
    // Kept from before the first trip to the player, as the value that both rounds must come back
    // to.
    const std::optional<Navigation> pageSelection = site->selectedNavigation();
    ASSERT_TRUE(pageSelection);
    // Looks the field up anew each time, as the items change with the toolbar's mode. A missing
    // field gives a readable text that fails the comparison instead of a null access.
    const auto addressField = [&] {
        const auto* field = qobject_cast<QAbstractButton*>(recordingWindow.toolbar->item("addressField"));
        return field ? field->text().toStdString() : std::string("(no field)");
    };

    for (const bool plays : {false, true}) {
        SCOPED_TRACE(plays ? "a file that plays" : "a file that does not play");
        navigation->requestNavigation(fileNavigation());
        // Waits for both conditions, as the player tab can be in front before its media player
        // exists.
        ASSERT_TRUE(runMainQueueUntil(
            [&] { return coordinator->tabs().isPlayerInFront() && coordinator->playerViewController()->mediaPlayer(); }));
        VLCPlayerViewController* player = coordinator->playerViewController();
        // The load is recorded later, off the queue. The calls are cleared before each Back, so
        // the second round waits for its own load and not for the first one's.
        ASSERT_TRUE(runMainQueueUntil([&] { return media->calls.contains("loadMedia film.mp4"); }));
        if (plays) {
            media->player->playing = true;
            // The time change is delivered by hand and carries no data itself, so playing must
            // already be true when it arrives: the player learns from that state that the file
            // plays.
            player->playerTimeDidChange(platform::Notification{});
            ASSERT_TRUE(runMainQueueUntil([&] { return site->selectedNavigation() && site->selectedNavigation()->asLocalFile(); }));
        } else {
            // Nothing plays: the page stays what the window reopens.
            media->player->playing = false;
            EXPECT_EQ(site->selectedNavigation()->displayName(), pageSelection->displayName());
        }
        EXPECT_EQ(addressField(), "film.mp4");
        EXPECT_EQ(mainWindow()->windowTitle().toStdString(), "film.mp4");
        EXPECT_TRUE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back));
        // The page does have a history of its own, but Forward and Reload act on a page in front,
        // and now there is none.
        EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::forward))
            << "the page behind is not shown";
        EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::reload));
        if (!plays)
            grabWindow("player-with-a-file-that-does-not-play.png");

        // From here the list holds only what Back causes: one pause for a playing file and nothing
        // for an idle one.
        media->calls.clear();
        coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
        EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
        EXPECT_EQ(site->activeTab(), SiteServiceTab::browser);
        EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));
        EXPECT_EQ(media->calls, plays ? QStringList{"pause"} : QStringList{}) << "the file stays loaded, paused";
        ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/next"; }));
        ASSERT_TRUE(site->selectedNavigation());
        // The window's view model names the address field after that selection.
        EXPECT_EQ(site->selectedNavigation()->displayName(), pageSelection->displayName()) << "the window reopens the page";
        // The count runs over the whole test, so still 1 in the second round means that neither
        // return loaded the page again.
        EXPECT_EQ(requestsFor("/next"), 1) << "the page came back without loading again";
    }
}

// The commands object stays the same for the life of the window content and is rebound as the
// front changes: to each new page, to none while the player is in front, and to the page again
// afterwards. A binding left over would send Reload or Back to a page nobody sees.
TEST_F(ContentCoordinatorFixture, thePageCommandsAreBoundToThePageInFrontWheneverItChanges)
{
    startAndShow();
    PageCommands& commands = coordinator->pageCommands();
    // Asks the browser anew at every call, because a navigation to a site replaces the page
    // object.
    const auto browserPage = [&] { return coordinator->browserCoordinator()->browserViewController()->currentPage(); };
    ASSERT_TRUE(browserPage());
    EXPECT_EQ(commands.page(), browserPage());

    // A channel gets a page of its own: bound as it takes the old one's place, before it reports.
    const WebPage* replaced = browserPage();
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/next"))));
    // Waits for the exchange of pages and not for the load. The old address is only compared and
    // never followed, since that page may be gone by now.
    ASSERT_TRUE(runMainQueueUntil([&] { return browserPage() != replaced; }));
    // No wait: between the exchange and the binding there must be no moment in which commands
    // reach the old page.
    EXPECT_EQ(commands.page(), browserPage());
    ASSERT_TRUE(showsPage(*coordinator, "/next"));

    // The player in front: no page, and Back is the way out of the player.
    navigation->requestNavigation(fileNavigation());
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->tabs().isPlayerInFront(); }));
    EXPECT_FALSE(commands.page());
    EXPECT_TRUE(commands.canHandleNavigation(WebNavigationAction::back));
    EXPECT_FALSE(commands.canHandleNavigation(WebNavigationAction::reload));
    commands.handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    // Bound again as part of going back, without the page having to load or report anything.
    EXPECT_EQ(commands.page(), browserPage());
}

// Back from the player leads to whatever was in front before it. Here that is the home page, so
// the browser must not come up in its place.
TEST_F(ContentCoordinatorFixture, backFromThePlayerReturnsToTheHomePageThatWasInFront)
{
    // Has to be set before start(), which then opens the home page instead of the default site.
    factory->setStartsWithoutNavigation(true);
    coordinator->start();
    mainWindow()->show();
    // The home page comes with start() and the player some time later; the file request below
    // needs both.
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->homePageCoordinator() && coordinator->playerViewController(); }));
    const auto home = coordinator->homePageCoordinator();
    navigation->requestNavigation(fileNavigation());
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->tabs().isPlayerInFront(); }));
    ASSERT_TRUE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back));
    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(tabs()->currentWidget(), home->viewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::homePage);
    EXPECT_NE(mainWindow()->windowTitle().toStdString(), "film.mp4");
}

// The control bar is a window of its own that never gets the keyboard, yet its buttons have to be
// reachable with Tab from the main window. The test tabs round, notes each button of the bar the
// first time the focus ring lands on it, and compares the order with that of the buttons that can
// be used.
TEST_F(ContentCoordinatorFixture, theControlBarsButtonsAreReachedByTabFromTheWindowItServesWhileTheBarIsThere)
{
    test::ScopedFocusRing ring;
    startAndShow();
    ASSERT_TRUE(test::showActive(mainWindow()));
    // The blank page in front: the bar's stops without the page's own.
    tabs()->setCurrentIndex(0);
    // As its tool window shows it: a window of its own that never takes the keyboard.
    QPointer<QWidget> made = coordinator->viewResponder().makeToolContentViewController();
    auto* bar = qobject_cast<MiniBrowserControlsViewController*>(made.data());
    ASSERT_TRUE(bar);
    // Both are set before show(): Qt heeds the first only while showing, and changing a window
    // flag on a visible widget hides it again.
    bar->setAttribute(Qt::WA_ShowWithoutActivating);
    bar->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    // The offscreen platform hands a shown window the keyboard whatever it asks: back to the
    // main window, as on a desktop.
    ASSERT_TRUE(test::showActive(mainWindow()));
    // The bar's buttons as they read.
    const QList<QWidget*> buttons{static_cast<QWidget*>(bar->panicButton()), bar->playPauseButton(),
                                  bar->skipBackButton(),        bar->playbackRateButton(),
                                  bar->skipForwardButton(),     bar->volumeButton(),
                                  bar->contentSettingsButton(), bar->browserModeButton(),
                                  bar->pipButton(),             bar->browserBackButton(),
                                  bar->browserForwardButton(),  bar->browserReloadButton(),
                                  bar->moreActionsButton()};
    QStringList shown;
    // Hidden and disabled buttons are no Tab stops, so the expected order leaves them out and
    // keeps the sequence of the rest.
    for (QWidget* control : buttons) {
        if (control->isVisibleTo(bar->rootStackView()) && control->isEnabled())
            shown << control->objectName();
    }
    // Two empty lists would compare equal, and the test would pass without a single button
    // reached.
    ASSERT_FALSE(shown.isEmpty());

    // Tab goes round the window's stops, the bar's among them, in the bar's order.
    QStringList visited;
    // Three times the 13 buttons, 39 presses, leaves room for the main window's own stops in
    // between. Going round more than once does no harm because a name is noted on its first visit
    // only.
    for (int tab = 0; tab < 3 * int(buttons.size()); ++tab) {
        test::pressKey(Qt::Key_Tab);
        const QWidget* at = platform::FocusRing::ringedWidget();
        // The ring may be nowhere or on one of the main window's widgets; only stops inside the
        // bar count.
        if (at && bar->isAncestorOf(at) && !visited.contains(at->objectName()))
            visited << at->objectName();
    }
    EXPECT_EQ(visited, shown);
    EXPECT_EQ(QApplication::activeWindow(), mainWindow()) << "the keyboard stays in the window";
    bar->grab().save(QDir(testArtifactsFolder("window-content")).filePath("control-bar-by-keyboard.png"));

    // Space on its picture-in-picture button presses it.
    ASSERT_TRUE(test::tabUntil([&] { return platform::FocusRing::ringedWidget() == bar->pipButton(); }));
    test::pressKey(Qt::Key_Space);
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));

    // The bar goes with the keyboard at it: the keyboard is nowhere in it any more.
    delete bar;
    // Runs whatever the deletion left on the queue before the keyboard's whereabouts are read.
    runMainQueue();
    EXPECT_EQ(platform::FocusRing::ringedWidget(), nullptr);
    const QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(!focused || focused->objectName() != "keyboardStandIn") << focused->objectName().toStdString();
}

// A file that was stored as the selection is treated differently from one requested before
// start(): the request brings up the player at once, while the stored one leaves the browser in
// front.
TEST_F(ContentCoordinatorFixture, aStoredLocalFileOpensInTheBrowserAtStart)
{
    // Stored with the home page as its tab, so a browser in front after start() shows that this
    // tab was not simply restored.
    site->setSelectedNavigation(fileNavigation(), std::nullopt, SiteServiceTab::homePage);
    // Lets the stored selection settle before start() reads it.
    runMainQueue();

    coordinator->start();
    mainWindow()->show();
    EXPECT_EQ(site->activeTab(), SiteServiceTab::browser);
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    EXPECT_EQ(coordinator->tabs().toolbarMode(), ToolbarMode::browser(true));
}

// The same steps as in the rate table, sent as commands this time. The starting factor is what the
// viewer last reported, playing or paused, and without a usable factor nothing is sent, not even a
// default.
TEST_F(ContentCoordinatorFixture, rateStepsGoToTheCurrentViewerOnlyFromAKnownFactor)
{
    startAndShow();
    ScriptedViewer viewer;
    // Registered after the window's own viewers are up, and from then on the one the rate steps go
    // to.
    contentViewer->registerContentViewer(viewer);

    struct Row {
        ContentViewerVideoState state;
        bool faster;
        std::optional<float> sent;
    };
    const Row rows[] = {
        {ContentViewerVideoState::playing(1.0f), true, 1.2f},
        {ContentViewerVideoState::paused(1.0f), false, 0.8f},
        {ContentViewerVideoState::playing(3.0f), true, std::nullopt},
        {ContentViewerVideoState::playing(0.5f), false, std::nullopt},
        {ContentViewerVideoState::playing(1.1f), true, std::nullopt},
        {ContentViewerVideoState::playing(), true, std::nullopt}, // no rate reported
        {ContentViewerVideoState::noVideo(), true, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.faster);
        // Cleared before the report, so that the comparison covers all this row causes and an
        // empty list means no command at all.
        viewer.commands.clear();
        viewer.report(row.state);
        if (row.faster)
            coordinator->pageCommands().stepPlaybackRate(true);
        else
            coordinator->pageCommands().stepPlaybackRate(false);
        if (row.sent)
            EXPECT_EQ(viewer.commands, QList<ContentViewerCommand>{ContentViewerCommand::playbackRate(*row.sent)});
        else
            EXPECT_TRUE(viewer.commands.isEmpty());
    }
}

// The pointer events enter through the same responder whichever tab is in front, so it is the
// coordinator that has to hold them back from a hidden player. The test hides the controls first
// to have a known state, then repeats the events with the player in front.
TEST_F(ContentCoordinatorFixture, thePointerShowsAndHidesThePlayersControlsOnlyWhileThePlayerIsInFront)
{
    startAndShow();
    VLCPlayerViewController* player = coordinator->playerViewController();
    ASSERT_TRUE(player);
    player->setMediaControlsHudHidden(true);
    ASSERT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->isHidden(); }));

    // The browser is in front: nothing.
    coordinator->viewResponder().contentMouseEntered();
    coordinator->viewResponder().contentMouseMoved();
    runMainQueueFor(100);
    EXPECT_TRUE(player->mediaControlsHud()->isHidden());
    // The timer is looked at as well as the controls: a running one would mean the hidden player
    // had reacted to the pointer.
    EXPECT_FALSE(player->mediaHudAutoHideTimer().isActive());

    navigation->requestNavigation(fileNavigation());
    ASSERT_TRUE(runMainQueueUntil([&] { return tabs()->currentWidget() == player; }));
    coordinator->viewResponder().contentMouseEntered();
    // Runs as soon as the pointer enters, while the controls are still fading in.
    EXPECT_TRUE(player->mediaHudAutoHideTimer().isActive());
    EXPECT_EQ(player->mediaHudAutoHideTimer().interval(), 4000);
    // Being visible is not enough, as the controls count as visible from the start of the fade;
    // full alpha marks its end.
    ASSERT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->isVisible() && platform::viewAlpha(player->mediaControlsHud()) == 1.0; }));

    coordinator->viewResponder().contentMouseExited();
    ASSERT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->isHidden(); }));

    coordinator->viewResponder().contentMouseMoved();
    EXPECT_TRUE(player->mediaHudAutoHideTimer().isActive());
    EXPECT_TRUE(runMainQueueUntil([&] { return player->mediaControlsHud()->isVisible(); }));
}

// Measures the overlay's life in real time: four seconds of rest, counted from the last movement,
// then a fade of half a second. The test takes around ten seconds because the waits are not
// simulated.
TEST_F(ContentCoordinatorFixture, thePlayersOverlayShowsAfterALoadAndFadesFourSecondsAfterThePointerLastMoved)
{
    auto media = std::make_shared<test::RecordingMediaService>();
    mainContainer().transientScope()->define<MediaService>([media](di::Resolver&) { return media; });
    struct Undefine {
        ~Undefine() { mainContainer().transientScope()->define<MediaService>([](di::Resolver&) { return nullptr; }); }
    } undefine;
    startAndShow();
    navigation->requestNavigation(fileNavigation());
    VLCPlayerViewController* player = coordinator->playerViewController();
    ASSERT_TRUE(player);
    ASSERT_TRUE(runMainQueueUntil([&] { return tabs()->currentWidget() == player; }));
    ASSERT_TRUE(player->mediaPlayer());
    QWidget* hud = player->mediaControlsHud();
    // The file is loaded once its access has started, off the main thread.
    EXPECT_TRUE(runMainQueueUntil([&] { return hud->isVisible() && player->mediaHudAutoHideTimer().isActive(); }));

    // Movements keep it up: each one starts the four seconds again.
    QElapsedTimer clock;
    clock.start();
    // Five movements a second apart make five seconds, one more than the timer allows. If a
    // movement did not start the time again, the overlay would be fading by the end of this loop.
    for (int moves = 0; moves < 5; ++moves) {
        runMainQueueFor(1000);
        coordinator->viewResponder().contentMouseMoved();
    }
    EXPECT_TRUE(hud->isVisible());
    // Full alpha shows that no fade has begun, which visibility alone would not tell.
    EXPECT_EQ(platform::viewAlpha(hud), 1.0);

    // Then the pointer rests: four seconds, and half a second of fading.
    clock.restart();
    ASSERT_TRUE(runMainQueueUntil([&] { return platform::isAnimatingViewAlpha(hud); }, 6000));
    // 100 ms under the full four seconds, because the last movement came just before the clock was
    // restarted and a timer may fire slightly early.
    EXPECT_GE(clock.elapsed(), 3900);
    // The overlay stays visible while its alpha falls and is hidden only once the fade is over.
    EXPECT_TRUE(hud->isVisible());
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isHidden(); }, 2000));
    // 4000 for the rest and 500 for the fade, less the same 100 ms.
    EXPECT_GE(clock.elapsed(), 4400);

    coordinator->viewResponder().contentMouseMoved();
    ASSERT_TRUE(runMainQueueUntil([&] { return hud->isVisible() && platform::viewAlpha(hud) == 1.0; }, 2000));
}

// The two menu entries share one state. With picture-in-picture on in either mode, both switch it
// off, so asking for the browser while the theater mode is on does not change modes; a further
// request is needed for that.
TEST_F(ContentCoordinatorFixture, pictureInPictureTogglesSwitchOffFromEitherModeAndPostOnce)
{
    coordinator->start();
    int posts = 0;
    // Watches the test's own service object and counts its notifications from before the first
    // toggle.
    const platform::NotificationToken token = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::pipServiceChange(), pip.get(), [&](const platform::Notification&) { ++posts; });

    coordinator->menus().openMiniVideoPlayer();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::theater));
    coordinator->menus().openMiniBrowser();
    EXPECT_EQ(pip->pipState(), PIPState::off());
    coordinator->menus().openMiniBrowser();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    // One post for each of the three toggles: on, off, on.
    EXPECT_EQ(posts, 3);
}

// Opens two menus at the same button and reads them while they are up. The calls have to return
// with the menu still open, since the popup is looked for right after them.
TEST_F(ContentCoordinatorFixture, theMenusPopUpAtTheirAnchorWithTheEntriesThePreferencesAllow)
{
    coordinator->start();
    mainWindow()->show();
    auto* anchor = new QToolButton(mainWindow());
    anchor->setGeometry(200, 100, 24, 24);
    anchor->show();

    coordinator->menus().showMoreActionsMenu(anchor, false);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    // The provider records each entry it is asked for, which lets the order be checked by
    // identifier and not by text.
    EXPECT_EQ(menuItems->asked.size(), 16);
    EXPECT_EQ(menuItems->asked.front(), LumivastMenuItemIdentifier::copyURL);
    EXPECT_EQ(menuItems->asked.back(), LumivastMenuItemIdentifier::help);
    EXPECT_EQ(menu->actions().size(), 16);
    // Closed before the next one opens, so that the active popup found later can only be the
    // second menu.
    menu->close();

    BoolPreference(preferences, preference::showMiniVideoPlayer).setValue(false);
    // The changed preference travels over the queue; the menu is built after it has arrived and so
    // leaves out the video entry.
    runMainQueue();
    coordinator->menus().showPIPOptionsMenu(anchor);
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Pip Options...");
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), "Browser Mode");
    EXPECT_FALSE(menu->actions().front()->icon().isNull());
    // Triggered directly, which runs the entry's action without a click having to hit it.
    menu->actions().front()->trigger();
    EXPECT_EQ(pip->pipState(), PIPState::on(PIPMode::browser));
    menu->close();
}

// The child coordinator stands for the open panel: while it is there, another request is answered
// with it, even with a different parent and display. Closing the panel drops it, and the next
// request is then served as asked.
TEST_F(ContentCoordinatorFixture, aSecondContentSettingsRequestReusesThePanelUntilItCloses)
{
    coordinator->start();
    mainWindow()->show();
    auto* anchor = new QToolButton(mainWindow());
    anchor->show();

    coordinator->accessories().showContentSettings(coordinator->contentViewController(), anchor, false);
    const auto first = coordinator->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->viewController());
    EXPECT_TRUE(first->viewController()->isVisible());
    // Asks for a floating panel on another parent while the popover is open. The existing one wins
    // and keeps the form it was made in.
    coordinator->accessories().showContentSettings(mainWindow(), anchor, true);
    EXPECT_EQ(coordinator->childCoordinator<ContentSettingsViewControllerCoordinator>(), first);
    EXPECT_TRUE(first->displayContext().asPopOver()); // made as it was asked first

    first->viewController()->close();
    // Dropped while the panel closes, with no pumping, so that a request made right afterwards
    // cannot find the closed one.
    EXPECT_FALSE(coordinator->childCoordinator<ContentSettingsViewControllerCoordinator>());
    coordinator->accessories().showContentSettings(mainWindow(), anchor, true);
    const auto second = coordinator->childCoordinator<ContentSettingsViewControllerCoordinator>();
    ASSERT_TRUE(second);
    // The test still holds the first coordinator, so its address cannot have been reused and a
    // difference really means a new object.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->displayContext().asFloating());
}

// Covers the overlay's three ties: its place over the content, the viewer it controls, which
// changes with the tab in front, and the pointer, which matters to it only in picture-in-picture.
TEST_F(ContentCoordinatorFixture, theOverlayControlsLieOverTheContentAndFollowTheTabInFrontAndThePointer)
{
    startAndShow();
    const auto controls = coordinator->childCoordinator<PipControlsViewControllerCoordinator>();
    ASSERT_TRUE(controls);
    EXPECT_EQ(controls->rootViewController(), coordinator->contentViewController());
    EXPECT_EQ(controls->delegate(), static_cast<PipControlsViewControllerCoordinatorDelegate*>(&coordinator->accessories()));
    PipControlsViewController* panel = controls->pipControlsViewController();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->parentWidget(), coordinator->contentViewController());
    EXPECT_EQ(panel->pipService(), pip);

    // The panel does not get a viewer itself but a relay around it, so the viewer has to be
    // unwrapped before it can be compared. Null means that there is no relay or that it is empty.
    const auto boundViewer = [&]() -> ContentViewer* {
        const auto* relay = dynamic_cast<const ContentViewerRelay*>(panel->contentViewer());
        return relay ? relay->viewer() : nullptr;
    };
    EXPECT_EQ(boundViewer(), static_cast<ContentViewer*>(coordinator->browserCoordinator().get()));
    const ContentViewer* browserRelay = panel->contentViewer();

    // The player's tab: the overlay takes the player; the relay it had no longer reports.
    navigation->requestNavigation(fileNavigation());
    ASSERT_TRUE(runMainQueueUntil([&] { return tabs()->currentWidget() == coordinator->playerViewController(); }));
    EXPECT_EQ(boundViewer(), static_cast<ContentViewer*>(coordinator->playerViewController()));
    // A new relay is made for the player; the old one is not pointed at another viewer.
    EXPECT_NE(panel->contentViewer(), browserRelay);

    // The pointer: nothing outside picture-in-picture, the panel inside it.
    coordinator->viewResponder().contentMouseEntered();
    // A little longer than a fade, so a panel that wrongly began to appear would have had time to
    // do so.
    runMainQueueFor(PipControlsViewController::fadeMs + 100);
    EXPECT_TRUE(panel->controlsHidden());
    pip->setPIPState(PIPState::on(PIPMode::browser));
    coordinator->viewResponder().contentMouseEntered();
    // The state changes with the event while the widget follows with its fade, so the first is
    // checked at once and the second is waited for.
    EXPECT_FALSE(panel->controlsHidden());
    EXPECT_TRUE(runMainQueueUntil([&] { return panel->isVisible(); }));
    coordinator->viewResponder().contentMouseExited();
    EXPECT_TRUE(panel->controlsHidden());
    EXPECT_TRUE(runMainQueueUntil([&] { return panel->isHidden(); }));
}

// Picture-in-picture is switched on before the controls are asked for, and the request must then
// end without a child coordinator.
TEST_F(ContentCoordinatorFixture, theMediaControlsAreNotShownInPictureInPicture)
{
    // Takes the request for an icon and never calls back, so no icon is fetched during the test.
    struct NoFavIcons : HistoryFavIconProvider {
        void favIcon(const platform::Url&, std::function<void(const QImage&)>) override {}
    };
    container->containerScope()->define<HistoryFavIconProvider>([](di::Resolver&) { return std::make_shared<NoFavIcons>(); });
    startAndShow();
    auto* anchor = new QToolButton(mainWindow());
    pip->setPIPState(PIPState::on(PIPMode::theater));
    coordinator->accessories().showChromeMediaControls(anchor);
    EXPECT_FALSE(coordinator->childCoordinator<ChromeMediaControllerCoordinator>());
}

// Follows a new empty tab from the home page to a channel. While the home page is up, the browser
// behind it must stay without an address, and the click has to load the channel, close the page
// and release its coordinator.
TEST_F(ContentCoordinatorFixture, aNewEmptyTabOpensOnTheHomePageAndAChannelClickedThereLoadsAndClosesIt)
{
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")})
        persistence->save({0, std::nullopt, QUuid::createUuid(), name, ChannelURL::custom(*platform::Url::fromString(server.url("/" + name)))});
    // Without this the window would open the default site, and the home page would not be the
    // first screen.
    factory->setStartsWithoutNavigation(true);
    coordinator->start();
    mainWindow()->show();

    const auto home = coordinator->homePageCoordinator();
    ASSERT_TRUE(home);
    // The home page is the first screen: the player comes a while after it.
    EXPECT_EQ(tabs()->count(), 3);
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->playerViewController(); }));
    // Blank page, browser, home page, and now the player. Its late arrival does not take the front
    // from the home page.
    ASSERT_EQ(tabs()->count(), 4);
    EXPECT_EQ(tabs()->currentWidget(), home->viewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::homePage);
    EXPECT_EQ(coordinator->tabs().toolbarMode(), ToolbarMode::homePage());
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::homePage());
    EXPECT_FALSE(installedToolbar());
    // Half a second in which a page loading behind the home page would give itself away by an
    // address or a request.
    runMainQueueFor(500);
    // Nothing loads behind the home page: the browser's first page has no address.
    EXPECT_TRUE(!coordinator->currentWebView() || coordinator->currentWebView()->url().isEmpty());
    EXPECT_EQ(requestsFor("/home"), 0);
    grabWindow("home-page-in-front.png");

    HomePageChannelSelectorViewController* strip = home->channelStripCoordinator()->channelSelectorViewController();
    ASSERT_TRUE(strip);
    // Tiles exist once the collection has been laid out, so this is done before one is asked for
    // by its index.
    strip->channelSelectorCollectionView()->layoutIfNeeded();
    // The second item of the first section, which leads to /second. Clicking the first would not
    // show whether the click or merely the order of the channels decides.
    QWidget* tile = strip->channelSelectorCollectionView()->itemAtIndexPath({0, 1});
    ASSERT_TRUE(tile);
    // The mouse events go to the main window, so the tile's centre is turned into that window's
    // coordinates.
    const QPoint at = tile->mapTo(mainWindow(), tile->rect().center());
    const QPointer<QWidget> page = home->viewController();
    // The pointer moves there before it presses, in the order a real click arrives.
    mouseInWindow(mainWindow(), QEvent::MouseMove, at);
    mouseInWindow(mainWindow(), QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouseInWindow(mainWindow(), QEvent::MouseButtonRelease, at, Qt::LeftButton);

    ASSERT_TRUE(showsPage(*coordinator, "/second"));
    EXPECT_FALSE(coordinator->homePageCoordinator());
    EXPECT_EQ(tabs()->count(), 3);
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::browser);
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));
    EXPECT_TRUE(installedToolbar());
    EXPECT_EQ(requestsFor("/home"), 0);
    // The test's own reference is the last one.
    EXPECT_EQ(home.use_count(), 1);
}

// A title leaves the home page open behind the browser, unlike a channel, which closes it. Back
// first uses up the page's own history and then goes to the home page: from title-2 to title-1,
// and from there home.
TEST_F(ContentCoordinatorFixture, aTitleOpenedFromTheHomePageLeavesItBehindTheBrowserWhereBackReturnsToIt)
{
    factory->setStartsWithoutNavigation(true);
    coordinator->start();
    mainWindow()->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->playerViewController(); }));
    const auto home = coordinator->homePageCoordinator();
    ASSERT_TRUE(home);
    // Nothing lies behind the home page at first, so there is no way back from it.
    EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back));

    // As the home page's strip opens a title: the request, then the page is told.
    const auto openTitle = [&](const QString& path) {
        navigation->requestNavigationKeepingHistory(*platform::Url::fromString(server.url(path)), true);
        home->discoverableMediasDidOpenMedia();
    };
    openTitle("/title-1");
    ASSERT_TRUE(showsPage(*coordinator, "/title-1"));
    EXPECT_EQ(coordinator->homePageCoordinator(), home);
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::browser(true));
    EXPECT_TRUE(coordinator->homePage().isBehindBrowser());
    EXPECT_TRUE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back))
        << "the page has no history, the home page is behind";
    EXPECT_FALSE(coordinator->pageCommands().canHandleNavigation(WebNavigationAction::forward));

    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(tabs()->currentWidget(), home->viewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::homePage);
    EXPECT_EQ(recordingWindow.toolbar->mode(), ToolbarMode::homePage());

    // A second title from the home page follows the first in the page's history.
    openTitle("/title-2");
    ASSERT_TRUE(showsPage(*coordinator, "/title-2"));
    ASSERT_TRUE(
        runMainQueueUntil([&] { return coordinator->pageCommands().canHandleNavigation(WebNavigationAction::back); }));
    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    ASSERT_TRUE(showsPage(*coordinator, "/title-1"));
    EXPECT_EQ(tabs()->currentWidget(), coordinator->browserCoordinator()->viewController());
    // title-1 was the page's first entry, so its history is used up and the second Back leaves the
    // browser for the home page.
    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(tabs()->currentWidget(), home->viewController());

    // A channel opened there closes the home page: nothing waits behind the browser any more.
    home->homePageChannelSelectorDidOpenChannel();
    // Closed in the course of the call, so from here on Back has only the page's own history.
    EXPECT_FALSE(coordinator->homePageCoordinator());
    EXPECT_FALSE(coordinator->homePage().isBehindBrowser());
}

// Once Back has gone to the home page, the title that was open still lives in the browser behind
// it. The window must take its name from the home page and ignore that page until another title is
// opened.
TEST_F(ContentCoordinatorFixture, theWindowIsTitledByTheHomePageBackWentToNotByTheTitleBehindIt)
{
    factory->setStartsWithoutNavigation(true);
    coordinator->start();
    mainWindow()->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return coordinator->playerViewController(); }));
    const auto home = coordinator->homePageCoordinator();
    ASSERT_TRUE(home);
    const auto openTitle = [&](const QString& path) {
        navigation->requestNavigationKeepingHistory(*platform::Url::fromString(server.url(path)), true);
        home->discoverableMediasDidOpenMedia();
    };
    openTitle("/watch-1");
    ASSERT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/watch-1"; }, webTimeoutMs));

    coordinator->pageCommands().handleNavigation(WebNavigationAction::back);
    ASSERT_EQ(tabs()->currentWidget(), home->viewController());
    // Read right after Back without pumping, both from the window and, below, from the tabs that
    // supply the title.
    EXPECT_EQ(mainWindow()->windowTitle().toStdString(), "New Tab");
    EXPECT_EQ(coordinator->tabs().windowTitle().toStdString(), "New Tab");
    // The title behind the home page retitles itself: the window still names the home page.
    TransparentWKWebView* behind = coordinator->currentWebView();
    ASSERT_TRUE(behind);
    behind->page()->runJavaScript(QStringLiteral("document.title = 'behind'"));
    ASSERT_TRUE(runMainQueueUntil([&] { return behind->title() == "behind"; }, webTimeoutMs));
    // Time for the hidden page's new title to reach the window, if it wrongly did.
    runMainQueueFor(100);
    EXPECT_EQ(mainWindow()->windowTitle().toStdString(), "New Tab");
    grabWindow("home-page-gone-back-to.png");

    // The next title names the window again.
    openTitle("/watch-2");
    EXPECT_TRUE(runMainQueueUntil([&] { return mainWindow()->windowTitle() == "/watch-2"; }, webTimeoutMs));
}

// Goes through the home page's life with everything asked for twice: showing, the add-channel
// sheet and closing. Each repeat has to find the first one's result and change nothing.
TEST_F(ContentCoordinatorFixture, theHomePageIsShownOnceAtATimeAndItsCloseRemovesTabAndCoordinator)
{
    startAndShow();
    coordinator->homePage().show();
    coordinator->homePage().show();
    std::shared_ptr<ModernHomePageViewControllerCoordinator> home = coordinator->homePageCoordinator();
    ASSERT_TRUE(home);
    // Counts among all the children, since looking one up by type would return a single
    // coordinator even if a second had been added.
    EXPECT_EQ(std::count_if(coordinator->childCoordinators.cbegin(), coordinator->childCoordinators.cend(),
                            [](const auto& child) { return dynamic_cast<ModernHomePageViewControllerCoordinator*>(child.get()); }),
              1);
    EXPECT_EQ(tabs()->count(), 4);
    EXPECT_EQ(tabs()->currentWidget(), home->viewController());
    EXPECT_EQ(site->activeTab(), SiteServiceTab::homePage);
    EXPECT_FALSE(installedToolbar());

    // The add tile's request opens one add-channel sheet over the home page, however often asked;
    // the finished sheet is dropped.
    coordinator->homePage().showAddChannelSheet();
    coordinator->homePage().showAddChannelSheet();
    std::shared_ptr<HomePageAddChannelCoordinator> sheet = coordinator->childCoordinator<HomePageAddChannelCoordinator>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(std::count_if(coordinator->childCoordinators.cbegin(), coordinator->childCoordinators.cend(),
                            [](const auto& child) { return dynamic_cast<HomePageAddChannelCoordinator*>(child.get()); }),
              1);
    ASSERT_TRUE(sheet->sheetViewController());
    EXPECT_TRUE(test::runMainQueueUntil([&] { return sheet->sheetViewController()->isVisible(); }));
    // Finishing removes the sheet from the children straight away, though the test's own reference
    // keeps the object alive for another moment.
    sheet->finish();
    EXPECT_FALSE(coordinator->childCoordinator<HomePageAddChannelCoordinator>());
    sheet.reset();
    EXPECT_EQ(tabs()->count(), 4);

    // The discovery strip's filter button asks the window for the discovery page.
    home->discoverableMediasDidRequestMediasFilter();
    EXPECT_EQ(recordingWindow.mediasFilterRequests, 1);
    EXPECT_EQ(tabs()->count(), 4);

    // A selector hosted by the page closes it, through its delegate.
    const QPointer<QWidget> page = home->viewController();
    home->closeChannelSelector();
    // The test lets go of its own reference; while it was held, the coordinator and its page could
    // not go away.
    home.reset();
    EXPECT_FALSE(coordinator->homePageCoordinator());
    EXPECT_EQ(tabs()->count(), 3);
    // Closed without a navigation, the home page leaves nothing to show, so the blank tab comes to
    // the front and not the browser.
    EXPECT_TRUE(qobject_cast<BlankPageViewController*>(tabs()->currentWidget()));
    // The page's widget is not deleted inside the close but later from the event loop, which is
    // why the guarded pointer is watched and not read at once.
    EXPECT_TRUE(deletedLater(page));

    // Closing again changes nothing; a navigation brings the browser forward.
    coordinator->homePage().closeHomePage();
    EXPECT_EQ(tabs()->count(), 3);
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/next"))));
    ASSERT_TRUE(showsPage(*coordinator, "/next"));
    EXPECT_EQ(site->activeTab(), SiteServiceTab::browser);
}
