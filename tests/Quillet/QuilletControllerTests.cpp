/*
 * Runs the bridge between page scripts and plug-ins in a real web engine page fed by a local HTTP
 * server. BridgeFixture puts a controller over the application's own resources, its helpers drive
 * the page and turn the event loop until an answer is in, and the tests compare what the page got
 * with what EchoPlugin and the delegate recorded. Two JavaScript worlds matter throughout: the
 * application world, where the bridge lives, and the main world of the site's own scripts, which
 * must see none of it. Tests without the fixture build their own page, for a changing script
 * server and for file inputs.
 */
#include "Quillet/JavascriptEngine.h"
#include "Quillet/QuilletController.h"
#include "Quillet/QuilletWebPage.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/TestPlugin.h"

#include "ConsoleCapture.h"
#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>

#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

using namespace quillet;
using lumivast::test::CannedResponse;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;
using lumivast::test::TestHttpServer;

namespace {

// A ceiling and not a delay: the waits end as soon as their condition holds.
constexpr int webTimeoutMs = 60000;

// Answers asynchronously and counts every call that reaches it.
class EchoPlugin : public WebPlugin {
public:
    EchoPlugin()
    {
        // The completion is copied into the timer's lambda because it has to outlive this call.
        // The answer comes 10 ms later, when the call from the page has long returned.
        declareAsync("asyncHello:", [this](const Arguments&, const Completion& completion) {
            calls << "asyncHello:";
            QTimer::singleShot(10, [completion] { completion(QStringLiteral("World")); });
        });
        // Completes within the call itself, with a value of a local type that has no JSON form.
        declareAsync("asyncFail:", [this](const Arguments&, const Completion& completion) {
            calls << "asyncFail:";
            struct Opaque {};
            completion(std::any(Opaque{}));
        });
        // The call is noted before it is counted, so the first call of all answers 1, and one that
        // follows an asyncHello answers 2.
        declareGetter("getCount:", [this](const Arguments&) {
            calls << "getCount:";
            return std::any(calls.size());
        });
        // Keeps the arguments in the entry: a call with [1] is noted as "record:[1]", one without
        // arguments as "record:".
        declareAction("record:", [this](const Arguments& arguments) {
            calls << "record:" + (arguments ? arguments->description() : QString());
        });
    }

    void willLoad(const QUrl& url, JavascriptEngine&, QWebEnginePage*) override { loads << url; }

    QStringList calls;
    QList<QUrl> loads;
};

// Plays the owner of the page: it notes prompts and navigations, answers the former with a fixed
// text and allows all of the latter. With handBack set it passes the prompt on to the controller
// instead, so controller must be set before such a prompt arrives.
class RecordingDelegate : public QuilletControllerDelegate {
public:
    std::optional<QString> javaScriptPrompt(const QUrl&, const QString& message, const QString& defaultText) override
    {
        prompts << message;
        if (handBack)
            return controller->handlePrompt({}, message, defaultText);
        return QStringLiteral("from the owner");
    }
    bool acceptNavigationRequest(const QUrl& url, QWebEnginePage::NavigationType, bool isMainFrame) override
    {
        navigations << (isMainFrame ? "main " : "frame ") + url.path();
        return true;
    }

    QStringList prompts;
    QStringList navigations;
    bool handBack = false;
    QuilletController* controller = nullptr;
};

// The prompt text is shaped like a bridge call for a method that EchoPlugin does have, so a bridge
// that listened to prompts would leave a trace in its calls. typeof gives "undefined" for an
// unknown name instead of throwing. The message listener is installed before the iframe is parsed,
// so the frame's report cannot come too early.
const char* const sitePage = R"(<html><head><title>site</title></head><body>
<script>
  // What the site's own scripts can see and do.
  window.siteReport = {
    qt: typeof qt,
    bridge: typeof window.__quilletBridge__,
    plugins: typeof window.__lumivastPlugins__,
    prompt: prompt(JSON.stringify({plugin: 'EchoPlugin', method: 'getCount', args: [1]}), 'site default')
  };
  window.frameReports = [];
  window.addEventListener('message', function (event) { window.frameReports.push(event.data); });
</script>
<iframe src="/frame"></iframe>
</body></html>)";

