/*
 * Runs the window's main view controller against pages from the test server and checks which page
 * opens first, how requests replace or reuse it, and when it stays. A test fills the services,
 * calls makeController and shows the window; later requests go through navigation, whose handler
 * passes them to the controller. The workspace stub keeps the URLs it is asked about in asked and
 * takes its replies from answers, so tests can see or stop an opening. The page member is shared
 * state that script helpers talk to: currentPage() must be called after each page change to
 * refresh it. Loading is asynchronous, so checks wait by running the main queue.
 */
#include "../web/WebPageFixture.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"
#include "LumivastStreamingAppKit/windows/MainViewControllerCoordinator.h"

#include <QFile>
#include <QWebEnginePage>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Every path answers with a page titled by the path.
CannedResponse titledPage(const RecordedRequest& request)
{
    // The path serves as title and body, which lets waitForPath tell a loaded document from an
    // address that has merely changed.
    const QByteArray path = request.path;
    return {200, {{"Content-Type", "text/html"}}, "<html><head><title>" + path + "</title></head><body>" + path + "</body></html>"};
}

// Only the address matters here. aLocalFileIsNotShownHere expects this path in its message text,
// so the two must change together.
Navigation fileNavigation()
{
    return Navigation::localFile(std::make_shared<SecuredLocalFileAccessor>(platform::Url::fileUrl("/films/film.mp4"), std::nullopt));
}

// The production-mode flag, switched by the test.
class ProductionFlag : public BaseFeatureFlagsService {
public:
    // The base gets no flags of its own, since the override below answers each query itself.
    ProductionFlag() : BaseFeatureFlagsService(QMap<QString, FeatureFlag>{}) {}
    // The switch is read at the time of the call, so a test can flip it after the object was
    // handed out. Other identifiers read as off even when it is on.
    bool isEnabled(const QString& identifier) override { return identifier == QLatin1String("inProductionMode") && on; }
    bool on = false;
};


// A window's main view controller with the window's services and the test server's pages.
class MainViewFixture : public WebPageFixture {
protected:
    std::shared_ptr<InMemoryPersistenceService> persistence = std::make_shared<InMemoryPersistenceService>();
    std::shared_ptr<ProductionFlag> flags = std::make_shared<ProductionFlag>();
    std::shared_ptr<BaseAppProperties> appProperties;
    // Becomes null when the controller is deleted, be it by a test or along with its parent
    // window.
    QPointer<MainViewController> controller;

    void SetUp() override
    {
        // The base fixture goes first, because the lines below use its server and container.
        WebPageFixture::SetUp();
        server.setHandler(&titledPage);
        // The two sites differ in their path, so the page that opens tells which property was
        // used.
        appProperties = std::make_shared<BaseAppProperties>(
            QVariantMap{{"defaultSite", server.url("/default")}, {"defaultSiteProd", server.url("/prod")}});
        // Hands out the fixture's own flags object, so setting flags->on in a test reaches whoever
        // resolves the service.
        container->containerScope()->define<FeatureFlagsService>([this](di::Resolver&) { return flags; });
    }

    // Reads the members at the time of the call. A test that swaps navigation or site must do so
    // before makeController, or the controller works with the old ones.
    MainViewController::Services mainServices()
    {
        return {appProperties, navigation, site, persistence, contentViewer, pip, contentSettings, workspace, chrome};
    }

