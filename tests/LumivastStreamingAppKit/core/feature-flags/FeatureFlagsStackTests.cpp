/*
 * Runs the full chain of flag services against local HTTP servers, a temporary bundle and a
 * temporary defaults file. A question enters at the caching service and, if no value is cached,
 * goes on to the composed one, where the remote table answers if it specifies the flag and the
 * packaged table otherwise. Announcements travel the other way, up to the recorder. The package
 * and the server's response have to be prepared before makeStack, because building the stack
 * starts the first fetch.
 */
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/ComposedFeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/feature-flags/RemoteFeatureFlagsService.h"

#include "FeatureFlagsTestSupport.h"
#include "support/StoredSettings.h"
#include "support/TestHttpServer.h"

#include "LumivastAPIKit/UrlSession.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace lumivast;
using lumivast::test::CannedResponse;
using lumivast::test::ChangeRecorder;
using lumivast::test::runMainQueueUntil;

namespace {

// The stack as the application assembles it: packaged < cached < remote, with the remote
// service made first.
class FeatureFlagsStackTest : public testing::Test {
protected:
    // With both servers answering 404, a test that sets no response of its own runs without a
    // remote table.
    void SetUp() override
    {
        remoteFile.setDefaultResponse({404, {}, {}});
        fallbackFile.setDefaultResponse({404, {}, {}});
    }

    void writePackagedFlag(bool inProductionMode)
    {
        // Opening with WriteOnly truncates, so a second call in the same test replaces the earlier
        // package.
        QFile file(bundleDir.filePath("featureFlags.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>inProductionMode</key>")
                   + (inProductionMode ? "<true/>" : "<false/>") + "</dict></plist>\n");
    }

    std::shared_ptr<CachingFeatureFlagsService> makeStack()
    {
        // The lambda shares ownership of the clock, so a test that changes *clock changes the time
        // the service sees, even after the stack is built.
        remote = std::make_shared<RemoteFeatureFlagsService>(RemoteFeatureFlagsService::Settings{
            remoteFile.baseUrl(), fallbackFile.baseUrl(), "b", "1.0", [clock = clock] { return *clock; },
            api::UrlSession::shared()});
        auto packaged = std::make_shared<BaseFeatureFlagsService>(std::nullopt, platform::Bundle(bundleDir.path()));
        // The order in this vector is the precedence: the packaged table is asked after the remote
        // one.
        auto composed = std::make_shared<ComposedFeatureFlagsService>(
            std::vector<std::shared_ptr<FeatureFlagsService>>{remote, std::move(packaged)});
        auto stack = std::make_shared<CachingFeatureFlagsService>(std::move(composed), QStringList{"inProductionMode"}, *defaults);
        // Each stack gets a fresh recorder, so the counts given to waitForRemote start from zero
        // again after a second makeStack.
        recorder = ChangeRecorder::observing(*stack);
        return stack;
    }

    // Waits for the remote table (or the end of the failed attempts).
    bool waitForRemote(std::size_t announcements)
    {
        // With 0 announcements the first condition holds from the start, and the wait ends as soon
        // as the service is idle.
        return runMainQueueUntil([&] { return recorder->events.size() >= announcements && !remote->isFetching(); });
    }

    QTemporaryDir bundleDir;
    QTemporaryDir defaultsDir;
    // Depends on defaultsDir being declared above it, since the path is taken while the members
    // are initialised.
    std::unique_ptr<platform::UserDefaults> defaults =
        std::make_unique<platform::UserDefaults>(defaultsDir.filePath("defaults.plist"));
    test::TestHttpServer remoteFile;
    test::TestHttpServer fallbackFile;
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<RemoteFeatureFlagsService> remote;
    std::shared_ptr<ChangeRecorder> recorder;
};

} // namespace

TEST_F(FeatureFlagsStackTest, thePackagedValueAnswersUntilTheRemoteTableArrives)
{
    writePackagedFlag(false);
    remoteFile.setDefaultResponse(CannedResponse::json(200, R"({"inProductionMode": true})"));
    auto stack = makeStack();

    // Asked before the main queue has run, so the packaged false answers. A false is not latched,
    // which is what lets the remote true through later.
    EXPECT_FALSE(stack->isEnabled("inProductionMode"));
    ASSERT_TRUE(waitForRemote(1));
    EXPECT_EQ(recorder->events[0].sender, stack.get());
    EXPECT_EQ(recorder->events[0].change, QStringList{"inProductionMode"});

    EXPECT_TRUE(stack->isEnabled("inProductionMode"));
    EXPECT_EQ(defaults->object("FeatureFlagsCache"), QVariant(QVariantMap{{"inProductionMode", true}}));
}

TEST_F(FeatureFlagsStackTest, theRemoteValueOverridesThePackagedOneAndFalseIsNotLatched)
{
    writePackagedFlag(true);
    remoteFile.setDefaultResponse(CannedResponse::json(200, R"({"inProductionMode": false})"));
    auto stack = makeStack();
    // The wait has to come before the first question. Asked earlier, the packaged true would
    // answer and be latched, and the remote false would no longer be seen.
    ASSERT_TRUE(waitForRemote(1));

    EXPECT_FALSE(stack->isEnabled("inProductionMode"));
    EXPECT_FALSE(defaults->object("FeatureFlagsCache").isValid());
}

TEST_F(FeatureFlagsStackTest, aLatchedValueOutlivesLaterTablesAndRestarts)
{
    writePackagedFlag(true);
    {
        auto stack = makeStack();
        ASSERT_TRUE(waitForRemote(0)); // the remote files are missing: the package answers
        EXPECT_TRUE(stack->isEnabled("inProductionMode"));
    }
    // Latched in the file at once, by the store's writer, before any restart.
    EXPECT_EQ(test::storedValueOnceWritten(defaultsDir.filePath("defaults.plist"), *defaults, "FeatureFlagsCache"),
              QVariant(QVariantMap{{"inProductionMode", true}}));

    // From here on the package and the remote table both say false, so the true answer below can
    // come only from the stored value.
    writePackagedFlag(false);
    remoteFile.setDefaultResponse(CannedResponse::json(200, R"({"inProductionMode": false})"));
    defaults = std::make_unique<platform::UserDefaults>(defaultsDir.filePath("defaults.plist"));
    auto stack = makeStack();
    ASSERT_TRUE(waitForRemote(1));
    EXPECT_TRUE(stack->isEnabled("inProductionMode"));

    // Forcing is what replaces a latched value: the cache now holds false in place of true.
    stack->force("inProductionMode", false);
    remoteFile.setDefaultResponse(CannedResponse::json(200, R"({"inProductionMode": true})"));
    *clock = clock->addSecs(qint64(RemoteFeatureFlagsService::maxAge));
    // The remote table has reached its maximum age and the server now offers true, yet the forced
    // value still answers.
    EXPECT_FALSE(stack->isEnabled("inProductionMode"));
    EXPECT_EQ(recorder->events.back().change, QStringList{"inProductionMode"});
}

TEST_F(FeatureFlagsStackTest, droppingTheTopFreesTheWholeStack)
{
    auto stack = makeStack();
    const std::weak_ptr<RemoteFeatureFlagsService> weakRemote = remote;
    // The fixture holds its own reference to the remote service, which must go first or the weak
    // pointer could not expire. The fetch begun by makeStack may still be under way here and must
    // not keep the service alive either.
    remote.reset();
    stack.reset();
    EXPECT_TRUE(weakRemote.expired());
}