// Takes the same four readings inside a sub frame and sends them up by message; '*' delivers it
// whatever the parent's origin is.
const char* const framePage = R"(<html><body><script>
  parent.postMessage({
    qt: typeof qt,
    bridge: typeof window.__quilletBridge__,
    plugins: typeof window.__lumivastPlugins__,
    prompt: prompt(JSON.stringify({plugin: 'EchoPlugin', method: 'getCount', args: [1]}), 'frame default')
  }, '*');
</script></body></html>)";

// The order of the members matters, as they are destroyed from the last to the first: the
// controller goes before the delegate and the page it was given, and the page goes before its
// profile, which Qt requires to outlive it.
struct BridgeFixture : ::testing::Test {
    TestHttpServer server;
    QWebEngineProfile profile; // off the record
    QuilletWebPage page{&profile};
    RecordingDelegate delegate;
    std::shared_ptr<EchoPlugin> echo = std::make_shared<EchoPlugin>();
    std::unique_ptr<QuilletController> controller;

    void SetUp() override
    {
        server.setResponse("/site", {200, {{"Content-Type", "text/html"}}, sitePage});
        server.setResponse("/frame", {200, {{"Content-Type", "text/html"}}, framePage});
        // The second EchoPlugin shares the name of echo but has its own list, so a call that
        // landed there would be missing from echo->calls.
        controller = std::make_unique<QuilletController>(
            &page, &delegate, QuilletController::Plugins{std::make_shared<TestPlugin>(), echo, std::make_shared<EchoPlugin>()},
            std::make_shared<BundleResourceDirectory>(LUMIVAST_APP_RESOURCES), "3.2");
        // The delegate can learn of the controller only after it is built, and needs it before the
        // first page can open a prompt.
        delegate.controller = controller.get();
        controller->setup();
    }

    // Turns the event loop until the load has ended and requires that it succeeded. The connection
    // is cut afterwards because its lambda writes to locals of this call. A failed ASSERT leaves
    // only this helper, not the test that called it.
    void load(const QString& path)
    {
        bool finished = false;
        bool ok = false;
        const QMetaObject::Connection connection = QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool success) {
            finished = true;
            ok = success;
        });
        page.load(QUrl(server.url(path)));
        ASSERT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs));
        QObject::disconnect(connection);
        ASSERT_TRUE(ok);
    }

    // Makes a plain return value of an asynchronous evaluation by turning the event loop until the
    // callback has run. The done flag is needed because undefined and null are proper results that
    // look like an unset value. Other events are handled during the wait, so plug-in calls and
    // answers can happen inside it.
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

    // Polls a value that a promise sets, in the bridge's world.
    QVariant awaitValue(const QString& expression)
    {
        QVariant value;
        // Undefined and null both count as "not there yet", so callers set their variable to null
        // before they start. On a timeout the last empty value is returned, and the caller's
        // comparison fails.
        runMainQueueUntil([&] {
            value = run(expression);
            return value.isValid() && !value.isNull();
        }, webTimeoutMs);
        return value;
    }
};

} // namespace

TEST_F(BridgeFixture, aScriptOfTheBridgeWorldCallsPluginsSynchronouslyAndAsynchronously)
{
    load("/site");

    // The argument is needed although its value is not: with one, the selector is getHello: and is
    // found, without one the call fails.
    EXPECT_EQ(run("__lumivastPlugins__.TestPlugin.getHello(0)").toString(), "World");

    // An async method is found with or without arguments, so none are given. The closing 1 makes
    // the script's own result a plain number instead of a promise.
    run("window.answer = null; __lumivastPlugins__.EchoPlugin.asyncHello()"
        "  .then(function (value) { window.answer = value; }, function (e) { window.answer = 'rejected ' + e; }); 1");
    EXPECT_EQ(awaitValue("window.answer").toString(), "World");
    EXPECT_EQ(echo->calls, QStringList{"asyncHello:"});

    // An answer that JSON cannot carry comes back as the serialization error.
    run("window.failure = null; __lumivastPlugins__.EchoPlugin.asyncFail()"
        "  .then(function (v) { window.failure = 'resolved ' + v; }, function (e) { window.failure = e.message; }); 1");
    EXPECT_EQ(awaitValue("window.failure").toString(), "Could not serialize result");

    EXPECT_EQ(run("window.__lmv_appVersion__").toString(), "3.2");
    EXPECT_EQ(run("window.quillet.ready").toBool(), true);
}

