// What one keystroke costs the main thread in the address bar: the field's text through the
// bar's view model and its service, with 500 saved channels (each with an icon) in the channel
// database and 10,000 visits in the window's history. Each typed text is a whole address, so the
// service looks for the channel it belongs to.
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/persistence/RealmPersistenceService.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"
#include "LumivastStreamingAppKit/web/ContentViewerService.h"
#include "support/ImageFixtures.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <vector>

using namespace lumivast;

namespace {

constexpr int kChannels = 500;
constexpr int kVisits = 10000;

struct Window {
    QTemporaryDir folder;
    platform::UserDefaults defaults{folder.filePath("defaults.plist")};
    std::shared_ptr<di::Container> resolver = std::make_shared<di::Container>([](const std::string&) {});
    std::shared_ptr<RealmPersistenceService> persistence = std::make_shared<RealmPersistenceService>(
        folder.filePath("default.realm"), [](const SiteIdentifier&) { return std::nullopt; });
    std::shared_ptr<BaseSiteService> siteService;
    std::shared_ptr<BaseAddressBarService> addressBarService;
    std::unique_ptr<AddressBarViewControllerViewModel> viewModel;

    Window()
    {
        QList<HistoryEntry> visits;
        for (int i = 0; i < kVisits; ++i) {
            const auto url = *platform::Url::fromString(QString("https://site%1.com/watch?v=%2").arg(i % 97).arg(i));
            visits.append({Navigation::site(url), QDateTime::currentDateTimeUtc(), QUuid::createUuid(), QString("Title %1").arg(i)});
        }
        BaseSiteService::saveHistoryEntries(visits, defaults);

        const QByteArray icon = test::pngBytes(QSize(128, 128), Qt::darkCyan);
        for (int i = 0; i < kChannels; ++i) {
            const auto url = *platform::Url::fromString(QString("https://www.channel%1.com/").arg(i));
            persistence->save(Channel{i, icon, QUuid::createUuid(), QString("Channel %1").arg(i), ChannelURL::custom(url)});
        }

        siteService = std::make_shared<BaseSiteService>(std::make_shared<BaseContentViewService>(), &defaults, resolver);
        siteService->setSelectedNavigation(Navigation::site(*platform::Url::fromString("https://www.channel7.com/")),
                                           std::nullopt, siteService->activeTab());
        addressBarService = std::make_shared<BaseAddressBarService>(persistence, siteService);
        viewModel = std::make_unique<AddressBarViewControllerViewModel>(addressBarService,
                                                                        std::make_shared<BaseNavigationService>(resolver));
    }
};

// Made once for every case, ended before the application object.
std::unique_ptr<Window> made;

Window& window()
{
    if (!made)
        made = std::make_unique<Window>();
    return *made;
}

// Arg 0: the address of a saved channel, drawn at random, typed without scheme (the service
// finds the channel, the bar shows its icon). Arg 1: an address of no channel, with a path
// (the service walks all 500).
void keystrokeOfAWholeAddress(benchmark::State& state)
{
    Window& bar = window();
    const bool ofAChannel = state.range(0) == 0;
    std::mt19937 random(50);
    std::uniform_int_distribution<int> channel(0, kChannels - 1);
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i) {
        const int n = channel(random);
        texts.push_back(ofAChannel ? QString("channel%1.com").arg(n) : QString("https://www.channel%1.com/watch/%2").arg(n).arg(i));
    }

    std::vector<qint64> times;
    size_t next = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const QString& text = texts[next++ % texts.size()];
        timer.start();
        bar.viewModel->editingString.setValue(text);
        const qint64 elapsed = timer.nsecsElapsed();
        times.push_back(elapsed);
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    if (bar.addressBarService->text() != texts[(next - 1) % texts.size()])
        state.SkipWithError("the text did not reach the service");
    std::sort(times.begin(), times.end());
    state.counters["medianMs"] = double(times[times.size() / 2]) / 1e6;
    state.counters["p99Ms"] = double(times[times.size() * 99 / 100]) / 1e6;
    state.counters["maxMs"] = double(times.back()) / 1e6;
}
BENCHMARK(keystrokeOfAWholeAddress)->ArgName("noChannel")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();
    return 0;
}
