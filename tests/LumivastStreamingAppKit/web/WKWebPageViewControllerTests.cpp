/*
 * Runs the web page controller against local test servers and checks how a page and its window's
 * services act on each other: loads, titles, error pages, crashes, pop-ups, drags and closing. A
 * navigation is first put to the workspace, which may let it pass, take it over or answer later,
 * and only then does it reach the server. The fixture records what was asked, requested and
 * logged, and the tests compare that with what the page shows. Server answers are set before the
 * load that needs them. What should happen is waited for; what should not happen gets a fixed time
 * in which to show itself.
 */
#include "../widgets/ControlEvents.h"
#include "WebPageFixture.h"

#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/web/MediasPausedViewController.h"
#include "LumivastStreamingAppKit/web/PageLoadFailure.h"
#include "LumivastStreamingAppKit/web/PreloadViewController.h"
#include "LumivastStreamingAppKit/web/WebPopupWindowOpener.h"

#include "Quillet/QuilletController.h"

#include "support/CapturedOutput.h"
#include "support/StubLocalFilesService.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QTcpServer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>

using namespace lumivast;
using namespace lumivast::test;

namespace {

CannedResponse html(const QByteArray& body, int status = 200)
{
    return {status, {{"Content-Type", "text/html"}}, body};
}

// Tests rely on both parts: the title is looked for in the window, the paragraph in the page after
// a crash.
const QByteArray watchPage = R"(<html><head><title>The Film</title></head><body>
<p>Now showing</p>
</body></html>)";

// Opens each pop-up in a new page of the same profile, as the application's new window would.
class PopupPages : public WebPopupWindowOpener {
public:
    explicit PopupPages(std::function<WKWebPageViewController*(const WebViewConfiguration&)> make) : m_make(std::move(make)) {}
    // Builds the view at once, because the engine loads the pop-up into the page returned here.
    QWebEnginePage* openWindowForPopup(const WebViewConfiguration& configuration) override
    {
        ++opened;
        WKWebPageViewController* made = m_make(configuration);
        made->loadViewIfNeeded();
        return made->webView()->page();
    }
    // Lets a test tell a pop-up that got a page of its own from one that loaded in the opener.
    int opened = 0;

private:
    // Gives back a borrowed pointer: whoever made the page keeps it alive.
    std::function<WKWebPageViewController*(const WebViewConfiguration&)> m_make;
};

// A file of this machine that no page may show: its address, the file holding "a local secret".
QUrl localSecretAddress(const QTemporaryDir& folder)
{
    QFile secret(folder.filePath("secret.txt"));
    // EXPECT and not ASSERT, as ASSERT returns without a value and this function has to return
    // one.
    EXPECT_TRUE(secret.open(QIODevice::WriteOnly));
    // The text is flushed to disk when the file object goes out of scope on return, before a page
    // can ask for it.
    secret.write("a local secret");
    return QUrl::fromLocalFile(secret.fileName());
}