TEST_F(BridgeFixture, errorsReachThePageAsTheirTexts)
{
    load("/site");
    // The bridge's call gives back the text of a JavaScript expression, in which the quote of the
    // unknown name has to be escaped.
    EXPECT_EQ(run("window.__quilletBridge__.call({plugin: 'Missing\\'', method: 'getHello'})").toString(),
              "{error: 'no such plugin Missing\\''}");
    EXPECT_EQ(run("window.__quilletBridge__.call({plugin: 'TestPlugin', method: 'getHello'})").toString(),
              "{error: 'Could not run method'}");
    // The generated plug-in method turns the same error text into an exception, where call returns
    // it.
    EXPECT_EQ(run("try { __lumivastPlugins__.TestPlugin.getHello(); 'no error' } catch (e) { e.message }").toString(),
              "Could not run method");
    // An action has no value to give, and its answer is the plain text null.
    EXPECT_EQ(run("window.__quilletBridge__.call({plugin: 'EchoPlugin', method: 'record', args: [1]})").toString(), "null");
    // Only the first plug-in of a name answers.
    EXPECT_EQ(echo->calls, QStringList{"record:[1]"});
}

TEST_F(BridgeFixture, theSitesOwnWorldAndItsFramesReachNoPlugin)
{
    load("/site");
    // The frame's report is a message of its own and may arrive after the load has finished, so it
    // is awaited separately.
    ASSERT_TRUE(runMainQueueUntil([&] { return run("window.frameReports.length", QWebEngineScript::MainWorld).toInt() > 0; },
                                  webTimeoutMs));

    const QVariantMap site = run("window.siteReport", QWebEngineScript::MainWorld).toMap();
    EXPECT_EQ(site.value("qt").toString(), "undefined");
    EXPECT_EQ(site.value("bridge").toString(), "undefined");
    EXPECT_EQ(site.value("plugins").toString(), "undefined");
    EXPECT_EQ(site.value("prompt").toString(), "from the owner"); // an ordinary prompt, never a call

    const QVariantMap frame = run("window.frameReports[0]", QWebEngineScript::MainWorld).toMap();
    EXPECT_EQ(frame.value("qt").toString(), "undefined");
    EXPECT_EQ(frame.value("bridge").toString(), "undefined");
    EXPECT_EQ(frame.value("plugins").toString(), "undefined");
    EXPECT_EQ(frame.value("prompt").toString(), "from the owner");

    EXPECT_TRUE(echo->calls.isEmpty());
    // One prompt from the site and one from its frame, both put to the owner.
    EXPECT_EQ(delegate.prompts.size(), 2);
}

TEST_F(BridgeFixture, aPromptThatTheOwnerHandsBackGetsItsDefaultText)
{
    // The delegate now calls handlePrompt, which answers with the default text. The prompt still
    // holds a call for EchoPlugin, so the empty list below shows that this way round does not run
    // it either.
    delegate.handBack = true;
    load("/site");
    EXPECT_EQ(run("window.siteReport.prompt", QWebEngineScript::MainWorld).toString(), "site default");
    EXPECT_TRUE(echo->calls.isEmpty());
}

TEST_F(BridgeFixture, aCallbackIdThatIsNoPlainIdentifierGetsNoAnswerScript)
{
    load("/site");
    // The id tries to leave the index into pluginCallbacks. Pasted raw into an answer script, it
    // would call the function stored under 'x', which sets 'callback', and then run the assignment
    // of 'injected'. Either step would leave pwned set.
    run("window.pwned = null;"
        "window.__lumivastPlugins__.pluginCallbacks['x'] = function () { window.pwned = 'callback'; };"
        "window.__quilletBridge__.postMessage({plugin: 'EchoPlugin', method: 'asyncHello',"
        "  promise_uuid: \"x'](0);window.pwned='injected';//\"}); 1");
    // The method itself does run, so its call is awaited first. The answer would follow about 10
    // ms later, and since nothing announces its absence, the test gives it 300 ms before looking.
    ASSERT_TRUE(runMainQueueUntil([&] { return echo->calls.size() == 1; }, webTimeoutMs));
    runMainQueueFor(300);
    EXPECT_TRUE(run("window.pwned").isNull());
}

