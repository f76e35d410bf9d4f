#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

using lumivast::test::CannedResponse;
using lumivast::test::TestHttpServer;

// Proves that the web engine starts under the test setup (no display, maybe root).
TEST(WebEngine, loadsALocalPageAndRunsItsScript)
{
    TestHttpServer server;
    server.setResponse("/page", {200, {{"Content-Type", "text/html"}},
                                 "<html><body><script>window.answer = 6 * 7;</script></body></html>"});

    QWebEngineProfile profile; // off the record: nothing lands in the user's folders
    QWebEnginePage page(&profile);
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);

    bool loaded = false;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    page.load(QUrl(server.url("/page")));
    loop.exec();
    ASSERT_TRUE(loaded);

    QVariant answer;
    page.runJavaScript(QStringLiteral("window.answer"), [&](const QVariant& value) {
        answer = value;
        loop.quit();
    });
    loop.exec();
    EXPECT_EQ(answer.toInt(), 42);
    EXPECT_EQ(server.requests().value(0).method, "GET");
}