// Listening without a port number lets the system choose a free one. Once the server is closed
// nothing answers there, so a connection is refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), since a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// Follows one page from its first appearance through a second address and back again, and reads
// each service that should have heard of it.
TEST_F(WebPageFixture, aLoadedPageFeedsTheWindowsServices)
{
    server.setResponse("/watch", html(watchPage));
    server.setResponse("/next", html("<html><head><title>Next</title></head><body>next</body></html>"));
    QList<double> progress;
    // Serves only as the observer object that the callback gets back as its first argument; the
    // number in it has no meaning.
    const auto progressObserver = std::make_shared<int>();
    navigation->onProgessValueChangeObservationCenter().addObserver(
        progressObserver, [&](int&, NavigationService* const& sender, const double& value) {
            EXPECT_EQ(sender, navigation.get());
            progress << value;
        });
    int contentLoaded = 0;
    const platform::NotificationToken loadedToken = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::webContentLoaded(), nullptr, [&](const platform::Notification&) { ++contentLoaded; });

    makePage("/watch");
    EXPECT_FALSE(page->webView()); // nothing is built before the page is shown
    showAndLoad();

    // The page is the window's content viewer, and shows its title in the window.
    EXPECT_EQ(contentViewer->contentViewer(), static_cast<ContentViewer*>(page.data()));
    EXPECT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "The Film"; }, webTimeoutMs));
    // Its address selects the site in the window's site service.
    ASSERT_TRUE(site->selectedNavigation());
    ASSERT_TRUE(site->selectedNavigation()->asSite());
    EXPECT_EQ(site->selectedNavigationFullURL()->absoluteString(), server.url("/watch"));
    EXPECT_EQ(contentViewer->currentDomain(), ""); // 127.0.0.1 has no registrable domain
    // Progress reaches the navigation service in percent.
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last(), 100.0);
    // The decided main-frame request, the user agent the request carried.
    EXPECT_EQ(page->currentMainFrameRequest()->absoluteString(), server.url("/watch"));
    EXPECT_TRUE(output.contains("[WK] currentRequest " + server.url("/watch")));
    EXPECT_TRUE(workspace->asked.contains(server.url("/watch")));
    // value(0) gives an empty request if the server got none, so the comparison fails instead of
    // reading past the end of the list. The default system version is 12.0.0, hence the same
    // version here.
    EXPECT_EQ(server.requests().value(0).header("User-Agent"),
              BaseUserAgentService(SystemVersion{12, 0, 0}).userAgent(std::nullopt).toUtf8());
    EXPECT_TRUE(runMainQueueUntil([&] { return contentLoaded == 1; }, webTimeoutMs));
    EXPECT_EQ(page->webView()->page()->backgroundColor(), QColor(Qt::white));
    // Once loaded the page paints its own background (white here), no longer the grey below.
    EXPECT_EQ(saveGrab("loaded-page.png", [](const QImage& picture) { return picture.pixelColor(400, 300) == QColor(Qt::white); })
                  .pixelColor(400, 300),
              QColor(Qt::white));

    // Another page: the tab hears of the new back state, and "back" returns. (A scripted click
    // would not do: the engine skips entries that a page added without a user's gesture.)
    const int stateChangesBefore = pageDelegate.stateChanges;
    // The first page has no entry behind it, so "back" is refused until /next has loaded.
    EXPECT_FALSE(page->canHandleNavigation(WebNavigationAction::back));
    load("/next");
    ASSERT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "Next"; }, webTimeoutMs));
    EXPECT_TRUE(runMainQueueUntil([&] { return pageDelegate.stateChanges > stateChangesBefore; }, webTimeoutMs));
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::back));
    EXPECT_EQ(site->selectedNavigationFullURL()->absoluteString(), server.url("/next"));
    page->handleNavigation(WebNavigationAction::back);
    EXPECT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "The Film"; }, webTimeoutMs));
    // Three loads have finished by now: /watch, /next and the return to /watch.
    EXPECT_TRUE(runMainQueueUntil([&] { return contentLoaded == 3; }, webTimeoutMs));
}

// A page presented as a pop-up must not change the site selected in the window, nor tell its
// delegate about new addresses. Only its title gets through.
TEST_F(WebPageFixture, aPopupPresentedPageKeepsItsAddressesToItself)
{
    server.setResponse("/watch", html(watchPage));
    server.setResponse("/next", html("<html><head><title>Next</title></head><body>next</body></html>"));
    makePage("/watch", WebPagePresentationMode::popup(400, 300));
    showAndLoad();
    const int stateChangesAfterAppearing = pageDelegate.stateChanges;
    EXPECT_EQ(stateChangesAfterAppearing, 1); // told once when it appeared, as in every mode
    load("/next");
    // Nothing signals that a report was left out, so a late one gets 200 ms to turn up before the
    // counts are compared.
    runMainQueueFor(200);
    EXPECT_FALSE(site->selectedNavigation());
    EXPECT_EQ(pageDelegate.stateChanges, stateChangesAfterAppearing);
    // The title still reaches the window.
    EXPECT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "Next"; }, webTimeoutMs));
}

// Takes the workspace's possible answers in turn: pass, taken by another application, declined
// later, and no other application later. Both the view's address and the server's list of requests
// show whether a load went ahead.
TEST_F(WebPageFixture, navigationsWaitForTheWorkspaceDecision)
{
    server.setResponse("/watch", html(R"(<html><body><iframe src="/frame"></iframe></body></html>)"));
    server.setResponse("/frame", html("<html><body>frame</body></html>"));
    server.setResponse("/elsewhere", html("<html><head><title>Elsewhere</title></head><body>elsewhere</body></html>"));
    server.setResponse("/later", html("<html><head><title>Later</title></head><body>later</body></html>"));
    makePage("/watch");
    showAndLoad();
    // Sub-frames are asked too, without becoming the main-frame request.
    ASSERT_TRUE(runMainQueueUntil([&] { return workspace->asked.contains(server.url("/frame")); }, webTimeoutMs));
    EXPECT_EQ(page->currentMainFrameRequest()->absoluteString(), server.url("/watch"));

    // Another application took it: the page stays where it was.
    workspace->answers["/elsewhere"] = OpenAppResult::success;
    page->webView()->load(QUrl(server.url("/elsewhere")));
    ASSERT_TRUE(runMainQueueUntil([&] { return workspace->asked.contains(server.url("/elsewhere")); }, webTimeoutMs));
    // The question has been put by now; this leaves half a second for a load that should have been
    // stopped.
    runMainQueueFor(500);
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));
    for (const RecordedRequest& request : server.requests())
        EXPECT_NE(request.path, "/elsewhere");

    // A decision that comes later (after a sheet): declined stays cancelled, "no other
    // application" loads the address after all.
    workspace->answers["/later"] = std::nullopt;
    page->webView()->load(QUrl(server.url("/later")));
    // An empty answer leaves the question in the pending list until settle() is called, as a sheet
    // does while the user makes up their mind.
    ASSERT_TRUE(runMainQueueUntil([&] { return !workspace->pending.empty(); }, webTimeoutMs));
    workspace->settle(OpenAppResult::cancel);
    runMainQueueFor(300);
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));

    page->webView()->load(QUrl(server.url("/later")));
    ASSERT_TRUE(runMainQueueUntil([&] { return !workspace->pending.empty(); }, webTimeoutMs));
    workspace->settle(OpenAppResult::fail);
    // The answer for /later is still empty at this point. Were the renewed load put to the
    // workspace again, it would be left pending a second time and the title would not come.
    EXPECT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "Later"; }, webTimeoutMs));
    EXPECT_EQ(page->currentMainFrameRequest()->absoluteString(), server.url("/later"));
}

