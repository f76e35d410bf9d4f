/*
 * Runs the plug-ins in a real web engine page and checks both ends of their calls: what a script
 * gets back, and what the services, store or log hold afterwards. A fixture registers the services
 * in a container and gives the plug-ins to a controller for one page; tests load pages from a
 * local HTTP server and run scripts in them. Effects arrive through the event loop, so tests wait
 * for a condition before they check the outcome. The last test covers page settings and needs no
 * fixture.
 */
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/GeolocationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/CSSWebPlugin.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/ChromeWebPlugin.h"
#include "LumivastStreamingAppKit/web/GeolocationWebPlugin.h"
#include "LumivastStreamingAppKit/web/HistoryWebPlugin.h"
#include "LumivastStreamingAppKit/web/LMVWKPreferences.h"
#include "LumivastStreamingAppKit/web/PreferencesWebPlugin.h"
#include "LumivastStreamingAppKit/web/VideosWebPlugin.h"

#include "Quillet/QuilletController.h"
#include "Quillet/QuilletWebPage.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/TestPlugin.h"

#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>

using namespace lumivast;
using lumivast::test::runMainQueueUntil;
using lumivast::test::TestHttpServer;

namespace {

constexpr int webTimeoutMs = 60000;

// Keeps one flag in memory. It claims a value for any identifier, but all except inProductionMode
// read as off, and force ignores them. Changing the flag does not notify the observation center.
class Flags : public FeatureFlagsService {
public:
    bool specifiesFeatureFlagValue(const QString&) override { return true; }
    bool isEnabled(const QString& identifier) override { return identifier == "inProductionMode" && inProduction; }
    void force(const QString& identifier, bool value) override
    {
        if (identifier == "inProductionMode")
            inProduction = value;
    }
    bool inProduction = false;

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_center; }

private:
    FeatureFlagsObservationCenter m_center;
};

// Answers later, on the main queue, as the real service does.
class FixedGeolocation : public GeolocationService {
public:
    void getCurrentPosition(Callback callback) override
    {
        // The callback is copied because getCurrentPosition returns before the 20 ms are over.
        // Without a context object the lambda runs on the thread that started the timer, so the
        // check reveals the caller's thread.
        QTimer::singleShot(20, [callback] {
            answeredOnMainThread = QThread::currentThread() == qApp->thread();
            // Longitude comes first: the page is expected to read 8.5 as longitude and 47.25 as
            // latitude.
            callback(Position{Coords{8.5, 47.25}, 1700000000123});
        });
    }
    // Static because a container factory creates the instance and the test holds no pointer to it.
    static inline bool answeredOnMainThread = false;
};

class VideoRecorder : public VideosWebPluginDelegate {
public:
    void videoStateDidChange(bool visible, bool paused, std::optional<float> rate, bool) override
    {
        states << QStringLiteral("%1 %2 %3").arg(visible).arg(paused).arg(rate ? QString::number(*rate) : "none");
    }
    void volumeDidChange(double volume, bool muted) override { volumes << QStringLiteral("%1 %2").arg(volume).arg(muted); }
    QStringList states;
    QStringList volumes;
};

// The video has no source and stays paused, so the page itself reports visible, paused, rate 1,
// and volume 1 with mute on.
const char* const watchPage = R"(<html><head><title>The Film</title></head><body>
<video id="v" muted width="320" height="180"></video>
</body></html>)";

