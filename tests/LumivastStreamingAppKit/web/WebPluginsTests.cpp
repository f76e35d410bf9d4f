/*
 * Tests the plug-ins without a web engine by calling handle with the arguments a page would send.
 * Small recorders stand in for the services, the delegate and the script engine, and keep what
 * they receive as lines of text, so that order and repeats can be compared exactly. Log output is
 * captured the same way, because several kinds of bad input show up only there. Calls take effect
 * before handle returns, so nothing here waits on an event loop.
 */
#include "LumivastStreamingAppKit/core/GeolocationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/CSSWebPlugin.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/ChromeWebPlugin.h"
#include "LumivastStreamingAppKit/web/GeolocationWebPlugin.h"
#include "LumivastStreamingAppKit/web/HistoryWebPlugin.h"
#include "LumivastStreamingAppKit/web/VideosWebPlugin.h"

#include "Quillet/JavascriptEngine.h"
#include "Quillet/ResourceDirectory.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using quillet::AnyCodable;
using quillet::WebPlugin;
using platform::Url;

namespace {

// Standard output, line by line.
struct OutputLines {
    // Must stay above sink, whose lambda appends to it: this way the list is built first and
    // destroyed last.
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput,
                                 [this](const QString& line) { lines << line; }};
};

// handle expects the list of call arguments, so a single argument has to be wrapped in an array of
// one.
WebPlugin::Arguments one(const AnyCodable& element)
{
    return AnyCodable::array({element});
}

// Stores scripts in the order received and never runs them.
class RecordingEngine : public quillet::JavascriptEngine {
public:
    void evaluateJavascript(const QString& script) override { scripts << script; }
    QStringList scripts;
};

// Has a single flag; tests set inProduction directly, and any other identifier reads as off.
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

// Records titles; the visits themselves go to the plug-in's recorder.
class TitleRecorder : public SiteService {
public:
    std::optional<Navigation> selectedNavigation() const override { return std::nullopt; }
    std::optional<Navigation> storedSelectedNavigation() const override { return std::nullopt; }
    void setSelectedNavigation(const Navigation&, const std::optional<Url>&, SiteServiceTab) override {}
    SiteServiceTab activeTab() const override { return SiteServiceTab::browser; }
    void setActiveTab(SiteServiceTab) override {}
    const std::optional<Url>& selectedNavigationFullURL() const override { return m_none; }
    platform::NotificationToken observeSiteChanges(std::function<void(const std::optional<Navigation>&)>) override { return {}; }
    platform::NotificationToken observeHistoryChanges(std::function<void(const platform::Notification&)>) override { return {}; }
    // One line per write, so a title written twice shows up twice.
    void updateHistoryTitle(const QString& title, const Url& url) override { titles << title + " @ " + url.absoluteString(); }
    void deleteHistoryEntry(const HistoryEntry&) override {}
    void clearHistory() override {}
    void reset() override {}

    QStringList titles;

private:
    // Needed because selectedNavigationFullURL returns a reference, which must point to something
    // that outlives the call.
    std::optional<Url> m_none;
};

// Joins the plug-in to its two outlets: titles go to site, visits to the callback that fills
// visits. Both are declared before plugin because its initializer uses them.
struct History {
    std::shared_ptr<TitleRecorder> site = std::make_shared<TitleRecorder>();
    QStringList visits;
    HistoryWebPlugin plugin{site, [this](const Url& url) { visits << url.absoluteString(); }};

    void call(const char* method, const AnyCodable& argument) { plugin.handle(method, one(argument)); }
    void add(const char* url) { call("addToHistory", AnyCodable::dictionary({{"url", url}})); }
    void title(const char* title, const char* url, bool force = false)
    {
        call("setMediaTitle", AnyCodable::dictionary({{"title", title}, {"url", url}, {"force", force}}));
    }
};

// Like the states a page reports, but with the zoom flag as a fourth field: "1 0 1.5 1" is
// visible, playing, rate 1.5, zoomable.
class VideoRecorder : public VideosWebPluginDelegate {
public:
    void videoStateDidChange(bool visible, bool paused, std::optional<float> rate, bool zoomable) override
    {
        states << QStringLiteral("%1 %2 %3 %4").arg(visible).arg(paused).arg(rate ? QString::number(*rate) : "none").arg(zoomable);
    }
    void volumeDidChange(double volume, bool muted) override { volumes << QStringLiteral("%1 %2").arg(volume).arg(muted); }

    QStringList states;
    QStringList volumes;
};

} // namespace

