#include "LumivastStreamingAppKit/platform/process/TerminationSignals.h"

#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

using namespace lumivast::platform;
using namespace std::chrono_literals;

namespace {

const TerminationSignals::Deadlines shortDeadlines{300ms, 600ms};

// The main thread the way a hung start leaves it: it never goes back to its event loop.
[[noreturn]] void blockTheMainThread()
{
    std::this_thread::sleep_for(30s);
    std::fprintf(stderr, "still here\n");
    std::_Exit(0);
}

[[noreturn]] void turnTheLoopWithoutEnding()
{
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::fprintf(stderr, "still here\n");
    std::_Exit(0);
}

} // namespace

class TerminationSignalsDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each row: how the main thread goes on after the signal, and what the process then says as it
// is ended for it. The last words run before the end, even when they never return.
TEST_F(TerminationSignalsDeathTest, aSignalTheProgramDoesNotActOnEndsItAfterItsLastWords)
{
    struct Case {
        const char* what;
        int signalNumber;
        void (*afterwards)();
        bool lastWordsReturn;
        const char* said;
    };
    const Case cases[] = {
        {"a main thread that never takes the signal", SIGTERM, &blockTheMainThread, true,
         "SIGTERM came and the program did not answer it.*last words"},
        {"Ctrl-C the same", SIGINT, &blockTheMainThread, true, "SIGINT came and the program did not answer it"},
        {"a closed terminal the same", SIGHUP, &blockTheMainThread, true,
         "SIGHUP came and the program did not answer it.*last words"},
        {"a loop that takes the signal and never ends", SIGTERM, &turnTheLoopWithoutEnding, true,
         "the program did not end after it.*last words"},
        {"last words that never return", SIGTERM, &blockTheMainThread, false, "did not answer it.*last words"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        EXPECT_EXIT(
            {
                TerminationSignals watched(shortDeadlines);
                watched.setLastWords([returns = row.lastWordsReturn] {
                    std::fprintf(stderr, "last words\n");
                    if (!returns)
                        std::this_thread::sleep_for(60s);
                });
                std::raise(row.signalNumber);
                row.afterwards();
            },
            ::testing::ExitedWithCode(128 + row.signalNumber), row.said);
    }
}

TEST(TerminationSignals, aProgramThatEndsInTimeIsNotEndedByTheWatchdog)
{
    bool lastWordsSpoken = false;
    {
        TerminationSignals watched(shortDeadlines);
        watched.setLastWords([&] { lastWordsSpoken = true; });
        int received = 0;
        QObject::connect(&watched, &TerminationSignals::received, [&](int signalNumber) { received = signalNumber; });
        std::raise(SIGTERM);
        ASSERT_TRUE(lumivast::test::runMainQueueUntil([&] { return received == SIGTERM; }));
    } // the program's end within its deadline
    // Past both deadlines, this process is still here and nothing was said for it.
    std::this_thread::sleep_for(1200ms);
    EXPECT_FALSE(lastWordsSpoken);
    // And the next one watches afresh.
    TerminationSignals again(shortDeadlines);
    EXPECT_TRUE(again.isActive());
}
