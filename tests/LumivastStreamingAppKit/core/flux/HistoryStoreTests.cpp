/*
 * Sends history actions through the action creator and checks what they leave in the app trace, in
 * the settings file and in the store's announcements. An action passes from the creator over the
 * main queue to the dispatcher and the store, which changes the trace; the trace saves through the
 * user defaults. Since both delivery and writing happen later, the tests first wait for the
 * store's change and then for the file. The fixture's count of changes is what tells them that an
 * action has arrived.
 */
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/StoredSettings.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <limits>

using namespace lumivast;

namespace {

// A history store on its own dispatcher and an app trace in a temporary settings file.
class HistoryStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so no test works without a
        // folder.
        ASSERT_TRUE(folder.isValid());
        changes = store->addObserver([this] { ++changeCount; });
    }

    // Runs what is still queued while the members it may refer to exist.
    void TearDown() override { test::runMainQueue(); }

    // Sends through the action creator and waits for the store's change.
    void send(void (HistoryActionCreator::*action)())
    {
        // Taken before sending, so a change announced by an earlier action cannot end the wait.
        const int before = changeCount;
        (actions.*action)();
        // A failed assertion here leaves only this helper; the calling test goes on with the
        // checks that follow.
        ASSERT_TRUE(test::runMainQueueUntil([&] { return changeCount > before; }));
    }

    // Read back from the file once the store has written it.
    QVariantMap storedHistoryState() const { return test::storedValueOnceWritten(file, defaults, "historyState").toMap(); }

    // The order of the members matters. The file path needs the folder, the trace needs the
    // defaults, and the store needs the trace and the dispatcher. Destruction runs the other way,
    // so the observation in changes ends first and the folder is removed last.
    QTemporaryDir folder;
    QString file = folder.filePath("defaults.plist");
    platform::UserDefaults defaults{file};
    Dispatcher dispatcher;
    std::shared_ptr<BaseAppTraceService> trace = std::make_shared<BaseAppTraceService>(defaults);
    std::shared_ptr<HistoryStore> store = HistoryStore::create(trace, dispatcher);
    HistoryActionCreator actions{dispatcher};
    int changeCount = 0;
    platform::NotificationToken changes;
};

TEST_F(HistoryStoreTest, eachCounterActionRaisesItsCounterInTheSavedTrace)
{
    EXPECT_EQ(store->changedCounter(), std::nullopt);
    EXPECT_EQ(store->appTraceService(), trace);
    const struct {
        void (HistoryActionCreator::*action)();
        const char* counter;
    } cases[] = {
        {&HistoryActionCreator::incrementApplicationLaunchCount, "launchCount"},
        {&HistoryActionCreator::incrementTrailerViewsCount, "trailerViews"},
        {&HistoryActionCreator::incrementPip, "pipCount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counter);
        // The test compares a difference, so it need not know the starting count. A counter
        // missing from the file reads as 0.
        const qint64 before = storedHistoryState().value(c.counter).toLongLong();
        send(c.action);
        EXPECT_EQ(store->changedCounter(), QString(c.counter));
        // The second send shows that the counter is raised and not merely set: from 0 it must
        // reach 2.
        send(c.action);
        // Read back from the file: each change is saved.
        EXPECT_EQ(storedHistoryState().value(c.counter).toLongLong(), before + 2);
    }
    EXPECT_EQ(trace->pipCount(), 2);
    EXPECT_EQ(trace->trailerViews(), 2);
    // Three counters with two sends each make six changes, so each action is announced exactly
    // once.
    EXPECT_EQ(changeCount, 6);
}

TEST_F(HistoryStoreTest, anInvitationSetsTheFlagAndClearsTheChangedCounter)
{
    send(&HistoryActionCreator::incrementPip);
    // The counter name left by incrementPip must disappear here, or an observer would take the
    // invitation for another rise of that counter.
    send(&HistoryActionCreator::didInviteUserToRateApp);
    EXPECT_EQ(store->changedCounter(), std::nullopt);
    EXPECT_TRUE(trace->didInvite());
    EXPECT_EQ(storedHistoryState().value("didInvite"), QVariant(true));
    EXPECT_EQ(trace->pipCount(), 1);
}

TEST_F(HistoryStoreTest, otherActionsChangeNothingAndAnnounceNothing)
{
    send(&HistoryActionCreator::incrementPip);
    const QVariantMap before = storedHistoryState();
    dispatcher.dispatch({"updatePreferences", {}});
    // A name that differs from incrementPip only in its first letter counts as unknown too. Both
    // actions go straight to the dispatcher, so the change count can be checked without waiting.
    dispatcher.dispatch({"IncrementPip", {}});
    EXPECT_EQ(changeCount, 1);
    EXPECT_EQ(store->changedCounter(), QString("pipCount"));
    EXPECT_EQ(storedHistoryState(), before);
}

TEST_F(HistoryStoreTest, aCounterThatIsNoNumberStartsAgainAndOneAtItsLimitStays)
{
    // The trace reads a counter of another type as 0.
    trace->setTraceValue(QString("7"), "pipCount");
    // One more would overflow the signed 64-bit range, so the counter keeps its value.
    trace->setTraceValue(std::numeric_limits<qint64>::max(), "trailerViews");
    send(&HistoryActionCreator::incrementPip);
    // The send waits for a change, so the store announces one even though the counter stays at its
    // limit.
    send(&HistoryActionCreator::incrementTrailerViewsCount);
    EXPECT_EQ(trace->pipCount(), 1);
    EXPECT_EQ(trace->trailerViews(), std::numeric_limits<qint64>::max());
}

TEST_F(HistoryStoreTest, aStoredCountBelowZeroIsAReturningUsersAndNeverBecomesZero)
{
    // Plainly adding one would turn -1 into 0, the count of a first start, and would leave the
    // smallest value negative. Both rows must end at 1.
    const struct {
        const char* name;
        QVariant stored;
    } rows[] = {
        // Also what a settings file holding 2^64 - 1 reads back as.
        {"-1", QVariant(qint64(-1))},
        {"the smallest 64-bit count", QVariant(std::numeric_limits<qint64>::min())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        trace->setTraceValue(row.stored, "launchCount");
        // Makes sure the trace hands on the negative count as stored; otherwise the row would not
        // test what it names.
        ASSERT_LT(trace->launchCount(), 0);
        send(&HistoryActionCreator::incrementApplicationLaunchCount);
        EXPECT_EQ(trace->launchCount(), 1) << "a returning user's, not a first start's";
        EXPECT_EQ(storedHistoryState().value("launchCount").toLongLong(), 1);
    }
}

TEST_F(HistoryStoreTest, theChangeIsPostedWithTheStoreAsObject)
{
    int seen = 0;
    // Listens to any sender, since the object filter is null, and so has to compare the object
    // itself. Synchronous delivery means the callback runs while the change is being posted.
    const platform::NotificationToken any = platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::storeChange(), nullptr,
        [&](const platform::Notification& notification) {
            if (notification.object == store.get())
                ++seen;
        },
        platform::NotificationCenter::Delivery::synchronous);
    send(&HistoryActionCreator::incrementApplicationLaunchCount);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(trace->launchCount(), 1);
}

} // namespace
