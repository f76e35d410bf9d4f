// What the "My Streaming" screens cost the main thread: the selector's page of a long history
// (made each time the selector opens), the full history's day sections, and the saved list's
// batch after one title was saved to a long list.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/library/UserItemsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/platform/grid/ListDifference.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace lumivast;

namespace {

// Visits spread over about a year, a few dozen a day, newest first as stored.
QList<HistoryEntry> history(int size)
{
    QList<HistoryEntry> entries;
    entries.reserve(size);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < size; ++i) {
        const auto url = *platform::Url::fromString(QString("https://site%1.example/watch?v=%2").arg(i % 97).arg(i));
        entries.append({Navigation::site(url), now.addSecs(-qint64(i) * 1800), QUuid::createUuid(), QString("Title %1").arg(i)});
    }
    return entries;
}

void daySectionsOfTheHistory(benchmark::State& state)
{
    const QList<HistoryEntry> entries = history(int(state.range(0)));
    for (auto _ : state) {
        QList<RecentHistorySection> sections = recentHistorySections(entries);
        benchmark::DoNotOptimize(sections);
    }
    state.SetLabel("target: 15 ms for 10,000");
}
BENCHMARK(daySectionsOfTheHistory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The page the selector shows of a stored history: its newest visits and the way to the rest.
void selectorPageOfAStoredHistory(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    auto container = std::make_shared<di::Container>([](const std::string&) {});
    BaseSiteService::saveHistoryEntries(history(int(state.range(0))), defaults);
    auto site = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, container);
    for (auto _ : state) {
        UserItemsViewControllerViewModel page(nullptr, site, container);
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(selectorPageOfAStoredHistory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void savedListBatchAfterOneSave(benchmark::State& state)
{
    QList<QString> old;
    for (int i = 0; i < state.range(0); ++i)
        old.append(QStringLiteral("justwatch:///?identifier=%1&mediatype=movie").arg(i));
    QList<QString> fresh = old;
    fresh.prepend(QStringLiteral("justwatch:///?identifier=new&mediatype=show"));
    for (auto _ : state) {
        platform::ListDifference difference = platform::listDifference(old, fresh);
        benchmark::DoNotOptimize(difference);
    }
    state.SetLabel("target: 2 ms for 5,000");
}
BENCHMARK(savedListBatchAfterOneSave)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runBenchmarks(argc, argv);
}