TEST(HistoryWebPlugin, recordsEachNewAddressOnceAndWritesTheTitleOfThePreviousOneFirst)
{
    History history;
    history.add("https://site.test/a");
    history.add("https://site.test/a");
    EXPECT_EQ(history.visits, QStringList{"https://site.test/a"});

    // The first title for the recorded address is written and the second dropped, unless force is
    // set. Three calls therefore leave two titles.
    history.title("A", "https://site.test/a");
    history.title("A again", "https://site.test/a"); // the title now belongs to the recorded URL
    history.title("A forced", "https://site.test/a", true);
    EXPECT_EQ(history.site->titles, (QStringList{"A @ https://site.test/a", "A forced @ https://site.test/a"}));

    // A title announced before its page is recorded is written again once the page after it is.
    History early;
    // While /a is current, the title for /b is written at once. Adding /b writes nothing more, and
    // only moving on to /c writes B again, this time after the visit to /b exists.
    early.add("https://site.test/a");
    early.title("B", "https://site.test/b");
    early.add("https://site.test/b");
    EXPECT_EQ(early.site->titles, QStringList{"B @ https://site.test/b"});
    early.add("https://site.test/c");
    EXPECT_EQ(early.site->titles, (QStringList{"B @ https://site.test/b", "B @ https://site.test/b"}));
    EXPECT_EQ(early.visits, (QStringList{"https://site.test/a", "https://site.test/b", "https://site.test/c"}));
}

TEST(HistoryWebPlugin, recordsOnlyWebAddresses)
{
    History history;
    // Five addresses have a scheme other than http or https, and the sixth has no host. None may
    // become a visit or the current address.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "about:blank", "data:text/html,x",
                                "lumivastStreaming://NETFLIX_URL", "https:///no-host"}) {
        SCOPED_TRACE(address);
        history.add(address);
    }
    EXPECT_TRUE(history.visits.isEmpty());
    EXPECT_EQ(history.plugin.currentHistoryURL(), std::nullopt);
    // The scheme is matched without regard to case, and the address is recorded exactly as given.
    history.add("HTTP://site.test/");
    EXPECT_EQ(history.visits, QStringList{"HTTP://site.test/"});
}

TEST(HistoryWebPlugin, takesTitlesOfOneSiteFromTheFiledTable)
{
    History history;
    // Titles are filed by id, and a later one replaces an earlier one: "Show" wins over "Old" for
    // 123, the id that ends the address below. The title sent with setMediaTitle is not used for
    // this address.
    history.call("addTitlePayload", AnyCodable::dictionary({{"title", "Old"}, {"id", "123"}}));
    history.call("addTitlePayload", AnyCodable::dictionary({{"title", "Show"}, {"id", "123"}}));
    history.title("Ignored", "https://play.hbomax.test/episode/123");
    history.add("https://play.hbomax.test/episode/123");
    history.add("https://play.hbomax.test/episode/123"); // the filed title is applied again
    EXPECT_EQ(history.site->titles, (QStringList{"Show @ https://play.hbomax.test/episode/123",
                                                 "Show @ https://play.hbomax.test/episode/123"}));
}

TEST(HistoryWebPlugin, recordsTheTitleOnScreenOfTheOtherSiteOnRequest)
{
    History history;
    // Nothing has been announced as on screen yet, so the request has no effect.
    history.plugin.handle("addCurrentPrimeContentToHistory", std::nullopt);
    EXPECT_TRUE(history.visits.isEmpty());

    history.call("addTitlePayload", AnyCodable::dictionary({{"title", "Film"}, {"id", "B01"}}));
    // The shared id B01 links the filed title to this address, so the request below records both a
    // visit and a title. The plug-in's current address stays empty all the same.
    history.call("setCurrentPrimeVideoContent", AnyCodable::dictionary({{"id", "B01"}, {"url", "https://video.test/d/B01"}}));
    history.plugin.handle("addCurrentPrimeContentToHistory", std::nullopt);
    EXPECT_EQ(history.visits, QStringList{"https://video.test/d/B01"});
    EXPECT_EQ(history.site->titles, QStringList{"Film @ https://video.test/d/B01"});
    EXPECT_EQ(history.plugin.currentHistoryURL(), std::nullopt);
}