    // A controller filling the window; the window is not shown yet. The window's requests are
    // handed to it, as the window's content does.
    MainViewController* makeController(std::optional<WebViewConfiguration> configuration = std::nullopt)
    {
        // The window is the parent and deletes the controller with itself. Tests that need a
        // second controller delete the first one before calling this again.
        controller = new MainViewController(mainServices(), configuration, container, window.get());
        // The handler holds its own copy of the QPointer. When the controller is gone the copy is
        // null and a late request is dropped instead of reaching a dead object.
        navigation->setNavigationHandler([handedTo = controller](const Navigation& requested) {
            if (handedTo)
                handedTo->handleNavigationChange(requested);
        });
        // A widget can have only one layout, so a second controller in the same window must reuse
        // the one already there.
        auto* layout = window->layout() ? window->layout() : new QGridLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller);
        return controller;
    }

    // The page shown now; the fixture's helpers (run, waitForText) talk to it.
    WKWebPageViewController* currentPage()
    {
        // Also stores the result in page, which later checks and scripts use. The cast gives null
        // when there is no page or it is of another type.
        page = dynamic_cast<WKWebPageViewController*>(controller->currentPage());
        return page;
    }

    // Waits until the current page has loaded the test server's path.
    bool waitForPath(const QString& path)
    {
        // Does not refresh page; call currentPage() afterwards before running scripts or reading
        // page.
        return runMainQueueUntil(
            [&] {
                // The view is fetched anew on each turn, as the page may be replaced during the
                // wait, and it is null while there is no page. Path and title must both match,
                // because the address can change before the document has arrived.
                TransparentWKWebView* view = controller->webView();
                return view && view->url().path() == path && view->title() == path;
            },
            webTimeoutMs);
    }

    // The current page counts the pause commands it gets.
    void countPauses()
    {
        // Points page at the shown page first, so that the script does not go to a replaced one.
        currentPage();
        run("window.lumivast = window.lumivast || {};"
            "window.lumivast.videoController = { pause() {"
            "  document.documentElement.dataset.pauses = String(Number(document.documentElement.dataset.pauses || 0) + 1);"
            "} }; true",
            QWebEngineScript::ApplicationWorld);
    }
    // Reads from whatever page points to. A document without the attribute counts as 0.
    int pauses() { return run("Number(document.documentElement.dataset.pauses || 0)").toInt(); }
};

} // namespace