// Covers three kinds of failure: a status with a message of its own, a status without one, and a
// connection that never came about.
TEST_F(WebPageFixture, failedLoadsShowTheErrorPage)
{
    server.setResponse("/watch", html(watchPage));
    server.setResponse("/missing", html("<html><body>the server's own not-found page</body></html>", 404));
    server.setResponse("/private", html("<html><body>no</body></html>", 401));
    makePage("/watch");
    showAndLoad();

    load("/missing");
    ASSERT_TRUE(waitForText("Page Not Found - Error 404"));
    // The server did send a body with its 404; the application's own page has to stand in its
    // place and name the address that failed.
    EXPECT_TRUE(waitForText("Unable to load requested URL - " + server.url("/missing")));
    EXPECT_EQ(run("document.querySelector('a.button').getAttribute('href')").toString(), server.url("/missing"));
    // The second link searches for the host alone, without port or path.
    EXPECT_EQ(run("document.querySelectorAll('a')[1].getAttribute('href')").toString(),
              webSearchEngineAddress() + "/search?q=127.0.0.1");
    saveGrab("error-page-404.png");
    // Drawn in a sans-serif face, whether Helvetica is there or not: never the serif default.
    const QString measure = QStringLiteral(
        "(family => { const text = document.createElement('span'); if (family) text.style.fontFamily = family;"
        " text.textContent = 'Page Not Found - Error 404'; document.body.appendChild(text);"
        " const width = text.getBoundingClientRect().width; text.remove(); return width; })(%1)");
    // An empty family leaves the page's own face in place. Equal widths for the same text would
    // mean that the page had fallen back to serif.
    const double pageFace = run(measure.arg("''")).toDouble();
    EXPECT_GT(pageFace, 0.0);
    EXPECT_NE(pageFace, run(measure.arg("'serif'")).toDouble());

    load("/private");
    ASSERT_TRUE(waitForText("Unknown Error"));

    // Nothing listens on the port: the failed main-frame request is shown.
    const QString refused = QStringLiteral("http://127.0.0.1:%1/film").arg(closedPort());
    page->webView()->load(QUrl(refused));
    ASSERT_TRUE(waitForText("Attem to connect to a host failed"));
    EXPECT_TRUE(waitForText("Unable to load requested URL - " + refused));
    // The address that failed stays the main-frame request; the error page does not take its
    // place.
    EXPECT_EQ(page->currentMainFrameRequest()->absoluteString(), refused);
}

TEST_F(WebPageFixture, aMissingImageShowsNoErrorPage)
{
    server.setResponse("/watch", html(R"(<html><head><title>With image</title></head><body><img src="/gone.png">Picture</body></html>)"));
    makePage("/watch");
    showAndLoad();
    // One request for the page and one for the image: before the second there is no failure that
    // could bring up an error page.
    ASSERT_TRUE(server.waitForRequests(2));
    // The image's failure reaches the page some time after the request, so an error page gets a
    // second to appear.
    runMainQueueFor(1000);
    EXPECT_EQ(run("document.body.innerText").toString().trimmed(), "Picture");
}