TEST(HistoryWebPlugin, badArgumentsWriteTheirLinesAndChangeNothing)
{
    struct Row {
        const char* method;
        AnyCodable argument;
        const char* line; // "" for none
    };
    // The rows cover a value of the wrong type, text that is no URL, a bare string in place of a
    // dictionary, and missing keys. A title without its address is dropped silently, hence the
    // empty line.
    const Row rows[] = {
        {"addToHistory", AnyCodable::dictionary({{"url", 1}}), "Wrong parameter:"},
        {"addToHistory", AnyCodable::dictionary({{"url", "not a url"}}), "Wrong parameter:"},
        {"addToHistory", "https://site.test/", "Wrong parameter:"},
        {"addTitlePayload", AnyCodable::dictionary({{"title", "T"}}), "Wrong parameter:"},
        {"setCurrentPrimeVideoContent", AnyCodable::dictionary({{"id", "B01"}}), "Wrong prime video parameter:"},
        {"setMediaTitle", AnyCodable::dictionary({{"title", "T"}}), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        // Built anew for each row, so nothing carries over from the row before.
        History history;
        OutputLines output;
        history.call(row.method, row.argument);
        EXPECT_EQ(output.lines, QString(row.line).isEmpty() ? QStringList() : QStringList{row.line});
        EXPECT_TRUE(history.visits.isEmpty());
        EXPECT_TRUE(history.site->titles.isEmpty());
    }
}

TEST(VideosWebPlugin, passesTheReportedStateWithDefaultsForWhatIsMissing)
{
    VideoRecorder recorder;
    VideosWebPlugin plugin(recorder.weakReference());
    // An empty dictionary is valid and gives all defaults: hidden, playing, no rate, not zoomable.
    plugin.handle("setVideoVisible", one(AnyCodable::dictionary({})));
    // Types are strict for booleans: paused sent as the number 1 counts as missing and becomes 0.
    // Likewise the rate "2" below is text and becomes none, while the integer 2 is accepted.
    plugin.handle("setVideoVisible", one(AnyCodable::dictionary({{"visible", true}, {"paused", 1}, {"playbackRate", 1.5},
                                                                  {"isZoomable", true}})));
    plugin.handle("setVideoVisible", one(AnyCodable::dictionary({{"visible", true}, {"playbackRate", "2"}})));
    plugin.handle("setVideoVisible", one(AnyCodable::dictionary({{"playbackRate", 2}})));
    EXPECT_EQ(recorder.states, (QStringList{"0 0 none 0", "1 0 1.5 1", "1 0 none 0", "0 0 2 0"}));

    OutputLines output;
    // Seven calls, four lines: no argument, a bare string, a volume without its mute flag and an
    // address that is no URL are each reported. Unlike the video state, the volume has no
    // defaults, so both keys are required.
    plugin.handle("setVideoVisible", AnyCodable::array({}));
    plugin.handle("setVideoVisible", one("visible"));
    plugin.handle("setVolumeValue", one(AnyCodable::dictionary({{"volume", 0.5}})));
    plugin.handle("setVolumeValue", one(AnyCodable::dictionary({{"volume", 0.5}, {"isVolumeMuted", true}})));
    plugin.handle("trackPlayEvent", one("https://site.test/watch"));
    plugin.handle("trackPlayEvent", one("no host"));
    EXPECT_EQ(output.lines, (QStringList{"Wrong parameter", "Wrong parameter", "Wrong parameter:", "Wrong parameter"}));
    EXPECT_EQ(recorder.volumes, QStringList{"0.5 1"});
    EXPECT_EQ(recorder.states.size(), 4);
}

TEST(VideosWebPlugin, aDelegateThatIsGoneHearsNothing)
{
    // Held by pointer so that it can be destroyed before the plug-in, which has only a weak
    // reference. The test passes if both calls return without touching it.
    auto recorder = std::make_unique<VideoRecorder>();
    VideosWebPlugin plugin(recorder->weakReference());
    recorder.reset();
    plugin.handle("setVideoVisible", one(AnyCodable::dictionary({{"visible", true}})));
    plugin.handle("setVolumeValue", one(AnyCodable::dictionary({{"volume", 1}, {"isVolumeMuted", false}})));
}

TEST(CSSWebPlugin, servesStyleSheetsFromItsFolderOnly)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath("styles/customizations"));
    // Each file contains its own name, so an answer shows which file was read.
    for (const char* name : {"styles/base.css", "styles/customizations/site.css"}) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("/* ") + name + " */");
    }
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.css"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    // Closing writes the bytes to disk, so the file really has content when it is refused below.
    secret.close();

    auto container = std::make_shared<di::Container>([](const std::string&) {});
    auto flags = std::make_shared<Flags>();
    container->containerScope()->define<FeatureFlagsService>([flags](di::Resolver&) { return flags; });
    CSSWebPlugin plugin(std::make_shared<quillet::BundleResourceDirectory>(root.path()), container);
    const auto css = [&](const AnyCodable& name) { return plugin.handle("getCSS", one(name)).json(); };

    EXPECT_EQ(css("styles/base"), "{\n  \"value\": \"/* styles/base.css */\"\n}");
    EXPECT_EQ(css("styles/customizations/site"), "{\n  \"value\": \"/* styles/customizations/site.css */\"\n}");
    // In production a customization sheet is answered with empty text, not null, and the base
    // sheet is unchanged.
    flags->inProduction = true;
    EXPECT_EQ(css("styles/customizations/site"), "{\n  \"value\": \"\"\n}");
    EXPECT_EQ(css("styles/base"), "{\n  \"value\": \"/* styles/base.css */\"\n}");

    // The path leads from root to the existing file outside, without ".css", as the names passed
    // to getCSS leave the extension out.
    const QString traversal = QDir(root.path()).relativeFilePath(outside.filePath("secret"));
    struct Row {
        QString name;
        QString line;
    };
    // Names that climb out, absolute paths and Qt resource paths are refused just like a missing
    // file. So is "styles/../styles/base", although it would resolve to a file that was served
    // above: the ".." alone is enough.
    const Row rows[] = {
        {traversal, "Could not find file named " + traversal},
        {outside.filePath("secret"), "Could not find file named " + outside.filePath("secret")},
        {"styles/../styles/base", "Could not find file named styles/../styles/base"},
        {":/bundle/styles/lumivast", "Could not find file named :/bundle/styles/lumivast"},
        {"missing", "Could not find file named missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        OutputLines output;
        EXPECT_EQ(css(row.name), "{\n  \"value\": null\n}");
        EXPECT_EQ(output.lines, QStringList{row.line});
    }

    OutputLines output;
    // Bad arguments also give null, but with a different line than an unknown name.
    EXPECT_EQ(plugin.handle("getCSS", AnyCodable::array({})).json(), "{\n  \"value\": null\n}");
    EXPECT_EQ(css(3), "{\n  \"value\": null\n}");
    EXPECT_EQ(output.lines, (QStringList{"Wrong parameter (expecting [String])", "Wrong parameter (expecting [String])"}));
}

