/*
 * Checks how the page scripts are assembled and where their pieces are read from. Fixture lays out
 * a small resource folder in a temporary directory, tests drop or overwrite pieces of it, and the
 * assembled source is mostly compared letter by letter, so a changed separator or line break fails
 * here. Two tests hand the result to a real web engine page, one to run it and one to look at how
 * it is installed. The rest question the two resource directories themselves, over a folder and
 * over HTTP, the latter also through a local server.
 */
#include "Quillet/JSBridgeConfigurator.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/TestPlugin.h"

#include "ConsoleCapture.h"
#include "support/EventLoop.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

using namespace quillet;
using quillet::test::ConsoleCapture;
using lumivast::test::TestHttpServer;

namespace {

// The colon of the selector does not reach the page, which sees the method as getCSS. The script
// name leads to assets/_plugins/CSSWebPlugin.js, whose text is called with the registered plug-in
// as its argument.
class CSSWebPlugin : public WebPlugin {
public:
    CSSWebPlugin()
    {
        declareGetter("getCSS:", [](const Arguments&) { return std::any(); });
    }
    std::optional<QString> scriptName() const override { return QStringLiteral("CSSWebPlugin"); }
};

// A plug-in whose names try to end the literals they are pasted into.
class HostilePlugin : public WebPlugin {
public:
    HostilePlugin()
    {
        declareAction("x\"});window.pwned=1;//:", [](const Arguments&) {});
        declareAction(".cxx_destruct", [](const Arguments&) {});
    }
    // Pasted raw between double quotes, this would close the string, the object and the add call,
    // run the assignment and comment out what follows.
    QString name() const override { return QStringLiteral("Evil\"});window.pwned=1;//"); }
    // This one stays inside the console.debug argument: the quotes would turn the text into a
    // concatenation whose middle part is evaluated.
    std::optional<QString> scriptName() const override { return QStringLiteral("missing\"+(window.pwned=2)+\""); }
};

// The smallest resource folder the scripts are assembled from.
struct Fixture : ::testing::Test {
    // Removed together with the fixture, and each test gets a fixture of its own, so no test sees
    // the files of another.
    QTemporaryDir folder;