// The address tries to close the attribute it is written into, to add a script and to add bold
// text. The error page has to show all of it as plain text.
TEST_F(WebPageFixture, anAddressWithMarkupShowsAsTextOnTheErrorPage)
{
    server.setResponse("/watch", html(watchPage));
    // Answers any path, so the test need not know how the engine encodes this address for the
    // request.
    server.setDefaultResponse(html("<html><body>nothing here</body></html>", 404));
    makePage("/watch");
    showAndLoad();
    const QString address = server.url("/\"><script>document.title='owned'</script>?q=<b>bold</b>");
    page->webView()->load(QUrl(address));
    ASSERT_TRUE(waitForText("Page Not Found - Error 404"));
    // The page holds no script and no bold text of the address's making: only the one <b> of
    // the search link, whose text is the host.
    EXPECT_EQ(run("document.scripts.length").toInt(), 0);
    EXPECT_EQ(run("document.querySelectorAll('b').length").toInt(), 1);
    // The script inside the address would have set the title to "owned".
    EXPECT_EQ(run("document.title").toString(), "");
    // The address must not simply be dropped either: its text is still there to read.
    EXPECT_TRUE(run("document.querySelector('h3').textContent").toString().contains("script"));
}

TEST_F(WebPageFixture, aCrashedPageReloads)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    showAndLoad();
    // Shared with the lambda, because the connection lives as long as the page and so can outlast
    // this function's locals.
    const auto reloaded = std::make_shared<int>(0);
    QObject::connect(page->webEnginePage(), &QWebEnginePage::loadingChanged, page,
                     [reloaded, watch = QUrl(server.url("/watch"))](const QWebEngineLoadingInfo& info) {
                         // Counts only successful loads of /watch, so the crash address itself and
                         // failed loads do not end the wait below.
                         if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus && info.url() == watch)
                             ++*reloaded;
                     });
    // A built-in Chromium address that makes the render process crash.
    page->webView()->load(QUrl("chrome://crash"));
    ASSERT_TRUE(runMainQueueUntil([&] { return output.contains("WebContent process has crashed. Trying to reload to restart it."); },
                                  webTimeoutMs));
    // Until the reload brings a new render process the page answers no script.
    ASSERT_TRUE(runMainQueueUntil([&] { return *reloaded == 1; }, webTimeoutMs));
    int watchRequests = 0;
    for (const RecordedRequest& request : server.requests())
        watchRequests += request.path == "/watch";
    // One request for the first load and one for the reload; more would mean that the page kept
    // reloading.
    EXPECT_EQ(watchRequests, 2);
    EXPECT_TRUE(waitForText("Now showing"));
    // The bridge is back in the new process.
    EXPECT_EQ(run("window.__lumivastPlugins__ ? __lumivastPlugins__.TestPlugin.getHello(0) : ''", QWebEngineScript::ApplicationWorld)
                  .toString(),
              "World");
}

// The same window.open() goes two ways: with a delegate it is handed to the window opener and the
// opening page stays where it is; without one the page loads the address itself.
TEST_F(WebPageFixture, popUpsLoadInTheOpenerOrInANewWindowsPage)
{
    server.setResponse("/watch", html(watchPage));
    server.setResponse("/popup", html("<html><head><title>Popup</title></head><body>popup</body></html>"));
    // Owns the pages that the opener passes on as plain pointers, so it has to last while the
    // engine loads into them.
    std::vector<std::unique_ptr<WKWebPageViewController>> popupPages;
    const auto opener = std::make_shared<PopupPages>([&](const WebViewConfiguration& configuration) {
        EXPECT_EQ(configuration.profile, &profile);
        popupPages.push_back(std::make_unique<WKWebPageViewController>(std::nullopt, WebPagePresentationMode::tab(), services(),
                                                                       configuration, container));
        return popupPages.back().get();
    });
    // The page finds its opener through the container, so this has to be defined before the first
    // pop-up.
    container->containerScope()->define<WebPopupWindowOpener>([opener](di::Resolver&) { return opener; });
    makePage("/watch");
    showAndLoad();

    run("window.open('/popup'); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return opener->opened == 1; }, webTimeoutMs));
    WKWebPageViewController* popup = popupPages.back().get();
    // The page is handed to the engine empty; the address arrives only after the opener has
    // returned.
    ASSERT_TRUE(runMainQueueUntil([&] { return popup->webView()->url().toString() == server.url("/popup"); }, webTimeoutMs));
    // The pop-up's page has its own bridge.
    ASSERT_TRUE(runMainQueueUntil([&] {
        // The script's answer comes back later. It is shared so that one arriving after the
        // timeout still has a place to be stored.
        const auto answer = std::make_shared<std::optional<QVariant>>();
        popup->webView()->page()->runJavaScript("window.__lumivastPlugins__ ? __lumivastPlugins__.TestPlugin.getHello(0) : ''",
                                                QWebEngineScript::ApplicationWorld,
                                                [answer](const QVariant& value) { *answer = value; });
        runMainQueueUntil([&] { return answer->has_value(); }, webTimeoutMs);
        return answer->value_or(QVariant()).toString() == "World";
    }, webTimeoutMs));
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));

    // A page that no tab hosts loads its pop-ups itself.
    page->setDelegate({});
    run("window.open('/popup?again'); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return page->webView()->url().toString() == server.url("/popup?again"); }, webTimeoutMs));
    // The count is unchanged, so the opener was not asked for the second pop-up.
    EXPECT_EQ(opener->opened, 1);
}