TEST(GeolocationWebPlugin, withoutAServiceTheCallStaysUnanswered)
{
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    GeolocationWebPlugin plugin(container);
    bool answered = false;
    // The container has no geolocation service. handle still returns at once with null, and the
    // callback, which would carry the position, is not called.
    EXPECT_EQ(plugin.handle("asyncGetCurrentPosition", std::nullopt, [&](const quillet::WebPluginCallResult&) { answered = true; })
                  .json(),
              "null");
    EXPECT_FALSE(answered);
}

TEST(ChromeWebPlugin, tellsThePageOfSelectorChangesOnceItHasAnEngine)
{
    auto chrome = std::make_shared<BaseChromeService>();
    auto pip = std::make_shared<BasePIPService>();
    auto plugin = std::make_shared<ChromeWebPlugin>(chrome, pip);
    RecordingEngine engine;

    chrome->showSiteSelector(); // no engine yet: reaches no page and is not replayed
    // The plug-in receives its engine here; the empty list afterwards shows that the earlier
    // change was not replayed.
    plugin->willLoad(QUrl("https://site.test/"), engine, nullptr);
    EXPECT_TRUE(engine.scripts.isEmpty());

    OutputLines output;
    plugin->handle("showSiteSelector", std::nullopt);
    plugin->handle("showSiteSelector", std::nullopt); // announced again while visible
    chrome->hideSiteSelector();
    EXPECT_EQ(engine.scripts, (QStringList{"__ChromeWebPlugin__.siteSelectorVisible = true;",
                                           "__ChromeWebPlugin__.siteSelectorVisible = true;",
                                           "__ChromeWebPlugin__.siteSelectorVisible = false;"}));
    EXPECT_EQ(output.lines.count("[ChromeWebPlugin] show site selector"), 2);

    // Changes without the selector bit, and requests during picture-in-picture, say nothing.
    chrome->onChangeObservationCenter().notify(ChromeStateChange{2}, chrome.get());
    // With picture-in-picture on, the request is dropped before it reaches the service: the state
    // stays hidden and the script count stays at 3.
    pip->setPIPState(PIPState::on(PIPMode::theater));
    plugin->handle("showSiteSelector", std::nullopt);
    EXPECT_EQ(engine.scripts.size(), 3);
    EXPECT_FALSE(chrome->state().siteSelectorVisible);

    // The registration ends with the plug-in.
    plugin.reset();
    // The service outlives the plug-in, so a leftover registration would be called here.
    chrome->showSiteSelector();
    EXPECT_EQ(chrome->onChangeObservationCenter().registrationCount(), 0u);
}
