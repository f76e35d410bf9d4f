#include "LumivastStreamingAppKit/platform/process/StallProbe.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"

#include "support/EventLoop.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace lumivast::platform;
using lumivast::test::runMainQueueFor;

namespace {

// Holds the main thread for `milliseconds` from the event loop's next turn, as a long piece of
// work queued there does.
void blockMainThreadLater(int milliseconds)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [milliseconds] { QThread::msleep(milliseconds); }, Qt::QueuedConnection);
}

} // namespace

TEST(StallProbe, reportsABlockedMainThreadAsAStallOfAboutItsLength)
{
    std::vector<double> reports;
    StallProbe probe([&reports](double lateness) { reports.push_back(lateness); });
    probe.start();
    runMainQueueFor(30);

    blockMainThreadLater(80);
    runMainQueueFor(60);

    ASSERT_FALSE(reports.empty());
    // The block began somewhere between two timeouts: up to one interval of it was not late yet.
    EXPECT_GE(reports.back(), 80.0 - StallProbe::interval - 1.0);
    EXPECT_LT(reports.back(), 80.0 + 40.0);
    EXPECT_DOUBLE_EQ(probe.longestLateness(), reports.back());
}

TEST(StallProbe, reportsOnlyALatenessLongerThanEveryOneBefore)
{
    std::vector<double> reports;
    StallProbe probe([&reports](double lateness) { reports.push_back(lateness); });
    probe.start();
    runMainQueueFor(30);

    for (const int block : {60, 20, 120}) {
        SCOPED_TRACE(block);
        blockMainThreadLater(block);
        runMainQueueFor(30);
    }

    ASSERT_GE(reports.size(), 2u);
    for (size_t index = 1; index < reports.size(); ++index)
        EXPECT_GT(reports[index], reports[index - 1]);
    // The 20 ms block, shorter than the 60 ms before it, was not reported.
    const auto between20And55 = std::count_if(reports.begin(), reports.end(), [](double lateness) { return lateness > 15.0 && lateness < 54.0; });
    EXPECT_EQ(between20And55, 0);
    EXPECT_GE(reports.back(), 120.0 - StallProbe::interval - 1.0);
}

TEST(StallProbe, startsNoTimerWhileTheStartTraceIsOff)
{
    ASSERT_FALSE(startTrace::enabled()) << "run the tests without LUMIVAST_START_TRACE";
    const qsizetype timersBefore = QCoreApplication::instance()->findChildren<QTimer*>().size();
    startTrace::probeMainThreadStalls();
    runMainQueueFor(20);

    EXPECT_TRUE(QCoreApplication::instance()->findChildren<StallProbe*>().isEmpty());
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTimer*>().size(), timersBefore);
}
