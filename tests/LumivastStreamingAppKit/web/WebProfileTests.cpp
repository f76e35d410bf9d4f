#include "LumivastStreamingAppKit/web/WebProfile.h"

#include "LumivastStreamingAppKit/platform/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"
#include "Quillet/QuilletController.h"
#include "Quillet/QuilletWebPage.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QWebEngineHistory>
#include <QWebEngineProfile>

#include <memory>

using namespace lumivast;
using lumivast::test::ScopedEnvironment;
using lumivast::test::TestHttpServer;

namespace {

// The application's profile keeps its data under these folders: a temporary one, not the user's.
class WebProfileTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    ScopedEnvironment data{"XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8()};
};

} // namespace

TEST_F(WebProfileTest, thePageMadeAtTheStartHasItsRendererComingUpAndGoesToTheFirstWebViewOfItsProfile)
{
    startWebEngine();
    QWebEngineProfile other;
    EXPECT_EQ(takePageMadeAtStart(&other), nullptr) << "a web view of another profile makes its own page";
    const std::unique_ptr<quillet::QuilletWebPage> page(takePageMadeAtStart(applicationWebProfile()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(takePageMadeAtStart(applicationWebProfile()), nullptr) << "only the first web view takes it";

    const QDeadlineTimer deadline(30000);
    while (page->renderProcessPid() == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_NE(page->renderProcessPid(), 0) << "its renderer starts before anything is loaded into it";
    EXPECT_TRUE(page->url().isEmpty());

    TestHttpServer server;
    server.setResponse("/first", {200, {{"Content-Type", "text/html"}}, "<html><body>first</body></html>"});
    bool loaded = false;
    QObject::connect(page.get(), &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    page->load(QUrl(server.url("/first")));
    while (!loaded && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(page->history()->canGoBack()) << "the first page loaded is the first of its history";
    EXPECT_EQ(page->history()->count(), 1);
}

TEST_F(WebProfileTest, aFirstScreenWithoutAWebPageLetsThePageMadeAtTheStartGo)
{
    startWebEngine();
    platform::NotificationCenter::defaultCenter().post(platform::pageDidFinishLoadingNotification);
    QCoreApplication::processEvents();
    EXPECT_EQ(takePageMadeAtStart(applicationWebProfile()), nullptr) << "a later window makes a page of its own";
}