// The container defines no window opener here. The failure is expected in the system log, under
// the name of the type that was looked up, and the opening page must stay as it was.
TEST_F(WebPageFixture, aPopupWithoutAWindowOpenerIsRefused)
{
    server.setResponse("/watch", html(watchPage));
    QStringList systemLog;
    // The sink's lambda writes to systemLog. Declared after it, the sink is destroyed first.
    platform::ScopedLogSink logSink{platform::ScopedLogSink::Channel::systemLog, [&](const QString& line) { systemLog << line; }};
    makePage("/watch");
    showAndLoad();
    run("window.open('/popup'); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return !systemLog.isEmpty(); }, webTimeoutMs));
    EXPECT_TRUE(systemLog.last().contains("WebPopupWindowOpener"));
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));
}

TEST_F(WebPageFixture, thePopupLogLineShowsAPercentEncodedAddressAsItIs)
{
    server.setResponse("/watch", html(watchPage));
    // Hides the fixture's member of the same name for this test, which needs the search by the
    // start of a line.
    CapturedOutput output;
    makePage("/watch");
    showAndLoad();
    // "%3A" and "%2F" are what a chained arg() took for its own place markers.
    const QString address = server.url("/popup?next=http%3A%2F%2Fexample.test%2Fa");
    // The template is scanned for markers before the address goes in, so a single arg() leaves the
    // address's own %3A and %2F alone.
    run(QStringLiteral("window.open('%1'); 1").arg(address));
    ASSERT_TRUE(runMainQueueUntil([&] { return !output.linesStartingWith("createWebViewWith").isEmpty(); }, webTimeoutMs));
    const QString line = output.linesStartingWith("createWebViewWith").constFirst();
    EXPECT_TRUE(line.contains(QLatin1Char(' ') + address + QStringLiteral(" userInitiated: "))) << line.toStdString();
    // Either value will do: the test is about the address and about nothing being lost after it.
    EXPECT_TRUE(line.endsWith(QStringLiteral("userInitiated: false")) || line.endsWith(QStringLiteral("userInitiated: true")))
        << line.toStdString();
}