// Calls channelStartURL directly, without a window or a loaded page.
TEST(MainViewControllerChannelMatch, aUrlOpensTheFirstChannelOfItsSite)
{
    QTemporaryDir bundleDir;
    // GOOD_KEY leads to a usable address and BAD_KEY to text that is no URL, so one channel of the
    // list below has nothing to match.
    QFile table(bundleDir.filePath("SiteURL.strings"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write("\"GOOD_KEY\" = \"https://www.films.com/home\";\n\"BAD_KEY\" = \"not a url\";\n");
    // Writes are buffered; closing puts the table on disk before the localization reads it.
    table.close();
    const SiteURLLocalization localization{QStringLiteral("US"), platform::Bundle(bundleDir.path())};

    const auto custom = [](const QString& name, const char* url) {
        return Channel{0, std::nullopt, QUuid::createUuid(), name, ChannelURL::custom(*platform::Url::fromString(url))};
    };
    const auto keyed = [](const QString& name, const char* key) {
        return Channel{0, std::nullopt, QUuid::createUuid(), name, ChannelURL::defaultURL(key)};
    };
    // The order matters. Broken stands before Films, so the search has to get past a channel
    // without an address, and Films stands before Films again, so taking the first of a site gives
    // a different result from taking the last.
    const QList<Channel> channels{
        custom("Series", "https://series.tv/"),
        keyed("Broken", "BAD_KEY"),
        keyed("Films", "GOOD_KEY"),
        custom("Films again", "https://films.com/second"),
    };
    // No expected address means that no channel belongs to the URL's site.
    struct Row {
        const char* url;
        std::optional<const char*> expected;
    };
    // In the first row the host series.tv equals that of the Series channel, so the episode path
    // is ignored. The host m.films.com is not films.com, since "www" is the only label shown to be
    // dropped.
    const Row rows[] = {
        {"https://series.tv/show/12/episode/3", "https://series.tv/"},
        // The "www" label does not count; the first channel of the site wins.
        {"https://films.com/watch/9", "https://www.films.com/home"},
        {"https://m.films.com/watch/9", std::nullopt},
        // Hosts are matched whatever their case.
        {"https://WWW.FILMS.COM/watch/9", "https://www.films.com/home"},
        {"https://Series.TV/show/12", "https://series.tv/"},
        {"https://films.de/watch/9", std::nullopt},
        {"https://other.org/", std::nullopt},
        {"about:blank", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url);
        const std::optional<StartURL> start =
            MainViewController::channelStartURL(*platform::Url::fromString(row.url), channels, localization);
        if (!row.expected) {
            EXPECT_FALSE(start);
            continue;
        }
        ASSERT_TRUE(start);
        // The result is the channel's own address, not the page that was asked about.
        EXPECT_EQ(*start, StartURL::site(*platform::Url::fromString(*row.expected)));
    }

    // Of two channels on one site: the one the page was opened at, else the page itself, else the first.
    struct Shared {
        // The page asked about, the address it was opened at if known, and the channel address
        // that must win.
        const char* url;
        std::optional<const char*> openedAt;
        const char* expected;
    };
    const Shared shared[] = {
        {"https://films.com/watch/9", "https://films.com/second", "https://films.com/second"},
        {"https://films.com/watch/9", "https://www.films.com/home", "https://www.films.com/home"},
        {"https://films.com/second", std::nullopt, "https://films.com/second"},
        // Opened at an address no channel has: as before.
        {"https://films.com/watch/9", "https://films.com/watch/1", "https://www.films.com/home"},
        // A channel of another site is no choice.
        {"https://films.com/watch/9", "https://series.tv/", "https://www.films.com/home"},
    };
    for (const Shared& row : shared) {
        SCOPED_TRACE(std::string(row.url) + " opened at " + row.openedAt.value_or("-"));
        const std::optional<platform::Url> openedAt =
            row.openedAt ? platform::Url::fromString(*row.openedAt) : std::nullopt;
        // In the first row both Films and Films again match films.com. The opening address /second
        // equals that of Films again, so it wins although Films comes first in the list.
        const std::optional<StartURL> start =
            MainViewController::channelStartURL(*platform::Url::fromString(row.url), channels, localization, openedAt);
        ASSERT_TRUE(start);
        EXPECT_EQ(*start, StartURL::site(*platform::Url::fromString(row.expected)));
    }
}

// Each row leaves out what ranked higher in an earlier one. The first has both a request and a
// selection and must follow the request; the second turns production mode on to show that a
// selection still goes before either default site.
TEST_F(MainViewFixture, theFirstPageFollowsTheRequestedThenTheSelectedNavigationThenTheDefaultSite)
{
    struct Row {
        const char* name;
        std::optional<QString> requested;
        std::optional<QString> selected;
        bool inProductionMode;
        QString expected;
    };
    const Row rows[] = {
        {"requested", "/requested", "/selected", false, "/requested"},
        {"selected", std::nullopt, "/selected", true, "/selected"},
        {"default site", std::nullopt, std::nullopt, false, "/default"},
        {"production site", std::nullopt, std::nullopt, true, "/prod"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // New services keep the request and selection of the previous row out of this one. They
        // are replaced before makeController, which passes on the members as they are then.
        navigation = std::make_shared<BaseNavigationService>(container);
        site = std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
        site->setActiveTab(SiteServiceTab::browser);
        flags->on = row.inProductionMode;
        // No controller or handler exists yet for this new service, so the controller has to find
        // the waiting request by itself.
        if (row.requested)
            navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url(*row.requested))));
        if (row.selected) {
            const platform::Url url = *platform::Url::fromString(server.url(*row.selected));
            site->setSelectedNavigation(Navigation::site(url), url, SiteServiceTab::browser);
        }
        workspace->asked.clear();

        makeController();
        window->show();
        EXPECT_TRUE(waitForPath(row.expected));
        // The workspace decided first, with the URL.
        EXPECT_EQ(workspace->asked.value(0), server.url(row.expected));
        EXPECT_EQ(controller->tabViewItemCount(), 1);
        EXPECT_EQ(controller->webView(), currentPage()->webView());
        window->hide();
        // The next row needs the window's layout for its own controller, so this one is removed
        // right away.
        delete controller;
    }
}

