/*
 * Checks that work handed to afterFirstScreen runs once, at whichever comes first: the page-loaded
 * notification, its own time limit, or a call to runFirstScreenWorkNow. The tests post the
 * notification themselves and turn the main queue where a timer needs its chance to fire. Work is
 * tied to a context object, and destroying that object cancels it for all three triggers.
 */
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"

#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>

using namespace lumivast::platform;
using namespace std::chrono_literals;
using lumivast::test::runMainQueueFor;
using lumivast::test::runMainQueueUntil;

namespace {

void pageLoaded()
{
    NotificationCenter::defaultCenter().post(pageDidFinishLoadingNotification);
}

} // namespace

TEST(FirstScreen, workWaitsForTheFirstPageAndRunsOnce)
{
    QObject context;
    int runs = 0;
    afterFirstScreen(&context, [&] { ++runs; }, 60s);
    runMainQueueFor(50);
    EXPECT_EQ(runs, 0);
    pageLoaded();
    // The queue is not turned after the post, so the work has to run inside it.
    EXPECT_EQ(runs, 1);
    pageLoaded();
    runFirstScreenWorkNow();
    EXPECT_EQ(runs, 1);
}

TEST(FirstScreen, withoutAPageTheWorkRunsOnceItsTimeHasPassed)
{
    QObject context;
    int runs = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    afterFirstScreen(&context, [&] { ++runs; }, 200ms);
    ASSERT_TRUE(runMainQueueUntil([&] { return runs == 1; }, 2000));
    // The bound lies 50 ms under the limit, so a timer that fires slightly early still passes.
    EXPECT_GE(elapsed.elapsed(), 150);
    pageLoaded();
    EXPECT_EQ(runs, 1);
}

TEST(FirstScreen, workWhoseContextIsGoneNeverRuns)
{
    int runs = 0;
    auto context = std::make_unique<QObject>();
    afterFirstScreen(context.get(), [&] { ++runs; }, 100ms);
    context.reset();
    pageLoaded();
    runFirstScreenWorkNow();
    runMainQueueFor(300);
    EXPECT_EQ(runs, 0);
}

TEST(FirstScreen, runningNowDoesAllThatWaitsAndWhatThatWorkQueues)
{
    QObject context;
    QStringList order;
    afterFirstScreen(&context, [&] {
        order << "first";
        afterFirstScreen(&context, [&] { order << "queued by the first"; }, 60s);
    }, 60s);
    afterFirstScreen(&context, [&] { order << "second"; }, 60s);
    runFirstScreenWorkNow();
    // Work queued while the call is draining goes to the end, and its 60 s limit cannot have run
    // it.
    EXPECT_EQ(order, (QStringList{"first", "second", "queued by the first"}));
    pageLoaded();
    runMainQueueFor(50);
    EXPECT_EQ(order.size(), 3);
}