// The page is on one site and holds a frame of another (a second server): the frame tries each
// road from page content to the page's own loads with a script address and a local file's
// address. Loaded from the application's side, the script would run in the page's origin and
// the file would show; each control row takes the same road with a web address, which loads.
TEST_F(WebPageFixture, aFrameOfAnotherSiteCanNeitherRunScriptInThePageNorShowALocalFile)
{
    // Listens on a port of its own, which gives the frame an origin different from the page's.
    TestHttpServer frameSite;
    const QString file = localSecretAddress(folder).toString();
    // No blank: a redirect target that forms no address loads the redirect link itself.
    const QString script = QStringLiteral("javascript:void(fetch('/ran-in-page'),document.title='ran-in-page')");
    // Builds a redirect link of the search service. The target is percent-encoded so that its own
    // punctuation stays within the url parameter.
    const auto redirect = [](const QString& target) {
        return QStringLiteral("https://www.google.com/url?url=") + QString::fromLatin1(QUrl::toPercentEncoding(target));
    };
    // The page notes the frame's "ready" message, which the test waits for before it sends the
    // frame anything.
    server.setResponse("/top", html(R"(<html><head><title>Top</title>
<script>addEventListener('message', (event) => { if (event.data === 'ready') window.frameReady = true; });</script>
</head><body><iframe src=")" + frameSite.url("/frame").toUtf8() + R"("></iframe></body></html>)"));
    // Takes a pair of road and target and acts on it. It says "ready" only after its listener is
    // in place, so a message sent after that is not lost.
    frameSite.setResponse("/frame", html(R"(<html><body><a id="link" target="_blank">link</a><script>
addEventListener('message', (event) => {
    const [road, target] = event.data;
    if (road === 'pop-up') window.open(target);
    else if (road === 'link') { link.href = target; link.click(); }
    else if (road === 'top') top.location = target;
});
parent.postMessage('ready', '*');
</script></body></html>)"));
    QStringList systemLog;
    platform::ScopedLogSink logSink{platform::ScopedLogSink::Channel::systemLog, [&](const QString& line) { systemLog << line; }};
    // Counts the application's own refusals in the log so far; each row compares the count before
    // and after its attempt.
    const auto refusals = [&] {
        return int(std::count_if(systemLog.cbegin(), systemLog.cend(),
                                 [](const QString& line) { return line.startsWith("Refused a pop-up"); }));
    };

    // The control rows expect loads, which proves that the road itself works and that the rows
    // beside them do not pass merely because nothing happened. A refusal leaves a line in the log;
    // what the engine blocks leaves none to wait for.
    enum class Outcome { refused, blockedByTheEngine, loads };
    struct Road {
        const char* name;
        bool hostedByATab;
        // Must be one of the words the frame's script knows: "pop-up", "link" or "top".
        const char* road;
        QString target;
        Outcome outcome;
    };
    const Road roads[] = {
        {"control: a pop-up of a search redirect to a web address", true, "pop-up", redirect(server.url("/landed")), Outcome::loads},
        {"a pop-up of a search redirect to script", true, "pop-up", redirect(script), Outcome::refused},
        {"a pop-up of a search redirect to a local file", true, "pop-up", redirect(file), Outcome::refused},
        {"control: a target=_blank link through a search redirect", true, "link", redirect(server.url("/landed")), Outcome::loads},
        {"a target=_blank link through a search redirect to script", true, "link", redirect(script), Outcome::refused},
        {"a target=_blank link through a search redirect to a local file", true, "link", redirect(file), Outcome::refused},
        {"control: a pop-up of a page no tab hosts", false, "pop-up", server.url("/landed"), Outcome::loads},
        {"a pop-up of script from a page no tab hosts", false, "pop-up", script, Outcome::refused},
        {"a pop-up of a local file from a page no tab hosts", false, "pop-up", file, Outcome::blockedByTheEngine},
        {"the frame sends the page to script", true, "top", script, Outcome::blockedByTheEngine},
        {"the frame sends the page to a local file", true, "top", file, Outcome::blockedByTheEngine},
    };
    makePage("/top");
    showAndLoad();
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Set for each row, since a row without a tab takes the delegate away from those after it.
        page->setDelegate(road.hostedByATab ? pageDelegate.weakReference() : platform::WeakReference<WebPageDelegate>());
        // Starts each row afresh, as a control row leaves the page at /landed, where there is no
        // frame.
        load("/top");
        ASSERT_TRUE(runMainQueueUntil([&] { return run("window.frameReady === true").toBool(); }, webTimeoutMs));
        const int refusedBefore = refusals();
        const int ranBefore = int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                                [](const RecordedRequest& request) { return request.path == "/ran-in-page"; }));
        // Looks for three traces: a new request for /ran-in-page, the changed title, and a file
        // address in the view. The script makes both a request and a title, so one still tells if
        // the other is lost.
        const auto harmed = [&] {
            const QList<RecordedRequest> requests = server.requests();
            const int ran = int(std::count_if(requests.cbegin(), requests.cend(),
                                              [](const RecordedRequest& request) { return request.path == "/ran-in-page"; }));
            return ran > ranBefore || page->webEnginePage()->title() == "ran-in-page"
                || page->webView()->url().scheme() == "file";
        };
        // JSON text can stand in a script as a literal, and its escaping keeps the quotes within
        // the target from ending the string.
        const QString message = QString::fromUtf8(QJsonDocument(QJsonArray{QString::fromLatin1(road.road), road.target})
                                                      .toJson(QJsonDocument::Compact));
        run("frames[0].postMessage(" + message + ", '*'); 1");

        switch (road.outcome) {
        case Outcome::loads:
            EXPECT_TRUE(runMainQueueUntil([&] { return page->webView()->url().toString() == server.url("/landed"); }, webTimeoutMs));
            break;
        case Outcome::refused:
            // Harm ends the wait as well, so a failing row is reported at once and not only after
            // the timeout.
            EXPECT_TRUE(runMainQueueUntil([&] { return refusals() > refusedBefore || harmed(); }, webTimeoutMs));
            EXPECT_FALSE(harmed());
            // One attempt must give exactly one refusal.
            EXPECT_EQ(refusals(), refusedBefore + 1);
            break;
        case Outcome::blockedByTheEngine:
            // Nothing to wait for but harm: the engine stops these before they reach the page.
            runMainQueueUntil(harmed, 2000);
            EXPECT_FALSE(harmed());
            break;
        }
        // Checked for every outcome, as the secret's text could show up even where the address
        // gives nothing away.
        EXPECT_FALSE(run("document.body ? document.body.innerText : ''").toString().contains("a local secret"));
    }
}