TEST_F(MainViewFixture, aDeepPageOfAStoredChannelsSiteOpensTheChannel)
{
    // The channel of another site comes first, so just opening the first stored channel would fail
    // the test.
    persistence->add({"Elsewhere", *platform::Url::fromString("http://elsewhere.test/"), std::nullopt});
    persistence->add({"Local", *platform::Url::fromString(server.url("/channel")), std::nullopt});
    const platform::Url deep = *platform::Url::fromString(server.url("/deep/path/page"));
    // Selected, not requested: a selection is exchanged for its site's channel, here
    // /deep/path/page for /channel.
    site->setSelectedNavigation(Navigation::site(deep), deep, SiteServiceTab::browser);

    makeController();
    window->show();
    EXPECT_TRUE(waitForPath("/channel"));
}

TEST_F(MainViewFixture, aRequestedPageOfAStoredChannelsSiteOpensAsRequested)
{
    // Two channels on one site: the second one, asked for before the window's first page.
    persistence->add({"First", *platform::Url::fromString(server.url("/first")), std::nullopt});
    persistence->add({"Second", *platform::Url::fromString(server.url("/second")), std::nullopt});
    // A plain pick of the site's first channel would open /first and fail here.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/second"))));

    makeController();
    window->show();
    EXPECT_TRUE(waitForPath("/second"));
    EXPECT_EQ(workspace->asked.value(0), server.url("/second"));
}

// Two channels on one site: the user picked the second, followed a link and quit; the next
// start opens the second again, not the first of the site.
TEST_F(MainViewFixture, aRestartOpensTheChannelThePageWasReachedThroughOfTwoOnOneSite)
{
    persistence->add({"First", *platform::Url::fromString(server.url("/first")), std::nullopt});
    persistence->add({"Second", *platform::Url::fromString(server.url("/second")), std::nullopt});
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/second"))));
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/second"));
    currentPage();
    // The page moves on by itself here, without the navigation service, as when a link is
    // followed.
    run("location.href = '/second-deep'; true");
    ASSERT_TRUE(waitForPath("/second-deep"));
    // Loading the page and recording it are separate steps, so the loaded title alone does not
    // prove that the selection has been stored.
    ASSERT_TRUE(runMainQueueUntil([&] {
        const std::optional<Navigation> selected = site->storedSelectedNavigation();
        return selected && selected->url() && selected->url()->path() == "/second-deep";
    }, webTimeoutMs));
    // Two addresses are kept: where the page is now, and the channel it was reached through. The
    // copy is taken before the controller and the site service go.
    const QVariantMap stored = site->storedSelectedNavigation()->dictionary();
    EXPECT_EQ(stored.value("url").toString(), server.url("/second-deep"));
    EXPECT_EQ(stored.value("channelURL").toString(), server.url("/second"));
    window->hide();
    delete controller;

    // What the quit stored is all the next start has.
    defaults->set("selectedNavigation", stored);
    // The navigation service is new as well, so the earlier request for /second cannot be what
    // opens it again.
    navigation = std::make_shared<BaseNavigationService>(container);
    site = std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    workspace->asked.clear();
    makeController();
    window->show();
    // The stored page /second-deep is on the site of both channels. The stored channel address
    // decides for /second; without it the first channel would open.
    EXPECT_TRUE(waitForPath("/second"));
    EXPECT_EQ(workspace->asked.value(0), server.url("/second"));
}