// The application's plug-ins on the real bridge, with the application's own scripts.
struct AppBridge : ::testing::Test {
    // Members are built from top to bottom and destroyed in reverse, and later ones use earlier
    // ones: defaults needs folder, preferences needs defaults and dispatcher, the sink needs
    // output. Keep that order when adding members.
    TestHttpServer server;
    QTemporaryDir folder;
    std::unique_ptr<platform::UserDefaults> defaults = std::make_unique<platform::UserDefaults>(folder.filePath("defaults.plist"));
    std::shared_ptr<di::Container> container = std::make_shared<di::Container>([](const std::string&) {});
    Dispatcher dispatcher;
    std::shared_ptr<StoreBasedPreferencesService> preferences = std::make_shared<StoreBasedPreferencesService>(*defaults, dispatcher);
    std::shared_ptr<Flags> flags = std::make_shared<Flags>();
    std::shared_ptr<BaseContentViewService> contentViewer = std::make_shared<BaseContentViewService>();
    std::shared_ptr<BaseSiteService> site = std::make_shared<BaseSiteService>(contentViewer, defaults.get(), container);
    std::shared_ptr<BaseChromeService> chrome = std::make_shared<BaseChromeService>();
    std::shared_ptr<BasePIPService> pip = std::make_shared<BasePIPService>();
    VideoRecorder videos;
    QStringList output;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput, [this](const QString& line) { output << line; }};
    QWebEngineProfile profile;
    // A page must be destroyed before its profile, and the controller, which is given the page's
    // address, before both.
    quillet::QuilletWebPage page{&profile};
    std::unique_ptr<quillet::QuilletController> controller;

    // Services are registered before the controller is set up. The factories for preferences and
    // flags return the fixture's own objects, so tests and plug-ins see each other's changes.
    void SetUp() override
    {
        container->containerScope()->define<PreferencesService>([this](di::Resolver&) { return preferences; });
        container->containerScope()->define<FeatureFlagsService>([this](di::Resolver&) { return flags; });
        container->containerScope()->define<GeolocationService>([](di::Resolver&) { return std::make_shared<FixedGeolocation>(); });
        server.setResponse("/watch", {200, {{"Content-Type", "text/html"}}, watchPage});

        const auto resources = std::make_shared<quillet::BundleResourceDirectory>(platform::Bundle::main().root());
        controller = std::make_unique<quillet::QuilletController>(
            &page, nullptr,
            quillet::QuilletController::Plugins{
                std::make_shared<quillet::TestPlugin>(),
                std::make_shared<ChromeWebPlugin>(chrome, pip),
                std::make_shared<VideosWebPlugin>(videos.weakReference()),
                std::make_shared<GeolocationWebPlugin>(container),
                std::make_shared<CSSWebPlugin>(resources, container),
                std::make_shared<PreferencesWebPlugin>(container),
                std::make_shared<HistoryWebPlugin>(site, [this](const platform::Url& url) {
                    // Visits go into the same store that history() reads.
                    BaseSiteService::addToHistory(url, *defaults, *container);
                }),
            },
            resources, "4.5");
        controller->setup();
    }

    // Returns when loading has ended, successfully or not, since the signal's argument is ignored.
    // Connecting before the load starts keeps the signal from being missed.
    void load(const QString& path)
    {
        bool finished = false;
        const auto connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        page.load(QUrl(server.url(path)));
        ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
        // The slot writes to a local variable by reference, so it must be disconnected before that
        // variable goes out of scope.
        QObject::disconnect(connection);
    }

    // Turns the asynchronous runJavaScript into a blocking call by running the main queue until
    // the result arrives. The default world holds the plug-in objects; MainWorld is that of the
    // page's own scripts. A timeout records a failure and returns an invalid QVariant.
    QVariant run(const QString& script, quint32 world = QWebEngineScript::ApplicationWorld)
    {
        QVariant result;
        bool done = false;
        page.runJavaScript(script, world, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(runMainQueueUntil([&] { return done; }, webTimeoutMs)) << qPrintable(script);
        return result;
    }

    // Reads the store afresh on each call, so it can be polled; the newest visit is at index 0.
    QList<HistoryEntry> history() { return BaseSiteService::loadHistoryEntries(*defaults, *container); }
};

} // namespace

TEST_F(AppBridge, everyPageThatLoadsIsRecordedWithItsTitle)
{
    load("/watch");
    ASSERT_TRUE(runMainQueueUntil([&] {
        const QList<HistoryEntry> entries = history();
        return !entries.isEmpty() && entries[0].title == "The Film";
    }, webTimeoutMs));
    EXPECT_EQ(history()[0].navigation.url()->absoluteString(), server.url("/watch"));

    // A title change made later by the page's own scripts belongs to the same visit.
    run("history.pushState({}, '', '/watch?episode=2'); document.title = 'Episode 2'; 1", QWebEngineScript::MainWorld);
    // pushState changes the address without loading a document, yet it counts as a visit, which
    // makes two entries. The size check also shows that the new title added no third.
    ASSERT_TRUE(runMainQueueUntil([&] {
        const QList<HistoryEntry> entries = history();
        return entries.size() == 2 && entries[0].title == "Episode 2";
    }, webTimeoutMs));
    EXPECT_EQ(history()[0].navigation.url()->absoluteString(), server.url("/watch?episode=2"));
}

