#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

using namespace lumivast::platform;
using lumivast::test::runMainQueue;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

namespace {

bool onMainThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

TEST(MainQueue, runsWorkLaterOnTheMainThreadFirstInFirstOut)
{
    std::vector<int> order;
    bool allOnMain = true;
    for (int index = 0; index < 5; ++index) {
        MainQueue::async([&, index] {
            allOnMain = allOnMain && onMainThread();
            order.push_back(index);
        });
    }
    // Work queued by work goes behind what was already there.
    MainQueue::async([&] { MainQueue::async([&] { order.push_back(99); }); });
    MainQueue::async([&] { order.push_back(5); });
    EXPECT_TRUE(order.empty()) << "ran before the event loop got to it";

    ASSERT_TRUE(runMainQueueUntil([&] { return order.size() == 7; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 99}));
    EXPECT_TRUE(allOnMain);
}

TEST(MainQueue, workSentFromOtherThreadsRunsOnTheMainThreadInEachSendersOrder)
{
    std::mutex mutex;
    std::vector<std::pair<int, int>> calls; // (thread, index)
    std::atomic<bool> offMain{false};
    std::vector<std::thread> senders;
    for (int thread = 0; thread < 3; ++thread) {
        senders.emplace_back([&, thread] {
            EXPECT_FALSE(MainQueue::isCurrent());
            for (int index = 0; index < 50; ++index) {
                MainQueue::async([&, thread, index] {
                    if (!onMainThread())
                        offMain = true;
                    std::lock_guard lock(mutex);
                    calls.emplace_back(thread, index);
                });
            }
        });
    }
    for (std::thread& sender : senders)
        sender.join();
    ASSERT_TRUE(runMainQueueUntil([&] {
        std::lock_guard lock(mutex);
        return calls.size() == 150;
    }));
    EXPECT_FALSE(offMain);
    std::vector<int> next(3, 0);
    for (const auto& [thread, index] : calls)
        EXPECT_EQ(index, next[size_t(thread)]++) << "thread " << thread;
    EXPECT_TRUE(MainQueue::isCurrent());
}

TEST(MainQueue, asyncAfterWaitsAtLeastTheDelay)
{
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<QString> order;
    qint64 delayedAt = -1;
    MainQueue::asyncAfter(0.15, [&] {
        delayedAt = elapsed.elapsed();
        order.push_back(QStringLiteral("0.15 s"));
    });
    MainQueue::asyncAfter(0, [&] { order.push_back(QStringLiteral("0 s")); });
    std::thread([&] { MainQueue::asyncAfter(0.05, [&] { order.push_back(QStringLiteral("0.05 s from a thread")); }); })
        .join();
    EXPECT_TRUE(order.empty());

    ASSERT_TRUE(runMainQueueUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<QString>{"0 s", "0.05 s from a thread", "0.15 s"}));
    EXPECT_GE(delayedAt, 140);
}

TEST(MainQueue, aDelayBeyondWhatATimerTakesDoesNotRunSoon)
{
    bool ran = false;
    // 2^32 ms and more: cut down to an int, these would come out short or negative.
    for (double seconds : {4294967.296, 4294967.297, 1e12, std::numeric_limits<double>::infinity()})
        MainQueue::asyncAfter(seconds, [&] { ran = true; });
    runMainQueueFor(50);
    EXPECT_FALSE(ran);
}

TEST(MainQueue, emptyWorkIsIgnored)
{
    MainQueue::async({});
    MainQueue::asyncAfter(0, {});
    MainQueue::asyncAfter(0.01, {});
    BackgroundQueue::async({});
    runMainQueueFor(30);
    SUCCEED() << "nothing threw from the event loop";
}

TEST(BackgroundQueue, runsWorkOffTheMainThread)
{
    std::atomic<int> done{0};
    std::atomic<bool> onMain{false};
    for (int index = 0; index < 8; ++index) {
        BackgroundQueue::async([&] {
            if (MainQueue::isCurrent())
                onMain = true;
            ++done;
        });
    }
    ASSERT_TRUE(runMainQueueUntil([&] { return done == 8; }));
    EXPECT_FALSE(onMain);
}