// A stored file cannot be opened as the first page, so the controller falls back to the first
// channel, and to a blank page when there is none.
TEST_F(MainViewFixture, aStoredFileNavigationOpensTheFirstChannelOrAnEmptyPage)
{
    site->setSelectedNavigation(fileNavigation(), std::nullopt, SiteServiceTab::browser);
    persistence->add({"First", *platform::Url::fromString(server.url("/first")), std::nullopt});
    persistence->add({"Second", *platform::Url::fromString(server.url("/second")), std::nullopt});
    makeController();
    window->show();
    EXPECT_TRUE(waitForPath("/first"));
    window->hide();
    delete controller;

    // Without channels: a page without start URL, which loads nothing.
    for (const Channel& channel : persistence->getChannels())
        persistence->deleteChannel(channel);
    // Selected again, because a page that loads becomes the stored selection, as the restart test
    // shows.
    site->setSelectedNavigation(fileNavigation(), std::nullopt, SiteServiceTab::browser);
    workspace->asked.clear();
    makeController();
    window->show();
    // Also sets page for the checks below.
    ASSERT_TRUE(currentPage());
    EXPECT_EQ(workspace->asked, QStringList{QString()});
    EXPECT_FALSE(page->startURL());
    // A load would start asynchronously, so the address is checked only after it had time to
    // appear.
    runMainQueueFor(500);
    EXPECT_TRUE(page->webView()->url().isEmpty());
}

TEST_F(MainViewFixture, eachNavigationPausesTheShownPageAndReplacesTheWholeTab)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    EXPECT_TRUE(controller->takesNavigationRequests());

    for (const QString path : {"/first", "/second"}) {
        SCOPED_TRACE(qPrintable(path));
        countPauses();
        // countPauses has just set page to the shown one.
        const QPointer<WKWebPageViewController> before = page;
        const QPointer<AppTabViewController> tabBefore = controller->selectedAppTabViewController();
        navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url(path))));
        ASSERT_TRUE(waitForPath(path));
        EXPECT_EQ(controller->tabViewItemCount(), 1);
        // Refreshes page, so the checks below look at the new page and not at the one in before.
        EXPECT_NE(currentPage(), before);
        EXPECT_EQ(controller->webView(), page->webView());
        // Reports climb from the page to its tab and from the tab to the controller. The new tab
        // and page must both be linked up again for this to work after a replacement.
        EXPECT_EQ(controller->selectedAppTabViewController()->appTabDelegate(), controller.data());
        EXPECT_EQ(page->delegate().get(), controller->selectedAppTabViewController());
        // The paused page goes with its tab.
        ASSERT_TRUE(runMainQueueUntil([&] { return deletedLater(before) && deletedLater(tabBefore); }));
    }
}

// requestNavigationKeepingHistory loads in the shown page, while requestNavigation builds a new
// page and tab. The test tells them apart by page identity and by the back and forward actions.
TEST_F(MainViewFixture, anAddressThatKeepsHistoryOpensInTheShownPageSoBackReturnsWhileAChannelGetsAPageOfItsOwn)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    const QPointer<WKWebPageViewController> first = currentPage();

    // A typed address, then a title picked on the home page: the same page, one step further.
    for (const QString path : {"/typed", "/title"}) {
        SCOPED_TRACE(qPrintable(path));
        navigation->requestNavigationKeepingHistory(*platform::Url::fromString(server.url(path)), false);
        ASSERT_TRUE(waitForPath(path));
        EXPECT_EQ(currentPage(), first.data());
        EXPECT_EQ(controller->tabViewItemCount(), 1);
    }
    // The history is now /default, /typed, /title with the last one shown. Two steps back reach
    // /default, after which only forward is left.
    EXPECT_TRUE(first->canHandleNavigation(WebNavigationAction::back));
    first->handleNavigation(WebNavigationAction::back);
    // The first step has to arrive before the second is asked for, as each one loads
    // asynchronously.
    ASSERT_TRUE(waitForPath("/typed"));
    first->handleNavigation(WebNavigationAction::back);
    ASSERT_TRUE(waitForPath("/default"));
    EXPECT_FALSE(first->canHandleNavigation(WebNavigationAction::back));
    EXPECT_TRUE(first->canHandleNavigation(WebNavigationAction::forward));

    // A channel still starts afresh.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/channel"))));
    ASSERT_TRUE(waitForPath("/channel"));
    EXPECT_NE(currentPage(), first.data());
    // The new page brings a history of its own, so there is no way back to /title or /default.
    EXPECT_FALSE(currentPage()->canHandleNavigation(WebNavigationAction::back));
}