TEST_F(AppBridge, eachPageKeepsTheTitleItShowsWhateverThePageBeforeItOrItsFirstTitle)
{
    const auto titled = [](const QByteArray& title, const QByteArray& script = {}) {
        return test::CannedResponse{200, {{"Content-Type", "text/html"}},
                                    "<html><head><title>" + title + "</title><script>" + script + "</script></head><body></body></html>"};
    };
    // A site that titles all its pages alike, and a page that names what it shows once it knows.
    server.setResponse("/first", titled("The Channel"));
    server.setResponse("/second", titled("The Channel"));
    server.setResponse("/late", titled("Loading", "setTimeout(function () { document.title = 'The Film'; }, 300);"));
    // Finds a visit by its full address. The fallback text lets a failure message tell a missing
    // visit from an empty title.
    const auto storedTitle = [&](const QString& path) {
        for (const HistoryEntry& entry : history()) {
            if (entry.navigation.url() && entry.navigation.url()->absoluteString() == server.url(path))
                return entry.title;
        }
        return QStringLiteral("(no visit)");
    };
    // The first two pages share a title, so a recorder waiting for the title to differ from the
    // previous page's would fail on /second.
    const struct {
        const char* path;
        QString title;
    } rows[] = {{"/first", "The Channel"}, {"/second", "The Channel"}, {"/late", "The Film"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        load(row.path);
        EXPECT_TRUE(runMainQueueUntil([&] { return storedTitle(row.path) == row.title; }, 15000)) << qPrintable(storedTitle(row.path));
    }
    // Going on keeps what each page was titled.
    for (const auto& row : rows)
        EXPECT_EQ(storedTitle(row.path), row.title) << row.path;
}

TEST_F(AppBridge, preferencesAreReadForThePage)
{
    load("/watch");
    // The whole text is compared, so an extra key fails too. The store is new for each test, so
    // these are the values used when nothing has been saved.
    EXPECT_EQ(run("JSON.stringify(__lumivastPlugins__.PreferencesWebPlugin.getPreferences(0))").toString(),
              R"({"adBlockerForHulu":true,"adBlockerForYoutube":true})");

    preferences->update({{"adBlockerForHulu", false}});
    ASSERT_TRUE(runMainQueueUntil([&] { return !BoolPreference(preferences, preference::adBlockerForHulu).value(); }));
    EXPECT_EQ(run("JSON.stringify(__lumivastPlugins__.PreferencesWebPlugin.getPreferences(0))").toString(),
              R"({"adBlockerForHulu":false,"adBlockerForYoutube":true})");

    run("__lumivastPlugins__.PreferencesWebPlugin.setInProductionMode(0); 1");
    // The log is checked right after this wait, so its line must be written by the time the flag
    // is seen.
    ASSERT_TRUE(runMainQueueUntil([&] { return flags->inProduction; }, webTimeoutMs));
    EXPECT_TRUE(output.contains("Set in production mode"));
}

TEST_F(AppBridge, thePositionIsAnsweredLaterOnTheMainQueue)
{
    load("/watch");
    // run does not wait for promises, so the answer is parked in a global, with null meaning that
    // none has come yet.
    run("window.position = null; __lumivastPlugins__.GeolocationWebPlugin.asyncGetCurrentPosition()"
        "  .then(function (p) { window.position = JSON.stringify(p); }); 1");
    QVariant position;
    ASSERT_TRUE(runMainQueueUntil([&] {
        // Each poll runs the main queue inside the outer wait, so the timer can fire in either
        // one.
        position = run("window.position");
        return position.isValid() && !position.isNull();
    }, webTimeoutMs));
    EXPECT_EQ(position.toString(), R"({"coords":{"latitude":47.25,"longitude":8.5},"timestamp":1700000000123})");
    EXPECT_TRUE(FixedGeolocation::answeredOnMainThread);
}

TEST_F(AppBridge, styleSheetsAreInjectedAndNamesOutsideTheirFolderRefused)
{
    load("/watch");
    ASSERT_TRUE(runMainQueueUntil([&] {
        return run("document.querySelectorAll('style[data-lmv-sheet]').length", QWebEngineScript::MainWorld).toInt() == 2;
    }, webTimeoutMs));
    EXPECT_TRUE(run("__lumivastPlugins__.CSSWebPlugin.getCSS('styles/lumivast')").toString().contains("html.lmv_PIP"));

    // One name climbs out with "..", the other is absolute. Both yield null, and the log repeats
    // the name as requested.
    EXPECT_TRUE(run("__lumivastPlugins__.CSSWebPlugin.getCSS('../resources/Info.plist')").isNull());
    EXPECT_TRUE(run("__lumivastPlugins__.CSSWebPlugin.getCSS('/etc/ssl/openssl')").isNull());
    EXPECT_TRUE(output.contains("Could not find file named ../resources/Info.plist"));
    EXPECT_TRUE(output.contains("Could not find file named /etc/ssl/openssl"));

    // The flag applies from the next call on, without a reload.
    flags->inProduction = true;
    EXPECT_EQ(run("__lumivastPlugins__.CSSWebPlugin.getCSS('styles/customizations/common')").toString(), "");
}

TEST_F(AppBridge, theSiteSelectorIsShownOnRequestAndThePageToldOfIt)
{
    // A page is white by default, so without this the wait below would succeed at once and prove
    // nothing.
    page.setBackgroundColor(Qt::transparent);
    load("/watch");
    // Once the document is interactive the page paints its own background.
    ASSERT_TRUE(runMainQueueUntil([&] { return page.backgroundColor() == QColor(Qt::white); }, webTimeoutMs));
    run("__ChromeWebPlugin__.applyMediaType('print'); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return page.property("mediaType") == QVariant("print"); }, webTimeoutMs));

    EXPECT_EQ(run("__ChromeWebPlugin__.siteSelectorVisible").toBool(), false);
    run("__ChromeWebPlugin__.showSiteSelector(); 1");
    // The request makes a round trip: the service changes its state, then the plug-in sets the
    // flag in the page. Separate waits show which half failed.
    ASSERT_TRUE(runMainQueueUntil([&] { return chrome->state().siteSelectorVisible; }, webTimeoutMs));
    ASSERT_TRUE(runMainQueueUntil([&] { return run("__ChromeWebPlugin__.siteSelectorVisible").toBool(); }, webTimeoutMs));

    chrome->hideSiteSelector();
    ASSERT_TRUE(runMainQueueUntil([&] { return !run("__ChromeWebPlugin__.siteSelectorVisible").toBool(); }, webTimeoutMs));
    // The flag lives in the bridge's world; the site cannot see it.
    EXPECT_EQ(run("typeof window.__ChromeWebPlugin__", QWebEngineScript::MainWorld).toString(), "undefined");
}

TEST_F(AppBridge, thePagesVideoIsReportedToTheDelegate)
{
    load("/watch");
    // Searches the whole list, as other reports may come first.
    ASSERT_TRUE(runMainQueueUntil([&] { return videos.states.contains("1 1 1"); }, webTimeoutMs));
    ASSERT_TRUE(runMainQueueUntil([&] { return videos.volumes.contains("1 1"); }, webTimeoutMs));

    run("__lumivastPlugins__.VideosWebPlugin.setVideoVisible({visible: true, paused: false, playbackRate: 1.5}); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return videos.states.contains("1 0 1.5"); }, webTimeoutMs));
}

TEST(LMVWKPreferences, turnsOnFullScreenAndPlugins)
{
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    // Both start switched off, so the checks depend on apply and not on engine defaults.
    page.settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    page.settings()->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    const bool javascript = page.settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
    LMVWKPreferences::apply(*page.settings());
    EXPECT_TRUE(page.settings()->testAttribute(QWebEngineSettings::FullScreenSupportEnabled));
    EXPECT_TRUE(page.settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
    EXPECT_EQ(page.settings()->testAttribute(QWebEngineSettings::JavascriptEnabled), javascript);
}
