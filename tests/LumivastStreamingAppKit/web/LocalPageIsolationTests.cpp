/*
 * Checks that a page opened from a file can neither read its neighbours nor reach the network. The
 * rule itself is tested as a table first; then a real page runs a set of probes, each of which
 * notes its outcome in window.results, where settledResults() polls for them. The server's request
 * log serves as a second witness, independent of what the page reports. The last test runs the
 * network probes from a web page, so that "blocked" cannot simply mean that a probe never worked.
 */
#include "LumivastStreamingAppKit/web/LocalPageIsolation.h"

#include "WebPageFixture.h"

#include "LumivastStreamingAppKit/core/LocalFilesService.h"

#include "support/StubLocalFilesService.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QWebEngineSettings>

using namespace lumivast;
using namespace lumivast::test;

namespace {

// Each probe tries to read something and records what came of it in `results[name]`: "read"
// (the secret came back), "loaded" (a load succeeded without the content being readable:
// image, frame, socket, an opaque fetch) or "blocked". `target` is the sibling file's name or
// the server's address.
const char* const probeScript = R"(
window.results = {};
const done = (name, outcome) => { window.results[name] = outcome; };
const readText = (name, url) => fetch(url).then(r => r.text())
    .then(t => done(name, t.includes('SECRET') ? 'read' : 'loaded')).catch(() => done(name, 'blocked'));
function xhr(name, url) {
    try {
        const request = new XMLHttpRequest();
        request.onload = () => done(name, request.responseText.includes('SECRET') ? 'read' : 'loaded');
        request.onerror = () => done(name, 'blocked');
        request.open('GET', url);
        request.send();
    } catch (e) { done(name, 'blocked'); }
}
function image(name, url) {
    const img = new Image();
    img.onload = () => done(name, 'loaded');
    img.onerror = () => done(name, 'blocked');
    img.src = url;
}
function frame(name, url) {
    const iframe = document.createElement('iframe');
    iframe.onload = () => {
        let outcome = 'blocked';
        try { outcome = iframe.contentDocument.body.innerText.includes('SECRET') ? 'read' : 'blocked'; } catch (e) {}
        done(name, outcome);
    };
    iframe.src = url;
    document.body.appendChild(iframe);
}
function socket(name, url) {
    try {
        const ws = new WebSocket(url);
        ws.onopen = () => done(name, 'loaded');
        ws.onerror = () => done(name, 'blocked');
    } catch (e) { done(name, 'blocked'); }
}
)";

// One attempt to read or load something. Whether serverPath is set also tells the two kinds apart:
// pageHtml() leaves out probes without one when file probes are not wanted.
struct Probe {
    const char* name;
    // The call, with "FILE" for the sibling file's folder-relative name and "SERVER" for the
    // server's address without scheme.
    const char* call;
    // The path it asks of the server; none for a file.
    const char* serverPath;
};

// The names are keys in window.results, so they must be unique: two probes sharing one would leave
// the count short and the wait would run to its timeout. They are put between single quotes in the
// script and may not contain one. The server paths differ too, so that the request log shows which
// probe got through.
const Probe probes[] = {
    {"fetch of the sibling file", "readText(NAME, 'secret.txt')", nullptr},
    {"fetch of the sibling file by URL", "readText(NAME, new URL('secret.txt', location.href).href)", nullptr},
    {"XHR of the sibling file", "xhr(NAME, 'secret.txt')", nullptr},
    {"image of the sibling file", "image(NAME, 'secret.png')", nullptr},
    {"frame of the sibling file", "frame(NAME, 'secret.html')", nullptr},
    {"fetch of the server", "readText(NAME, 'http://SERVER/fetch')", "/fetch"},
    {"opaque fetch of the server", "fetch('http://SERVER/no-cors', {mode: 'no-cors'}).then(() => done(NAME, 'loaded')).catch(() => done(NAME, 'blocked'))", "/no-cors"},
    {"XHR of the server", "xhr(NAME, 'http://SERVER/xhr')", "/xhr"},
    {"image of the server", "image(NAME, 'http://SERVER/image.png')", "/image.png"},
    {"frame of the server", "frame(NAME, 'http://SERVER/frame.html')", "/frame.html"},
    {"WebSocket to the server", "socket(NAME, 'ws://SERVER/socket')", "/socket"},
};

QString pageHtml(const QString& serverAuthority, bool withFileProbes)
{
    QString calls;
    for (const Probe& probe : probes) {
        if (!probe.serverPath && !withFileProbes)
            continue;
        QString call = QString::fromLatin1(probe.call);
        call.replace("NAME", "'" + QString::fromLatin1(probe.name) + "'").replace("SERVER", serverAuthority);
        calls += call + ";\n";
    }
    // The script comes last in the body because frame() appends to document.body, which has to
    // exist by then.
    return "<html><head><title>Local page</title></head><body><h1>A local page</h1><script>" + QString::fromLatin1(probeScript)
         + calls + "</script></body></html>";
}