// A web view deleted while the page replacing it starts left that page undrawn at times.
TEST_F(MainViewFixture, aReplacedPageWaitsHiddenAndSilentUntilTheNewPageHasLoaded)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    // Set once /default has loaded; only /slow is held back, by 1500 ms, which leaves a span in
    // which both pages exist.
    server.setHandler([](const RecordedRequest& request) {
        CannedResponse response = titledPage(request);
        if (request.path == "/slow")
            response.delayMs = 1500;
        return response;
    });
    const QPointer<WKWebPageViewController> before = currentPage();
    const QPointer<AppTabViewController> tabBefore = controller->selectedAppTabViewController();
    const QPointer<QWebEnginePage> engineBefore = before->webEnginePage();

    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/slow"))));
    // The new page becomes the current one before its content has arrived.
    ASSERT_TRUE(runMainQueueUntil([&] { return currentPage() != before.data(); }));
    // 800 ms is well within the 1500 ms delay, so the checks below run while /slow is still
    // loading. Keep this wait shorter than the delay.
    runMainQueueFor(800);
    ASSERT_FALSE(deletedLater(tabBefore));
    EXPECT_EQ(controller->tabViewItemCount(), 1);
    EXPECT_FALSE(tabBefore->isVisible());
    // The waiting tab is already cut off from the controller, so it cannot report the state of a
    // page that is no longer shown.
    EXPECT_EQ(tabBefore->appTabDelegate(), nullptr);
    // The engine page must still exist for the mute check; the pointer would be null had it been
    // deleted early.
    ASSERT_TRUE(engineBefore);
    EXPECT_TRUE(engineBefore->isAudioMuted());

    // Only the finished load releases the old page and its tab, hence the second wait after this
    // one.
    ASSERT_TRUE(waitForPath("/slow"));
    EXPECT_TRUE(runMainQueueUntil([&] { return deletedLater(before) && deletedLater(tabBefore); }));
}

TEST_F(MainViewFixture, pagesReplacedInTurnAllWaitForTheLastOneShown)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    server.setHandler([](const RecordedRequest& request) {
        CannedResponse response = titledPage(request);
        // Delays /slow-1 and /slow-2 alike, so neither replacement finishes before the checks.
        if (request.path.startsWith("/slow"))
            response.delayMs = 1500;
        return response;
    });
    const QPointer<AppTabViewController> first = controller->selectedAppTabViewController();
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/slow-1"))));
    // Waits until the /slow-1 tab is in place. Otherwise the next request might not meet a second
    // tab to replace.
    ASSERT_TRUE(runMainQueueUntil([&] { return controller->selectedAppTabViewController() != first.data(); }));
    const QPointer<AppTabViewController> second = controller->selectedAppTabViewController();
    // The second page is replaced while it still loads.
    navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/slow-2"))));
    ASSERT_TRUE(runMainQueueUntil([&] { return controller->selectedAppTabViewController() != second.data(); }));
    // /slow-2 is still held back after 800 ms, so the first tab, replaced twice by now, has to be
    // waiting as well.
    runMainQueueFor(800);
    EXPECT_FALSE(deletedLater(first));
    EXPECT_FALSE(deletedLater(second));

    ASSERT_TRUE(waitForPath("/slow-2"));
    EXPECT_TRUE(runMainQueueUntil([&] { return deletedLater(first) && deletedLater(second); }));
}