    // Overwrites what is there, which lets a test replace a single piece after writeAll. The
    // parent folders are made first because opening a file does not create them. A failed ASSERT
    // leaves only this helper, and the test goes on with the failure recorded. The content is
    // flushed when the file object goes out of scope, before a configurator reads it.
    void write(const QString& relativePath, const QByteArray& content)
    {
        const QString path = folder.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void writeAll()
    {
        // missing.js is listed here but never written, so the boot text covers a readable and an
        // absent file side by side.
        write("quilletAssets.json", R"({"directory": "assets", "boot": ["a.js", "missing.js"]})");
        write("assets/a.js", "BOOT_A;");
        write("quilletPlugin.js", "RUNTIME;");
        write("quillet.js", "MAIN;");
        write("injectcss.js", "INJECT;");
        write("assets/_plugins/CSSWebPlugin.js", "(COMPANION)");
    }

    JSBridgeConfigurator configurator(const QString& version = "2.1")
    {
        return JSBridgeConfigurator(std::make_shared<BundleResourceDirectory>(folder.path()), version);
    }
};

// The expected boot part. Each listed file gets a banner and a loading note, then its text or, for
// an absent file, an error line in its place. The loading note is written either way, so seeing it
// does not mean that the file was found.
const QString bootText = "\n/*----a.js---*/\nconsole.debug('loading a.js');\nBOOT_A;"
                         "\n/*----missing.js---*/\nconsole.debug('loading missing.js');\n"
                         "\nconsole.error('Could not find content for missing.js')\n";
// Ends the try block that holds the runtime, the registrations and the main script. The boot text
// stands before that block, so an exception thrown there is not caught by it.
const QString catchBlock = "\n    } catch(ex){\n        console.error(\"[QUILLET] plugins\", ex);\n    }";

} // namespace

// The order is part of the contract: the registrations call the object that the runtime creates, a
// companion script needs its plug-in registered, and the main script comes when all of them are in
// place.
TEST_F(Fixture, assemblesBootFilesRuntimeRegistrationsMainScriptAndInjector)
{
    writeAll();
    const JSBridgeConfigurator::Plugins plugins{std::make_shared<TestPlugin>(), std::make_shared<CSSWebPlugin>()};
    const std::vector<JSBridgeConfigurator::UserScript> scripts = configurator().userScripts(plugins);

    ASSERT_EQ(scripts.size(), 2u);
    // TestPlugin has no script name and contributes its add line only, while CSSWebPlugin's line
    // is followed by a debug note and the companion call. The closing _:null entry lets each real
    // method be written with a comma after it.
    EXPECT_EQ(scripts[0].source,
              bootText + "    try {\n        RUNTIME;"
                         "\n__lumivastPlugins__.add({name: \"TestPlugin\",methods: { init: {},getHello: {},_:null}});"
                         "\n__lumivastPlugins__.add({name: \"CSSWebPlugin\",methods: { init: {},getCSS: {},_:null}});"
                         "\nconsole.debug(\"[PLUGINS] CSSWebPlugin - running associated script\",\"CSSWebPlugin\");\n"
                         "(COMPANION)(__lumivastPlugins__.CSSWebPlugin);"
                         "\n        MAIN;" + catchBlock);
    EXPECT_EQ(scripts[1].source, "window.__lmv_appVersion__='2.1';INJECT;");
}

TEST_F(Fixture, withoutPluginsTheFirstScriptHasNoRegistration)
{
    writeAll();
    const auto scripts = configurator().userScripts({});
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_EQ(scripts[0].source, bootText + "    try {\n        RUNTIME;\n        MAIN;" + catchBlock);
}

TEST_F(Fixture, missingPiecesAreSaidAndTheRestIsStillInstalled)
{
    write("quilletPlugin.js", "RUNTIME;");
    write("quilletAssets.json", "{\"boot\": [\"a.js\"]}"); // no directory: no boot files at all
    ConsoleCapture console;
    const auto scripts = configurator("").userScripts({std::make_shared<CSSWebPlugin>()});

    // One script instead of two: without injectcss.js the second is dropped, and the version it
    // would have set goes with it.
    ASSERT_EQ(scripts.size(), 1u);
    // The absent companion leaves an empty text, so the plug-in in parentheses stands alone as an
    // expression without effect. The absent main script becomes an error line inside the try
    // block, and the registration before it still takes place.
    EXPECT_EQ(scripts[0].source,
              "    try {\n        RUNTIME;"
              "\n__lumivastPlugins__.add({name: \"CSSWebPlugin\",methods: { init: {},getCSS: {},_:null}});"
              "\nconsole.debug(\"[PLUGINS] CSSWebPlugin - running associated script\",\"CSSWebPlugin\");\n"
              "(__lumivastPlugins__.CSSWebPlugin);"
              "\n        console.error('[QUILLET] could not load quillet.js file');" + catchBlock);
    // The absent main script is reported in the page alone; the native console hears only about
    // the injector.
    EXPECT_EQ(console.lines, QStringList{"could not inject css"});
}

TEST_F(Fixture, aMissingRuntimeLeavesOutEveryRegistrationAndTheMainScript)
{
    writeAll();
    QFile::remove(folder.filePath("quilletPlugin.js"));
    ConsoleCapture console;
    const auto scripts = configurator("").userScripts({std::make_shared<TestPlugin>()});

    ASSERT_EQ(scripts.size(), 2u);
    // The registrations and the main script depend on the runtime, so they go with it, including
    // the try block around them. The boot text does not depend on it and stays.
    EXPECT_EQ(scripts[0].source, bootText + "console.error('[QUILLET] could not load quilletPlugin.js file');");
    // An empty version is written as '-', so the page finds a text there in any case.
    EXPECT_EQ(scripts[1].source, "window.__lmv_appVersion__='-';INJECT;");
    EXPECT_EQ(console.lines, QStringList{"Could not find quilletPlugin.js file"});
}

TEST_F(Fixture, aFileThatIsNoUtf8CountsAsMissing)
{
    writeAll();
    // The length of 6 is needed because the content holds a zero byte, at which the literal would
    // otherwise end. The literal is split since b, a and d are hex digits and would be read as
    // part of the \x00 escape.
    write("quillet.js", QByteArray("\xff\xfe\x00" "bad", 6));
    ConsoleCapture console;
    const auto scripts = configurator().userScripts({});
    EXPECT_TRUE(scripts[0].source.contains("console.error('[QUILLET] could not load quillet.js file');"));
    // The page gets the same error line as for an absent file, but a file that exists and cannot
    // be decoded is also named on the native console.
    EXPECT_EQ(console.lines, QStringList{"Could not load content for resource named quillet.js"});
}

TEST_F(Fixture, pastedNamesCannotEndTheirLiterals)
{
    writeAll();
    // A runtime just big enough for the registrations to run.
    write("quilletPlugin.js", "var __lumivastPlugins__ = {add: function (d) { this[d.name] = d.methods; }};");
    // The first name tries to end the banner comment, the second the string of the loading note.
    // Each kind of place assigns its own number to window.pwned, so a failure tells which one
    // broke: 1 for plug-in and method names, 2 for the script name, 3 and 4 for these, 5 for the
    // version.
    write("quilletAssets.json", R"({"directory": "assets", "boot": ["x*/window.pwned=3;/*", "y');window.pwned=4;//"]})");
    const auto scripts = configurator("1'+(window.pwned=5)+'").userScripts({std::make_shared<HostilePlugin>()});
    ASSERT_EQ(scripts.size(), 2u);
    EXPECT_FALSE(scripts[0].source.contains(".cxx_destruct")); // names beginning with "." are not registered

    // Run what was assembled: the names arrive as data and none of their code runs.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    // Both sources and the probe run as one script, whose last expression is the result. INJECT;
    // is cut out because it is an undefined name that would throw before the probe is reached.
    // MAIN; is undefined too, but it stands inside the try block and after the registrations, so
    // its exception is caught and costs nothing.
    const QString probe = scripts[0].source + "\n" + QString(scripts[1].source).replace("INJECT;", "") + R"(
        JSON.stringify({pwned: window.pwned === undefined ? null : window.pwned,
                        version: window.__lmv_appVersion__,
                        methods: Object.keys(__lumivastPlugins__['Evil"});window.pwned=1;//'] || {})}))";
    QVariant result;
    page.runJavaScript(probe, [&](const QVariant& value) { result = value; });
    // The answer arrives through the event loop, so the loop has to turn until the callback has
    // filled result.
    ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return result.isValid(); }, 60000));
    // A null for pwned means that none of the assignments ran, and the version and the method name
    // come back unchanged except for the selector's colon.
    EXPECT_EQ(result.toString(),
              R"({"pwned":null,"version":"1'+(window.pwned=5)+'","methods":["init","x\"});window.pwned=1;//","_"]})");
}

TEST_F(Fixture, configuringTwiceLeavesTheSameTwoScriptsInTheIsolatedWorldOfTheMainFrame)
{
    writeAll();
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    // A script that the configurator did not install. It is gone after the first configure, which
    // is why two scripts are expected and not three.
    QWebEngineScript other;
    other.setName("left over");
    other.setSourceCode("1;");
    page.scripts().insert(other);

    const JSBridgeConfigurator bridge = configurator();
    bridge.configure(page, {std::make_shared<TestPlugin>()});
    const QList<QWebEngineScript> once = page.scripts().toList();
    bridge.configure(page, {std::make_shared<TestPlugin>()});
    const QList<QWebEngineScript> twice = page.scripts().toList();

    ASSERT_EQ(once.size(), 2);
    ASSERT_EQ(twice.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(twice[i].sourceCode(), once[i].sourceCode());
        EXPECT_EQ(twice[i].injectionPoint(), QWebEngineScript::DocumentCreation);
        // The application world shares the document with the site but not its JavaScript globals,
        // so the site's scripts cannot reach what is installed here.
        EXPECT_EQ(twice[i].worldId(), quint32(QWebEngineScript::ApplicationWorld));
        EXPECT_FALSE(twice[i].runsOnSubFrames());
    }
    // The list keeps the order of assembly: plug-in scripts first, then version and style
    // injector.
    EXPECT_TRUE(twice[1].sourceCode().startsWith("window.__lmv_appVersion__="));
}

TEST_F(Fixture, theBundleDirectoryNeverFindsAnythingOutsideItsRoot)
{
    writeAll();
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.css"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.close();
    const BundleResourceDirectory directory(folder.path());

    EXPECT_EQ(directory.path("a", std::nullopt, QString("assets")), std::nullopt); // no extension added
    EXPECT_EQ(directory.path("a.js", std::nullopt, QString("assets")), folder.filePath("assets/a.js"));
    EXPECT_EQ(directory.url("_plugins/CSSWebPlugin", QString("js"), QString("assets")),
              QUrl::fromLocalFile(folder.filePath("assets/_plugins/CSSWebPlugin.js")));
    // Three ways out: a relative path that climbs, an absolute path, and one that enters assets
    // before climbing past the root. For the first two secret.css really exists, so an empty
    // answer comes from the limit and not from a missing file.
    const QString relativeOut = QDir(folder.path()).relativeFilePath(outside.filePath("secret"));
    for (const QString& name : {relativeOut, outside.filePath("secret"), QString("assets/../../x")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(directory.path(name, QString("css")), std::nullopt);
    }
    EXPECT_EQ(directory.path("secret", QString("css"), QString("..")), std::nullopt);
    // A root in Qt's resource system gives a qrc: address, since a file: address cannot name such
    // an entry.
    EXPECT_EQ(BundleResourceDirectory(":/qtwebchannel").url("qwebchannel", QString("js")), QUrl("qrc:/qtwebchannel/qwebchannel.js"));
}

TEST(HTTPResourceDirectory, resolvesAFreshTimeStampedAddressUnderItsRoot)
{
    const HTTPResourceDirectory directory(QUrl("http://127.0.0.1:8000/scripts/"), nullptr);
    // The stamp in the address counts seconds with this same offset against Unix time; a change of
    // either side alone would put it far outside the bounds below.
    const double before = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - 978307200.0;

    const std::optional<QUrl> withSubdirectory = directory.url("a", QString("js"), QString("sub"));
    ASSERT_TRUE(withSubdirectory);
    EXPECT_EQ(withSubdirectory->toString(QUrl::RemoveQuery), "http://127.0.0.1:8000/scripts/sub/a.js");
    const double stamp = QUrlQuery(*withSubdirectory).queryItemValue("ts").toDouble();
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, before + 60);

    const std::optional<QUrl> bare = directory.url("b", std::nullopt);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->toString(QUrl::RemoveQuery), "http://127.0.0.1:8000/scripts/b");
    // The path carries the time stamp as well, hence the cut at the question mark.
    EXPECT_EQ(directory.path("b", std::nullopt)->section('?', 0, 0), "http://127.0.0.1:8000/scripts/b");
    // As a relative reference, a name with two leading slashes would replace the host, so it is
    // refused instead of resolved.
    EXPECT_EQ(directory.url("//elsewhere.test/x", QString("js")), std::nullopt);
}

TEST(HTTPResourceDirectory, usesOnlyFileAndLoopbackRoots)
{
    struct Row {
        const char* root;
        bool allowed;
    };
    // The whole 127 range counts as loopback, and so do localhost and ::1. The host must be such
    // an address and not merely begin like one, which is what 127.0.0.1.example.test checks. An
    // address in the local network is refused as well, and "scripts/" has neither scheme nor host.
    const Row rows[] = {
        {"http://127.0.0.1:8000/", true},
        {"http://127.8.9.10/", true},
        {"https://localhost/dev/", true},
        {"http://[::1]:9000/", true},
        {"file:///srv/scripts/", true},
        {"http://192.168.1.10/", false},
        {"https://scripts.example.test/", false},
        {"http://127.0.0.1.example.test/", false},
        {"ftp://127.0.0.1/", false},
        {"scripts/", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.root);
        EXPECT_EQ(HTTPResourceDirectory::isAllowedRoot(QUrl(row.root)), row.allowed);
    }

    ConsoleCapture console;
    // A refused root still gives a directory object; it just finds nothing. Construction and
    // lookup together write a single line.
    const HTTPResourceDirectory refused(QUrl("https://scripts.example.test/"), nullptr);
    EXPECT_EQ(refused.url("quillet", QString("js")), std::nullopt);
    EXPECT_EQ(console.lines.size(), 1);
}

TEST(HTTPResourceDirectory, servesTheBridgeScriptsFromALoopbackServerWithoutCaching)
{
    TestHttpServer server;
    server.setHandler([](const lumivast::test::RecordedRequest& request) -> lumivast::test::CannedResponse {
        if (request.path == "/dev/quilletPlugin.js")
            return {200, {{"Content-Type", "text/javascript"}}, "RUNTIME;"};
        if (request.path == "/dev/quillet.js")
            return {200, {{"Content-Type", "text/javascript"}}, "MAIN;"};
        return {404, {}, {}};
    });
    const JSBridgeConfigurator bridge(std::make_shared<HTTPResourceDirectory>(QUrl(server.url("/dev/")), nullptr), "1");
    ConsoleCapture console;
    const auto scripts = bridge.userScripts({});

    ASSERT_EQ(scripts.size(), 1u);
    // With quilletAssets.json answered by 404 there is no boot text, and the script begins
    // directly with the try block.
    EXPECT_EQ(scripts[0].source, "    try {\n        RUNTIME;\n        MAIN;" + catchBlock);
    for (const auto& request : server.requests()) {
        SCOPED_TRACE(request.path.toStdString());
        // The changing query makes each request a new address, so a cache on the way has no stored
        // answer for it.
        EXPECT_TRUE(request.rawQuery.startsWith("ts="));
    }
    // The files the server does not have are read failures, each said once.
    EXPECT_TRUE(console.lines.contains("Could not load content for resource named quilletAssets.json"));
    EXPECT_TRUE(console.lines.contains("could not inject css"));
}