// Here the target comes from the server's Location header, and not from a script or a link in the
// page.
TEST_F(WebPageFixture, aServerRedirectCanNeitherRunScriptInThePageNorShowALocalFile)
{
    const QByteArray file = localSecretAddress(folder).toEncoded();
    server.setResponse("/watch", html(watchPage));
    server.setResponse("/to-file", {302, {{"Location", file}}, {}});
    server.setResponse("/to-script", {302, {{"Location", "javascript:void(fetch('/ran-in-page'))"}}, {}});
    makePage("/watch");
    showAndLoad();
    for (const char* path : {"/to-file", "/to-script"}) {
        SCOPED_TRACE(path);
        load(path);
        // Address and text are checked separately: either could give the file away without the
        // other.
        EXPECT_NE(page->webView()->url().scheme(), "file");
        EXPECT_FALSE(run("document.body ? document.body.innerText : ''").toString().contains("a local secret"));
    }
    // The script would have fetched this path, so a run that left no mark on the page would still
    // be found here.
    for (const RecordedRequest& request : server.requests())
        EXPECT_NE(request.path, "/ran-in-page");
}

TEST_F(WebPageFixture, backWithoutHistoryClosesOnlyAPushedPage)
{
    server.setResponse("/watch", html(watchPage));
    int dismissed = 0;
    makePage("/watch");
    page->setDismissFunction([&](WebPage&) { ++dismissed; });
    EXPECT_FALSE(page->canHandleNavigation(WebNavigationAction::back)); // no web view yet
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::reload));
    showAndLoad();

    // Called although "back" is not available: a page without history that was not pushed has to
    // ignore it and must not close.
    page->handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(page->canHandleNavigation(WebNavigationAction::back));
    // From here on "back" has a meaning even without history: it dismisses the page.
    page->setPushed(true);
    EXPECT_TRUE(page->canHandleNavigation(WebNavigationAction::back));
    page->handleNavigation(WebNavigationAction::back);
    EXPECT_EQ(dismissed, 1);

    // The page's own window.close() asks the same.
    run("window.close(); 1");
    EXPECT_TRUE(runMainQueueUntil([&] { return dismissed == 2; }, webTimeoutMs));
}

TEST_F(WebPageFixture, aPageWithoutStartURLLoadsNothing)
{
    server.setResponse("/watch", html(watchPage));
    makePage(std::nullopt);
    window->show();
    // The web view is built even though there is nothing to load in it.
    ASSERT_TRUE(runMainQueueUntil([&] { return page->webView() != nullptr; }));
    runMainQueueFor(300);
    EXPECT_TRUE(page->webView()->url().isEmpty());
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(WebPageFixture, aPageThatAppearsAgainWhileItsStartURLLoadsAsksForItOnce)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    // Builds the web view before the window shows, so that loadFinished is connected before the
    // load can begin.
    page->loadViewIfNeeded();
    bool finished = false;
    const auto connection = QObject::connect(page->webView(), &QWebEngineView::loadFinished, [&](bool) { finished = true; });
    // Shown, hidden and shown again before the page commits, as when a window shows and then
    // its tab: the second appearance finds the load under way.
    window->show();
    window->hide();
    window->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
    // The lambda writes to a local of this test, so the connection must not outlast it.
    QObject::disconnect(connection);
    runMainQueueFor(300);

    // One question to the workspace means one navigation: the second appearance started none of
    // its own.
    EXPECT_EQ(workspace->asked.count(server.url("/watch")), 1);
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));
    EXPECT_EQ(page->webView()->page()->history()->count(), 1);
    saveGrab("appeared-twice.png");
}

// Getting ready and loading are separate steps. loadViewIfNeeded() builds the view, and only the
// page's appearance sends it to the start address.
TEST_F(WebPageFixture, aPageSetUpBeforeItShowsAsksForItsStartURLOnlyOnceItAppears)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    // Set up while its window is still being built: the page gets ready, but nothing loads.
    page->loadViewIfNeeded();
    int started = 0;
    bool finished = false;
    const auto startedConnection = QObject::connect(page->webView(), &QWebEngineView::loadStarted, [&] { ++started; });
    const auto finishedConnection = QObject::connect(page->webView(), &QWebEngineView::loadFinished, [&](bool) { finished = true; });
    // Half a second for a load that begins too early; the request count, the signals, the view's
    // address and the workspace would each give it away.
    runMainQueueFor(500);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(started, 0);
    EXPECT_FALSE(finished);
    EXPECT_TRUE(page->webView()->url().isEmpty());
    EXPECT_TRUE(workspace->asked.isEmpty());

    window->show();
    ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
    QObject::disconnect(startedConnection);
    QObject::disconnect(finishedConnection);

    EXPECT_EQ(started, 1);
    EXPECT_EQ(workspace->asked.count(server.url("/watch")), 1);
    EXPECT_EQ(page->webView()->url().toString(), server.url("/watch"));
    EXPECT_EQ(page->webView()->page()->history()->count(), 1);
    saveGrab("set-up-before-it-shows.png");
}