TEST_F(MainViewFixture, aUrlThatAnotherApplicationTakesLeavesThePausedPage)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    // Whether the other application took the URL or the user cancelled, the result here is the
    // same: the shown page is paused and stays.
    for (const OpenAppResult answer : {OpenAppResult::success, OpenAppResult::cancel}) {
        SCOPED_TRACE(int(answer));
        countPauses();
        // The same document stays through both rounds and keeps its count: the first round goes
        // from 0 to 1, the second from 1 to 2.
        const int pausesBefore = pauses();
        const QPointer<WKWebPageViewController> shown = page;
        workspace->answers[QStringLiteral("/elsewhere")] = answer;
        workspace->asked.clear();
        navigation->requestNavigation(Navigation::site(*platform::Url::fromString(server.url("/elsewhere"))));
        ASSERT_TRUE(runMainQueueUntil([&] { return !workspace->asked.isEmpty(); }));
        EXPECT_TRUE(runMainQueueUntil([&] { return pauses() == pausesBefore + 1; }, webTimeoutMs));
        // Gives a wrong replacement time to happen before the page is compared.
        runMainQueueFor(300);
        EXPECT_EQ(currentPage(), shown);
        EXPECT_EQ(controller->tabViewItemCount(), 1);
        EXPECT_EQ(page->webView()->url().path(), "/default");
    }
}

TEST_F(MainViewFixture, aLocalFileIsNotShownHere)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    countPauses();
    const QPointer<WKWebPageViewController> shown = page;
    // Forgets the question about /default, so the list can show that the file request asked
    // nothing.
    workspace->asked.clear();

    navigation->requestNavigation(fileNavigation());
    // The shown page is paused even though the file does not replace it. The pause reaches the
    // document asynchronously, so the count is polled.
    EXPECT_TRUE(runMainQueueUntil([&] { return pauses() == 1; }, webTimeoutMs));
    EXPECT_EQ(countOf("WKWebPageViewController can't load local file file:///films/film.mp4"), 1);
    EXPECT_TRUE(workspace->asked.isEmpty());
    EXPECT_EQ(currentPage(), shown);
}

TEST_F(MainViewFixture, requestsAreTakenFromTheFirstAppearanceOnAndNothingIsForwardedWithoutAPage)
{
    workspace->answers[QString()] = OpenAppResult::cancel; // every URL: no page is made
    makeController();
    // Loading the view already asks about the first page, while requests are taken only once the
    // window has shown.
    controller->loadViewIfNeeded();
    EXPECT_EQ(workspace->asked, QStringList{server.url("/default")});
    EXPECT_FALSE(controller->takesNavigationRequests());
    const platform::Url url = *platform::Url::fromString(server.url("/later"));
    // Comes too early to be taken: asked still holds just the question about /default afterwards.
    navigation->requestNavigation(Navigation::site(url));
    runMainQueue();
    EXPECT_EQ(workspace->asked.size(), 1);

    // Showing twice would reveal a handler attached on each appearance: one request would then
    // take asked from 1 to 3 instead of 2.
    window->show();
    window->hide();
    window->show();
    navigation->requestNavigation(Navigation::site(url));
    ASSERT_TRUE(runMainQueueUntil([&] { return workspace->asked.size() == 2; }));
    // One more turn of the queue lets a second delivery show up before the size is checked again.
    runMainQueue();
    EXPECT_EQ(workspace->asked.size(), 2); // taken once, however often the window shows

    // With no page behind it the controller answers with neutral values, and commands and
    // callbacks must do no harm.
    EXPECT_EQ(controller->tabViewItemCount(), 0);
    EXPECT_FALSE(controller->webView());
    EXPECT_EQ(controller->videoContentState(), ContentViewerVideoState::noVideo());
    EXPECT_FALSE(controller->isVideoZoomed());
    EXPECT_FALSE(controller->currentPage());
    controller->perform(ContentViewerCommand::pause());
    controller->onContentViewerStateChange([](ContentViewer&) { FAIL(); });
}

