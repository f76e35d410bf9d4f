/*
 * Exercises how the web engine comes up: the page that startWebEngine() prepares ahead of the
 * first web view, and the environment variables the engine sets as it starts. The fixture moves
 * the data and cache folders before the engine starts; each test then asks takePageMadeAtStart()
 * for the prepared page, which can be handed out once at most. The environment test needs a
 * process where the engine has not run, so it starts it in child processes and reads the answer
 * from their exit codes.
 */
#include "LumivastStreamingAppKit/web/WebProfile.h"

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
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

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace lumivast;
using lumivast::test::ScopedEnvironment;
using lumivast::test::TestHttpServer;

namespace {

// The application's profile keeps its data under these folders: a temporary one, not the user's.
class WebProfileTest : public ::testing::Test {
protected:
    // Declared first because both overrides build their values from its path, and so that it is
    // destroyed after them.
    QTemporaryDir home;
    ScopedEnvironment data{"XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8()};
    ScopedEnvironment cache{"XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8()};
};

} // namespace

TEST_F(WebProfileTest, thePageMadeAtTheStartHasItsRendererComingUpAndGoesToTheFirstWebViewOfItsProfile)
{
    startWebEngine();
    QWebEngineProfile other;
    // The refusal must leave the page in place, as the next call still expects to get it.
    EXPECT_EQ(takePageMadeAtStart(&other), nullptr) << "a web view of another profile makes its own page";
    const std::unique_ptr<quillet::QuilletWebPage> page(takePageMadeAtStart(applicationWebProfile()));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(takePageMadeAtStart(applicationWebProfile()), nullptr) << "only the first web view takes it";

    // One deadline covers both waits below, so the load gets only what the renderer's start has
    // left of the 30 seconds.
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

namespace {

std::set<std::string> environmentNames()
{
    std::set<std::string> names;
    // The array ends with a null pointer. Only names are kept, cut at the first equals sign (A=b=c
    // gives A), so a changed value goes unnoticed.
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        names.emplace(variable.substr(0, variable.find('=')));
    }
    return names;
}

// Starts the engine in a process where it has not started yet, and ends telling whether it added
// a variable to the environment meanwhile (1) or not (0).
[[noreturn]] void startTheEngineAndSayWhetherItAddedToTheEnvironment(bool setFirst)
{
    const QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    // An inherited variable would already be in the first set of names, and the engine's adding it
    // would go unseen.
    qunsetenv("force_s3tc_enable");
    if (setFirst)
        setWebEngineEnvironment();
    // Taken after the optional setup, so that the variables set there do not count as the
    // engine's.
    const std::set<std::string> before = environmentNames();
    startWebEngine();
    // Ends at once, without static destructors or exit handlers, so the exit code depends on the
    // comparison alone.
    std::_Exit(environmentNames() == before ? 0 : 1);
}

} // namespace

// A variable added while another thread reads the environment can crash that thread; the
// program's threads are running by the time the engine starts.
TEST(WebEngineEnvironmentDeathTest, theEngineAddsNothingToTheEnvironmentOnceItsVariablesAreSet)
{
    // This style runs the test program afresh for the child instead of only forking, so no engine
    // or thread of the parent is carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startTheEngineAndSayWhetherItAddedToTheEnvironment(false), ::testing::ExitedWithCode(1), "")
        << "left to itself the engine adds to the environment as it starts: the fault this guards against";
    EXPECT_EXIT(startTheEngineAndSayWhetherItAddedToTheEnvironment(true), ::testing::ExitedWithCode(0), "");
}