TEST_F(BridgeFixture, aMessageWithoutPromiseIdRunsTheMethodAndAnswersNothing)
{
    load("/site");
    quillet::test::ConsoleCapture console;
    // Four messages, of which two reach echo: no plug-in is called Nobody, and a bare string names
    // neither plug-in nor method.
    run("window.__quilletBridge__.postMessage({plugin: 'EchoPlugin', method: 'asyncHello'});"
        "window.__quilletBridge__.postMessage({plugin: 'EchoPlugin', method: 'getCount', args: []});"
        "window.__quilletBridge__.postMessage({plugin: 'Nobody', method: 'getCount', args: []});"
        "window.__quilletBridge__.postMessage('no call'); 1");
    ASSERT_TRUE(runMainQueueUntil([&] { return echo->calls.size() == 2; }, webTimeoutMs));
    EXPECT_EQ(echo->calls, (QStringList{"asyncHello:", "getCount:"}));
    // With no promise to settle, the getter's value goes to the console. It is 2 because
    // asyncHello was noted before getCount counted.
    ASSERT_TRUE(runMainQueueUntil([&] { return console.lines.contains("Result: 2"); }, webTimeoutMs));
}

TEST_F(BridgeFixture, mainFrameNavigationsTellThePluginsAndReinstallTheScripts)
{
    load("/site");
    // Plug-ins hear of the main frame alone: /frame is absent from this list, although the
    // delegate was asked about both.
    EXPECT_EQ(echo->loads, QList<QUrl>{QUrl(server.url("/site"))});
    EXPECT_TRUE(delegate.navigations.contains("main /site"));
    EXPECT_TRUE(delegate.navigations.contains("frame /frame"));

    // A second page gets the bridge again.
    server.setResponse("/other", {200, {{"Content-Type", "text/html"}}, "<html><body>other</body></html>"});
    load("/other");
    EXPECT_EQ(echo->loads.size(), 2);
    EXPECT_EQ(run("__lumivastPlugins__.TestPlugin.getHello(0)").toString(), "World");
    // Still three after a second navigation, so a reinstallation replaces the scripts and does not
    // add to them.
    EXPECT_EQ(page.scripts().count(), 3); // transport, bridge scripts, version and style injector
}

TEST(QuilletController, theFirstNavigationUsesTheScriptsOfSetupAndLaterOnesReadThemAgain)
{
    // A development server for the scripts, whose main script changes with each reading.
    TestHttpServer server;
    // Counts how often the main script was fetched. The number is also written into the script
    // served, so an installed or running script tells which reading it came from.
    std::atomic<int> mainScriptReadings = 0;
    server.setHandler([&](const lumivast::test::RecordedRequest& request) -> CannedResponse {
        if (request.path == "/dev/quilletPlugin.js")
            return {200, {{"Content-Type", "text/javascript"}}, "window.__lumivastPlugins__ = {add: function () {}};"};
        if (request.path == "/dev/quillet.js")
            return {200, {{"Content-Type", "text/javascript"}},
                    "window.mainReading = " + QByteArray::number(++mainScriptReadings) + ";"};
        if (request.path.startsWith("/page"))
            return {200, {{"Content-Type", "text/html"}}, "<html><body>page</body></html>"};
        return {404, {}, {}};
    });
    QWebEngineProfile profile;
    QuilletWebPage page(&profile);
    RecordingDelegate delegate;
    QuilletController controller(&page, &delegate, {std::make_shared<TestPlugin>()},
                                 std::make_shared<HTTPResourceDirectory>(QUrl(server.url("/dev/")), nullptr), "1");
    delegate.controller = &controller;
    // Cuts the number out of the installed source, between the assignment and the next semicolon:
    // "window.mainReading = 2;" gives 2. A result of 0 means that no script of that name is
    // installed.
    const auto mainScriptReading = [&] {
        for (const QWebEngineScript& script : page.scripts().toList()) {
            if (script.name() == "quillet-plugins")
                return script.sourceCode().section("window.mainReading = ", 1, 1).section(';', 0, 0).toInt();
        }
        return 0;
    };
    const auto load = [&](const QString& path) {
        bool finished = false;
        const QMetaObject::Connection connection =
            QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool) { finished = true; });
        page.load(QUrl(server.url(path)));
        EXPECT_TRUE(runMainQueueUntil([&] { return finished; }, webTimeoutMs)) << qPrintable(path);
        QObject::disconnect(connection);
    };
    const auto runInBridgeWorld = [&](const QString& script) {
        QVariant result;
        bool done = false;
        page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(runMainQueueUntil([&] { return done; }, webTimeoutMs));
        return result;
    };

    // setup reads and installs the scripts at once, before there is any page to load.
    controller.setup();
    EXPECT_EQ(mainScriptReadings, 1);
    EXPECT_EQ(page.scripts().count(), 2); // the transport and the bridge scripts

    load("/page/first");
    EXPECT_TRUE(delegate.navigations.contains("main /page/first"));
    EXPECT_EQ(mainScriptReadings, 1) << "the first navigation read the scripts again";
    EXPECT_EQ(runInBridgeWorld("window.mainReading").toInt(), 1);

    load("/page/second");
    // From the second navigation on the scripts are read again. The two checks that follow tell
    // the installed source from what the page really ran; a replacement that came too late for the
    // document would pass the first and fail the second.
    EXPECT_EQ(mainScriptReadings, 2);
    EXPECT_EQ(mainScriptReading(), 2);
    EXPECT_EQ(runInBridgeWorld("window.mainReading").toInt(), 2);
    EXPECT_EQ(page.scripts().count(), 2);
}

