// How long the launch import of stored favourite sites holds the main thread, for a stored
// list of ordinary size and for one of twenty thousand entries (known sites repeated, custom
// addresses, scripts), into an empty channel database with the packaged site images.
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

using namespace lumivast;

namespace {

QStringList storedList(int size)
{
    const QStringList known{"netflix", "hulu", "youtube", "hbo", "twitchtv", "amazonPrime"};
    QStringList list;
    for (int i = 0; list.size() < size; ++i) {
        list << known[i % known.size()] << QString("https://site%1.example/").arg(i % 400)
             << "javascript:alert(1)" << "file:///etc/passwd";
    }
    return list.mid(0, size);
}

void importStoredFavourites(benchmark::State& state)
{
    const QStringList stored = storedList(int(state.range(0)));
    qint64 channels = 0;
    qint64 databaseBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        platform::UserDefaults defaults(folder.filePath("defaults.plist"));
        defaults.set("favoriteSites", stored);
        auto persistence = std::make_shared<RealmPersistenceService>(folder.filePath("default.realm"));
        auto siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults);
        state.ResumeTiming();

        BaseFavoritesSiteService service(siteService, persistence, &defaults);

        state.PauseTiming();
        channels = persistence->getChannels().size();
        databaseBytes = QFileInfo(folder.filePath("default.realm")).size();
        state.ResumeTiming();
    }
    state.counters["channels"] = double(channels);
    state.counters["databaseKiB"] = double(databaseBytes) / 1024;
}
BENCHMARK(importStoredFavourites)->Arg(6)->Arg(20000)->Unit(benchmark::kMillisecond);

// Reading the stored list alone: what the import does before it hands the sites on.
void readStoredFavourites(benchmark::State& state)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    defaults.set("favoriteSites", storedList(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(BaseFavoritesSiteService::favoriteSites(defaults));
}
BENCHMARK(readStoredFavourites)->Arg(6)->Arg(20000)->Unit(benchmark::kMillisecond);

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
