// How recording a visit costs as the visit history grows, and how long the main thread is held
// while the file of a large history is written.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"
#include "support/FileReplacementCounter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

#include <malloc.h>

using namespace lumivast;
using lumivast::test::FileReplacementCounter;

namespace {

struct History {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<di::Container> resolver = std::make_shared<di::Container>([](const std::string&) {});
    VisitHistory visits{defaults, resolver};

    explicit History(int size)
    {
        QList<HistoryEntry> entries;
        for (int i = 0; i < size; ++i) {
            const auto url = *platform::Url::fromString(QString("https://site%1.example/watch?v=%2").arg(i % 97).arg(i));
            entries.append({Navigation::site(url), QDateTime::currentDateTimeUtc(), QUuid::createUuid(), QString("Title %1").arg(i)});
        }
        BaseSiteService::saveHistoryEntries(entries, defaults);
        defaults.synchronize();
    }
};

void recordVisit(benchmark::State& state)
{
    History history(int(state.range(0)));
    int visit = 0;
    for (auto _ : state) {
        // Alternate between a new address and a revisit of a stored one, often deep in the list.
        const qint64 stored = visit * 37 % state.range(0);
        const QString address = visit % 2 ? QString("https://new.example/%1").arg(visit)
                                          : QString("https://site%1.example/watch?v=%2").arg(stored % 97).arg(stored);
        history.visits.add(*platform::Url::fromString(address));
        ++visit;
    }
    state.SetLabel("entries in memory; the file is written once per burst");
}
BENCHMARK(recordVisit)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The time is the longest the main thread was held in one turn while the file is written:
// recording the visit and handing the write on, then each turn of its queue, with a read of the
// store, every half millisecond, until the file is in place. On a loaded machine, run it with a
// real-time priority ("chrt -f 10"), or the turns measure the scheduler.
void mainThreadWhileTheHistoryFileIsWritten(benchmark::State& state)
{
    History history(int(state.range(0)));
    FileReplacementCounter replaced(history.folder.path(), "defaults.plist");
    QElapsedTimer written;
    auto visitAndWaitForTheFile = [&](int visit, qint64* longestTurn) {
        const int writesBefore = replaced.count();
        QElapsedTimer turn;
        turn.start();
        history.visits.add(*platform::Url::fromString(QString("https://new.example/%1").arg(visit)));
        QCoreApplication::sendPostedEvents(); // ends the burst: the write goes to the pool
        qint64 longest = turn.nsecsElapsed();
        written.start();
        while (replaced.count() == writesBefore) {
            if (written.elapsed() > 10000)
                return false;
            // An application's main thread mostly waits for events; one that spins is preempted
            // (or, with a real-time priority, throttled), which would be measured instead.
            QThread::usleep(500);
            turn.restart();
            QCoreApplication::processEvents();
            (void)history.defaults.object("historyEntries");
            longest = std::max(longest, turn.nsecsElapsed());
        }
        *longestTurn = longest;
        return true;
    };

    // The first visit of a run reads every stored entry once; the measure is of the visits after it.
    qint64 firstVisit = 0;
    if (!visitAndWaitForTheFile(0, &firstVisit)) {
        state.SkipWithError("the file was not written");
        return;
    }
    qint64 longestHeld = 0;
    qint64 writing = 0;
    int visit = 1;
    for (auto _ : state) {
        qint64 held = 0;
        if (!visitAndWaitForTheFile(visit++, &held)) {
            state.SkipWithError("the file was not written");
            return;
        }
        writing += written.nsecsElapsed();
        longestHeld = std::max(longestHeld, held);
        state.SetIterationTime(double(held) / 1e9);
    }
    state.counters["longestHeldMs"] = double(longestHeld) / 1e6;
    state.counters["fileWrittenInMs"] = double(writing) / 1e6 / double(state.iterations());
    state.counters["firstVisitHeldMs"] = double(firstVisit) / 1e6;
}
BENCHMARK(mainThreadWhileTheHistoryFileIsWritten)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The first visit of a start, on the main thread: the store has just been read from the file,
// and nothing of the history has been read from it yet.
void firstVisitOfAStart(benchmark::State& state)
{
    History history(int(state.range(0)));
    int visit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<platform::UserDefaults>(history.defaults.filePath());
        (void)store->object("historyEntries");
        auto visits = std::make_unique<VisitHistory>(*store, history.resolver);
        state.ResumeTiming();
        visits->add(*platform::Url::fromString(QString("https://new.example/%1").arg(visit++)));
        state.PauseTiming();
        visits.reset();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(firstVisitOfAStart)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A returning user's settings file read whole, as the program reads it while it starts.
void readTheStoreOfAHistory(benchmark::State& state)
{
    History history(int(state.range(0)));
    for (auto _ : state) {
        platform::UserDefaults store(history.defaults.filePath());
        benchmark::DoNotOptimize(store.object("historyEntries"));
    }
    state.counters["fileKiB"] = double(QFile(history.defaults.filePath()).size()) / 1024.0;
}
BENCHMARK(readTheStoreOfAHistory)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// What a history costs in memory per entry: as the store holds it once read, and once the
// program has recorded a visit (the entries read, with the store's forms).
void memoryOfAHistory(benchmark::State& state)
{
    History history(int(state.range(0)));
    const QString path = history.defaults.filePath();
    std::size_t read = 0;
    std::size_t visited = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = heapInUse();
        auto store = std::make_unique<platform::UserDefaults>(path);
        benchmark::DoNotOptimize(store->object("historyEntries"));
        read = heapInUse() - before;
        {
            VisitHistory visits(*store, history.resolver);
            visits.add(*platform::Url::fromString("https://new.example/"));
            visited = heapInUse() - before;
        }
        store.reset();
    }
    state.counters["storeBytesPerEntry"] = double(read) / double(state.range(0));
    state.counters["afterAVisitBytesPerEntry"] = double(visited) / double(state.range(0));
}
BENCHMARK(memoryOfAHistory)->Arg(3000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runBenchmarks(argc, argv);
}