TEST_F(BridgeFixture, afterTearDownMessagesReachNoPlugin)
{
    load("/site");
    // The loaded document keeps its bridge objects, so its scripts can still post and call; only
    // the plug-ins behind them are gone.
    controller->tearDown();
    EXPECT_TRUE(controller->plugins().empty());
    run("window.__quilletBridge__.postMessage({plugin: 'EchoPlugin', method: 'record', args: [1]}); 1");
    runMainQueueFor(300);
    EXPECT_TRUE(echo->calls.isEmpty());
    // The synchronous way still answers after the tear-down, with the same text as for a name that
    // was never registered.
    EXPECT_EQ(run("window.__quilletBridge__.call({plugin: 'TestPlugin', method: 'getHello', args: [0]})").toString(),
              "{error: 'no such plugin TestPlugin'}");
}

TEST_F(BridgeFixture, pluginsEvaluateScriptsInTheBridgeWorld)
{
    load("/site");
    // This gives no result back, so the script leaves its finding in a variable that is then
    // polled.
    controller->evaluateJavascript("window.fromNative = __lumivastPlugins__ ? 'bridge world' : 'elsewhere'");
    EXPECT_EQ(awaitValue("window.fromNative").toString(), "bridge world");
    EXPECT_TRUE(run("window.fromNative", QWebEngineScript::MainWorld).isNull());
}

namespace {

// Reaches the page's file-panel entry the way the engine does.
class FileInputPage : public QuilletWebPage {
public:
    using QuilletWebPage::QuilletWebPage;
    using QuilletWebPage::chooseFiles;
};

} // namespace

TEST(QuilletController, answersFileInputsWithItsOwnPanelOnlyInAWindow)
{
    QWebEngineProfile profile;
    FileInputPage page(&profile);
    RecordingDelegate delegate;
    QuilletController controller(&page, &delegate, {}, std::make_shared<BundleResourceDirectory>(LUMIVAST_APP_RESOURCES));
    controller.setup();
    QList<QWidget*> shownOn;
    // Replaces the panel with one that opens no dialog, which would block the test, and that
    // answers by mode, so the result also shows that the mode was passed on.
    controller.setFilePanel([&](QWidget* window, const QuilletController::FilePanelRequest& request) {
        shownOn << window;
        return request.mode == QWebEnginePage::FileSelectOpenMultiple ? QStringList{"/tmp/a.mp4", "/tmp/b.mp4"} : QStringList();
    });

    quillet::test::ConsoleCapture console;
    // Without a view the page has no window to put a panel on: the request is written to the
    // console and answered with no files, and the panel is not asked.
    EXPECT_TRUE(page.chooseFiles(QWebEnginePage::FileSelectOpenMultiple, {}, {"video/mp4"}).isEmpty());
    EXPECT_EQ(console.lines, QStringList{"open"});
    EXPECT_TRUE(shownOn.isEmpty());

    QWebEngineView view;
    view.setPage(&page);
    EXPECT_EQ(page.chooseFiles(QWebEnginePage::FileSelectOpenMultiple, {}, {"video/mp4"}),
              (QStringList{"/tmp/a.mp4", "/tmp/b.mp4"}));
    EXPECT_EQ(shownOn, QList<QWidget*>{&view});
    // The first line belongs to the request made without a window. This one writes "open" as well,
    // and then a description of what the panel was asked for.
    EXPECT_EQ(console.lines.mid(1), (QStringList{"open", "run open panel {mode: openMultiple, oldFiles: [], acceptedMimeTypes: [video/mp4]}"}));
    // The page is a local of this test, so it is taken out of the view before both are destroyed.
    view.setPage(nullptr);
}
