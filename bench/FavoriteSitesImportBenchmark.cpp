// The launch import of stored favourite sites, for a stored list of ordinary size and for ones of
// twenty thousand and a hundred thousand entries (known sites repeated, custom addresses,
// scripts), into an empty channel database with the packaged site images: how long it takes until
// its channels are in the file, and the longest the main thread was held meanwhile
// (longestHoldMs, by a StallProbe on the main thread: the time a 5 ms timer came late). The
// import stops reading at its hundredth site; the list with few custom addresses is read whole.
//
//     taskset -c 2-7 build/bench/FavoriteSitesImportBenchmark
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/process/StallProbe.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

using namespace lumivast;

namespace {

// `customSites` different custom addresses: with 400 the import has its hundred sites early in
// the list; with 40 it reads the list to its end.
QStringList storedList(int size, int customSites = 400)
{
    const QStringList known{"netflix", "hulu", "youtube", "hbo", "twitchtv", "amazonPrime"};
    QStringList list;
    for (int i = 0; list.size() < size; ++i) {
        list << known[i % known.size()] << QString("https://site%1.example/").arg(i % customSites)
             << "javascript:alert(1)" << "file:///etc/passwd";
    }
    return list.mid(0, size);
}

// Runs the event loop until `done` holds (at most a minute).
void runUntil(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(60000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

void runFor(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    runUntil([&] { return deadline.hasExpired(); });
}

// An ordinary list, long ones, and a long one with few sites of its own, which is read to its end
// before the hundredth site is found.
void listSizes(benchmark::internal::Benchmark* sizes)
{
    sizes->ArgNames({"entries", "customSites"})->Args({6, 400})->Args({20000, 400})->Args({100000, 400})->Args({100000, 40});
}

void importStoredFavourites(benchmark::State& state)
{
    const QStringList stored = storedList(int(state.range(0)), int(state.range(1)));
    qint64 channels = 0;
    qint64 databaseBytes = 0;
    double longestHold = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        platform::UserDefaults defaults(folder.filePath("defaults.plist"));
        defaults.set("favoriteSites", stored);
        auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
        auto siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);
        platform::StallProbe probe({});
        probe.start();
        // Let the probe's first timeout pass: it has nothing to be late against.
        runFor(3 * platform::StallProbe::interval);
        state.ResumeTiming();

        // As at a launch: the service is made while the event loop runs, and the program goes on.
        std::unique_ptr<BaseFavoritesSiteService> service;
        QTimer::singleShot(0, [&] { service = std::make_unique<BaseFavoritesSiteService>(siteService, persistence, &defaults); });
        bool written = false;
        runUntil([&] { return service && !persistence->getChannels().isEmpty(); });
        persistence->whenStored([&](const std::optional<QString>&) { written = true; });
        runUntil([&] { return written; });
        // A timeout due now would see a hold that ended last.
        runFor(3 * platform::StallProbe::interval);

        state.PauseTiming();
        longestHold = std::max(longestHold, probe.longestLateness());
        channels = persistence->getChannels().size();
        databaseBytes = QFileInfo(folder.filePath("default.realm")).size();
        service.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = double(channels);
    state.counters["databaseKiB"] = double(databaseBytes) / 1024;
    state.counters["longestHoldMs"] = longestHold;
}
BENCHMARK(importStoredFavourites)->Apply(listSizes)->Unit(benchmark::kMillisecond);

// Reading the stored list alone: what the import does before it hands the sites on.
void readStoredFavourites(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    defaults.set("favoriteSites", storedList(int(state.range(0)), int(state.range(1))));
    for (auto _ : state)
        benchmark::DoNotOptimize(BaseFavoritesSiteService::favoriteSites(defaults));
}
BENCHMARK(readStoredFavourites)->Apply(listSizes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The site images are decoded and drawn with the GUI's image code.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