TEST_F(MainViewFixture, thePageReportsThroughTheControllerAndClosesItsWindow)
{
    makeController();
    window->show();
    ASSERT_TRUE(waitForPath("/default"));
    currentPage();
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::reload));
    EXPECT_FALSE(page->canHandleNavigation(WebNavigationAction::togglePlayPause));

    QList<ContentViewer*> reported;
    // The viewer passed on must be the controller itself, so listeners never have to know the
    // page, which can be replaced.
    controller->onContentViewerStateChange([&](ContentViewer& viewer) { reported << &viewer; });
    // Goes in at the page and comes out at the controller as playing at 1.5. It also makes
    // togglePlayPause available, which it was not before.
    page->videoStateDidChange(true, false, 1.5f, true);
    EXPECT_EQ(reported, QList<ContentViewer*>{controller.data()});
    EXPECT_EQ(controller->videoContentState(), ContentViewerVideoState::playing(1.5f));
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::togglePlayPause));
    // An empty callback ends the reporting, so the next state change must leave the list at one
    // entry.
    controller->onContentViewerStateChange({});
    page->videoStateDidChange(true, true, 1.5f, true);
    EXPECT_EQ(reported.size(), 1);

    // A pushed page without history asks to be dismissed: the window closes.
    page->setPushed(true);
    // /default is the first entry of this page's history, so there is no step back to take and the
    // request turns into a dismissal.
    page->handleNavigation(WebNavigationAction::back);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainViewFixture, aPopupWindowGetsAPageWithoutStartUrlInThePopupsProfile)
{
    // A given configuration changes the first page: the default site is set in the properties but
    // is not opened.
    makeController(WebViewConfiguration{&profile});
    window->show();
    ASSERT_TRUE(currentPage());
    EXPECT_EQ(workspace->asked, QStringList{QString()});
    EXPECT_FALSE(page->startURL());
    EXPECT_EQ(page->webView()->page()->profile(), &profile);
}

TEST_F(MainViewFixture, theFactoryHandsItsServicesAndDelegateToEveryControllerAndTheCoordinatorEmbedsOne)
{
    // Does nothing when called; the test only compares its address. Declared before the factory
    // and the controllers, it outlives them.
    struct Delegate : MainViewControllerDelegate {
        void mainViewControllerWebPageStateDidChange() override {}
        void mainViewControllerWebViewDraggingEntered() override {}
    } delegate;
    // No page is made, so the test covers only how the parts are connected.
    workspace->answers[QString()] = OpenAppResult::cancel;
    const auto factory = std::make_shared<LVMainControllerFactory>(mainServices(), WebViewConfiguration{&profile},
                                                                   delegate.weakReference(), container);
    // The caller owns the controller, which has no parent yet, and its view stays unloaded until
    // it is used.
    const std::unique_ptr<MainViewController> made = factory->makeMainViewController();
    EXPECT_EQ(made->delegate(), &delegate);
    EXPECT_EQ(made->services().navigationService, navigation);
    EXPECT_EQ(made->services().persistenceService, persistence);
    EXPECT_EQ(made->services().chromeService, chrome);
    EXPECT_EQ(made->wkWebConfiguration()->profile, &profile);
    EXPECT_FALSE(made->isViewLoaded());
    // Each call builds a new controller; this one is destroyed at the end of the statement.
    EXPECT_NE(factory->makeMainViewController(), made);

    auto* parent = new QWidget(window.get());
    (new QGridLayout(window.get()))->addWidget(parent);
    // Shown before the coordinator starts, so that embedding the controller counts as its first
    // appearance and it takes requests.
    window->show();
    MainViewControllerCoordinator coordinator(parent, factory);
    coordinator.start();
    auto* embedded = qobject_cast<MainViewController*>(coordinator.viewController());
    ASSERT_TRUE(embedded);
    // Starting again must keep the embedded controller and not put a second one into the parent.
    coordinator.start();
    EXPECT_EQ(coordinator.viewController(), embedded);
    EXPECT_EQ(embedded->parentWidget(), parent);
    EXPECT_TRUE(embedded->isViewLoaded());
    // The layout sizes the controller in a later turn of the queue, so its geometry is waited for.
    ASSERT_TRUE(runMainQueueUntil([&] { return embedded->geometry() == parent->rect(); }));
    EXPECT_TRUE(embedded->takesNavigationRequests());
    EXPECT_TRUE(coordinator.childCoordinators.isEmpty());
}
