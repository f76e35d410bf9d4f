// How recording a visit costs as the visit history grows.
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

struct History {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    di::Container resolver{[](const std::string&) {}};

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
        BaseSiteService::addToHistory(*platform::Url::fromString(address), history.defaults, history.resolver);
        ++visit;
    }
    state.SetLabel("entries in memory; the file is written once per burst");
}
BENCHMARK(recordVisit)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void writeHistoryFile(benchmark::State& state)
{
    History history(int(state.range(0)));
    for (auto _ : state) {
        history.defaults.set("touch", qint64(state.iterations()));
        history.defaults.synchronize();
    }
}
BENCHMARK(writeHistoryFile)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
