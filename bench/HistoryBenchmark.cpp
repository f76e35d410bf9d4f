// What the visit history costs as it grows: a visit, the first visit of a start, a menu of recent
// visits, the whole list, the move of an earlier version's history, and the memory it holds.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

#include <malloc.h>

using namespace lumivast;

namespace {

QString storedAddress(qint64 number)
{
    return QString("https://site%1.example/watch?v=%2").arg(number % 97).arg(number);
}

// The forms an earlier version kept in its settings, newest first.
QVariantList earlierForms(int size)
{
    QVariantList forms;
    forms.reserve(size);
    for (int i = 0; i < size; ++i) {
        forms.append(QVariantMap{{"date", 800000000.0 - i * 600.0},
                                 {"navigation", QVariantMap{{"type", "site"}, {"url", storedAddress(i)}}},
                                 {"title", QString("Episode %1 of a long series").arg(i)}});
    }
    return forms;
}

struct History {
    QTemporaryDir folder;
    QString settingsFile = folder.filePath("defaults.plist");
    std::shared_ptr<di::Container> resolver = std::make_shared<di::Container>([](const std::string&) {});

    explicit History(int size)
    {
        platform::UserDefaults settings(settingsFile);
        settings.set("historyEntries", earlierForms(size));
        VisitHistory moved(settings, resolver);
        settings.synchronize();
    }
};

void recordVisit(benchmark::State& state)
{
    History history(int(state.range(0)));
    platform::UserDefaults settings(history.settingsFile);
    VisitHistory visits(settings, history.resolver);
    int visit = 0;
    qint64 longest = 0;
    for (auto _ : state) {
        // Alternate between a new address and a revisit of a stored one, often deep in the list.
        const qint64 stored = visit * 37 % state.range(0);
        const QString address = visit % 2 ? QString("https://new.example/%1").arg(visit) : storedAddress(stored);
        QElapsedTimer held;
        held.start();
        visits.add(*platform::Url::fromString(address));
        longest = std::max(longest, held.nsecsElapsed());
        ++visit;
    }
    state.counters["longestMs"] = double(longest) / 1e6;
    state.SetLabel("the main thread's whole hold: the row changed in the database's log");
}
BENCHMARK(recordVisit)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first visit of a start: the database opened, nothing of it read yet.
void firstVisitOfAStart(benchmark::State& state)
{
    History history(int(state.range(0)));
    int visit = 0;
    for (auto _ : state) {
        platform::UserDefaults settings(history.settingsFile);
        VisitHistory visits(settings, history.resolver);
        visits.add(*platform::Url::fromString(QString("https://new.example/%1").arg(visit++)));
    }
    state.SetLabel("opening included");
}
BENCHMARK(firstVisitOfAStart)->Arg(3000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A menu of recent visits (the tray's, the History menu's, My Streaming's first rows).
void recentVisits(benchmark::State& state)
{
    History history(int(state.range(0)));
    platform::UserDefaults settings(history.settingsFile);
    VisitHistory visits(settings, history.resolver);
    for (auto _ : state)
        benchmark::DoNotOptimize(visits.firstEntries(5));
}
BENCHMARK(recentVisits)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The whole list, as the History screen shows it.
void wholeHistory(benchmark::State& state)
{
    History history(int(state.range(0)));
    platform::UserDefaults settings(history.settingsFile);
    VisitHistory visits(settings, history.resolver);
    for (auto _ : state)
        benchmark::DoNotOptimize(visits.entries());
}
BENCHMARK(wholeHistory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// An earlier version's history moving into the database, off the main thread in the program.
void moveOfAnEarlierHistory(benchmark::State& state)
{
    const QVariantList forms = earlierForms(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        platform::UserDefaults settings(folder.filePath("defaults.plist"));
        settings.set("historyEntries", forms);
        auto resolver = std::make_shared<di::Container>([](const std::string&) {});
        state.ResumeTiming();
        VisitHistory moved(settings, resolver);
        benchmark::DoNotOptimize(moved.firstEntries(1));
    }
}
BENCHMARK(moveOfAnEarlierHistory)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// What a history holds in memory once a start has opened it, recorded a visit and shown the
// recent visits: the database's pages it touched, whatever the history's length.
void memoryOfAHistory(benchmark::State& state)
{
    History history(int(state.range(0)));
    std::size_t held = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = heapInUse();
        platform::UserDefaults settings(history.settingsFile);
        VisitHistory visits(settings, history.resolver);
        visits.add(*platform::Url::fromString("https://new.example/"));
        visits.add(*platform::Url::fromString(storedAddress(state.range(0) / 2)));
        benchmark::DoNotOptimize(visits.firstEntries(5));
        held = heapInUse() - before;
    }
    state.counters["heldKiB"] = double(held) / 1024.0;
    state.counters["fileKiB"] = double(QFile(VisitHistory::databasePath(history.settingsFile)).size()) / 1024.0;
}
BENCHMARK(memoryOfAHistory)->Arg(3000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runBenchmarks(argc, argv);
}