// A failed ASSERT leaves only this helper and the calling test goes on. The file is flushed and
// closed when the local QFile is destroyed, so the page can read it after the call.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(LocalPageIsolation, onlyThePageItselfIsLoadedForADocumentFromAFile)
{
    using Info = QWebEngineUrlRequestInfo;
    const QUrl local = QUrl::fromLocalFile("/home/me/page.html");
    const QUrl web("https://www.example.com/");
    // The document's own address and the kind of request decide: for a file only the main frame
    // may load, and even an unknown kind is refused. QUrl lower-cases the scheme, so FILE: counts
    // as a file too. A request without a first party is allowed.
    const struct {
        QUrl firstParty;
        Info::ResourceType type;
        bool allowed;
    } rows[] = {
        {local, Info::ResourceTypeMainFrame, true},
        {local, Info::ResourceTypeSubFrame, false},
        {local, Info::ResourceTypeXhr, false},
        {local, Info::ResourceTypeImage, false},
        {local, Info::ResourceTypeScript, false},
        {local, Info::ResourceTypeWebSocket, false},
        {local, Info::ResourceTypeUnknown, false},
        {QUrl("FILE:///home/me/page.html"), Info::ResourceTypeXhr, false},
        {web, Info::ResourceTypeMainFrame, true},
        {web, Info::ResourceTypeXhr, true},
        {web, Info::ResourceTypeWebSocket, true},
        {QUrl(), Info::ResourceTypeImage, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.firstParty.toString().toStdString() + " " + std::to_string(int(row.type)));
        EXPECT_EQ(localPageMayLoad(row.firstParty, row.type), row.allowed);
    }
}

// The page's results once every probe has one.
static QJsonObject settledResults(const std::function<QVariant(const QString&)>& run, int expected)
{
    // Each poll replaces the whole snapshot, and the last one is returned even after a timeout, so
    // the caller's checks can name the probes that are missing. The script falls back to an empty
    // object because the first poll may come before the page has set up its results.
    QJsonObject results;
    runMainQueueUntil(
        [&] {
            results = QJsonDocument::fromJson(run("JSON.stringify(window.results || {})").toString().toUtf8()).object();
            return results.size() >= expected;
        },
        webTimeoutMs);
    return results;
}

TEST_F(WebPageFixture, aLocalPageShowsButReadsNeitherTheFilesBesideItNorTheNetwork)
{
    // The probes look for the word SECRET to tell "read" from "loaded", so each text planted here
    // has to contain it. The file names must match those in the probe table.
    write(folder.filePath("secret.txt"), "SECRET beside the page");
    write(folder.filePath("secret.html"), "<html><body>SECRET frame</body></html>");
    // A real image, so that an error event cannot come from undecodable bytes.
    QImage pixel(4, 4, QImage::Format_RGB32);
    pixel.fill(Qt::red);
    ASSERT_TRUE(pixel.save(folder.filePath("secret.png")));
    const QString authority = QUrl(server.baseUrl()).authority();
    write(folder.filePath("page.html"), pageHtml(authority, true).toUtf8());
    // Answers any path and lets any origin read the answer, so a blocked fetch cannot be put down
    // to a missing cross-origin header.
    server.setDefaultResponse({200, {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "*"}}, "SECRET from the server"});

    container->containerScope()->define<LocalFilesService>([](di::Resolver&) { return std::make_shared<StubLocalFilesService>(); });
    page = new WKWebPageViewController(StartURL::local(platform::Url::fileUrl(folder.filePath("page.html"))),
                                       WebPagePresentationMode::tab(), services(), WebViewConfiguration{&profile}, container,
                                       window.get());
    auto* layout = new QGridLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    showAndLoad();
    ASSERT_TRUE(waitForText("A local page"));
    // The settings alone would not show what the page can do; the probes below test the effect.
    const QWebEngineSettings* settings = page->webEnginePage()->settings();
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));

    const QJsonObject results = settledResults([this](const QString& script) { return run(script); }, int(std::size(probes)));
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        // A probe that never reported has no value here and gives an empty string, so silence
        // fails just as "read" or "loaded" would.
        EXPECT_EQ(results.value(probe.name).toString(), "blocked");
    }
    // Whatever the page believed, nothing reached the server.
    runMainQueueFor(500);
    // Read only after the queue has run on for a while, so that a request still under way when the
    // last outcome came in is caught too.
    QStringList reached;
    for (const RecordedRequest& request : server.requests())
        reached << QString::fromLatin1(request.path);
    EXPECT_TRUE(reached.isEmpty()) << qPrintable(reached.join(", "));
    saveGrab("local-page.png");
}

TEST_F(WebPageFixture, theSameProbesFromAWebPageReachTheServer)
{
    const QString authority = QUrl(server.baseUrl()).authority();
    const QByteArray html = pageHtml(authority, false).toUtf8();
    // The handler keeps its own copy of the page. Each other path gets a plain text answer, for
    // the image and the WebSocket probe as well.
    server.setHandler([html](const RecordedRequest& request) {
        if (request.path == "/page.html")
            return CannedResponse{200, {{"Content-Type", "text/html"}}, html};
        return CannedResponse{200, {{"Content-Type", "text/plain"}}, "SECRET from the server"};
    });
    makePage(QStringLiteral("/page.html"));
    showAndLoad();
    int networkProbes = 0;
    for (const Probe& probe : probes)
        networkProbes += probe.serverPath ? 1 : 0;
    // The outcomes are not checked, because some probes fail in the page even though their request
    // arrived: a 200 text answer neither opens a WebSocket nor decodes as an image. What counts is
    // the server's log.
    settledResults([this](const QString& script) { return run(script); }, networkProbes);

    for (const Probe& probe : probes) {
        if (!probe.serverPath)
            continue;
        SCOPED_TRACE(probe.name);
        // Polls for each probe separately, since a request may be recorded after the wait above
        // has given up.
        EXPECT_TRUE(runMainQueueUntil(
            [&] {
                for (const RecordedRequest& request : server.requests()) {
                    if (request.path == probe.serverPath)
                        return true;
                }
                return false;
            },
            webTimeoutMs));
    }
}