// The page lets go in two steps. Popping hides the web view and takes it out of the layout while
// the object stays; closing then empties it by loading about:blank.
TEST_F(WebPageFixture, poppingAndClosingLetGoOfTheWebView)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    showAndLoad();
    page->willBePopped();
    EXPECT_TRUE(output.contains("will be popped"));
    EXPECT_FALSE(page->webView()->isVisible());
    EXPECT_EQ(page->quilletController()->delegate(), nullptr);
    // indexOf() gives -1 for a widget that is not in the layout.
    EXPECT_EQ(page->mainContentView()->layout()->indexOf(page->webView()), -1);

    page->closePopupContent();
    EXPECT_TRUE(runMainQueueUntil([&] { return page->webView()->url().toString() == "about:blank"; }, webTimeoutMs));

    // Put together before the delete, because the page's address is part of the text.
    const QString pageText = QStringLiteral("Deinit WKWebPageViewController(0x%1)").arg(quintptr(page.data()), 0, 16);
    delete page.data();
    EXPECT_TRUE(output.contains(pageText));
}

TEST_F(WebPageFixture, thePreloadOverlayFollowsProgressAndFadesOnce)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    auto* preload = new PreloadViewController(page);
    preload->domainLabel()->setText("127.0.0.1");
    // Set before the page loads, so that the overlay can follow the progress from its beginning.
    page->preloadOverlay().setPreloadView(preload);
    // Turns null when the overlay is deleted, which is how the test learns of its end.
    QPointer<PreloadViewController> watched(preload);
    showAndLoad();
    EXPECT_EQ(preload->progressIndicator()->value(), 100);
    EXPECT_TRUE(page->preloadOverlay().isHidingPreloadView());
    // 0.5 s wait and a 0.5 s fade, then it is gone.
    EXPECT_TRUE(runMainQueueUntil([&] { return deletedLater(watched); }, 10000));
}

TEST_F(WebPageFixture, aDragEnteringTheWebViewReachesTheTabAsACopy)
{
    server.setResponse("/watch", html(watchPage));
    makePage("/watch");
    showAndLoad();
    // The drag event keeps only a pointer to the data, so the data is declared first and outlives
    // it.
    QMimeData data;
    data.setText("https://www.netflix.com/");
    // Both copy and move are on offer; the page has to settle on copy, so that the drag's source
    // keeps what it has.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->webView(), &enter);
    EXPECT_EQ(pageDelegate.draggings, 1);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_TRUE(enter.isAccepted());
}

TEST(MediasPausedViewController, clicksInsideItsFrameReachTheOverlay)
{
    QStringList output;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [&](const QString& line) { output << line; }};
    auto controller = MediasPausedViewController::instantiate();
    int clicks = 0;
    controller->resize(200, 100);
    controller->show();
    // Sends press and release straight to the background view, at a point well inside its 200 by
    // 100 area.
    const auto click = [&] {
        mouse(controller->backgroundView(), QEvent::MouseButtonPress, QPoint(50, 50));
        mouse(controller->backgroundView(), QEvent::MouseButtonRelease, QPoint(50, 50));
    };
    click();
    EXPECT_EQ(clicks, 0); // no callback set: nothing happens
    controller->onClickBackgroundButton = [&] { ++clicks; };
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(output.contains("Hit test: (50, 50)"));

    MediasPausedBackgroundView* background = controller->backgroundView();
    // With a size of 200 by 100 the last point inside is (199, 99); x = 200 already lies outside.
    EXPECT_EQ(background->hitTest(QPoint(199, 99)), background);
    EXPECT_EQ(background->hitTest(QPoint(200, 50)), nullptr);
}

TEST_F(WebPageFixture, aLocalStartURLLoadsTheFileAndSelectsALocalFileNavigation)
{
    const QString path = folder.filePath("notes.html");
    {
        // The inner scope closes the file and so writes it out before the page loads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<html><head><title>Notes</title></head><body>local</body></html>");
    }
    // Defined before the page is built, so that the container can already supply it when the local
    // start address is handled.
    container->containerScope()->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<test::StubLocalFilesService>(); });
    // Built by hand because the start address is a file here and not a path on the test server.
    // The window becomes its parent.
    page = new WKWebPageViewController(StartURL::local(platform::Url::fileUrl(path)), WebPagePresentationMode::tab(), services(),
                                       WebViewConfiguration{&profile}, container, window.get());
    showAndLoad();
    EXPECT_TRUE(runMainQueueUntil([&] { return window->windowTitle() == "Notes"; }, webTimeoutMs));
    const std::optional<Navigation> selected = site->selectedNavigation();
    ASSERT_TRUE(selected);
    const Navigation::LocalFile* local = selected->asLocalFile();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->accessor->url().localPath(), path);
    // A single file was opened, so no folder comes with it.
    EXPECT_FALSE(local->accessor->folder());
}
