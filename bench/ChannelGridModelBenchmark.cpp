// What a channel grid costs its main thread: a rebuild from the stored list (every change of the
// channels makes one), and the reordering of one dropped tile.
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"

#include "ChannelBenchData.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>

using namespace lumivast;
using lumivast::bench::NoOwner;
using lumivast::bench::storedChannels;

namespace {

struct Grid {
    InMemoryPersistenceService persistence{[](const SiteIdentifier&) { return std::nullopt; }};
    platform::Property<EditMode> editMode{EditMode::off};
    NoOwner owner;
    ChannelSelectorViewControllerViewModel model{editMode, persistence};
    int refreshes = 0;

    Grid()
    {
        model.setDelegate(owner.weakReference());
        model.refresh = [this] { ++refreshes; };
    }
};

void rebuildFromStoredChannels(benchmark::State& state)
{
    const QList<Channel> channels = storedChannels(int(state.range(0)));
    qint64 iconBytes = 0;
    for (const Channel& channel : channels)
        iconBytes += channel.iconImage->size();
    Grid grid;
    for (auto _ : state)
        grid.model.update(channels);
    if (grid.model.channelCollecionViewModels().size() != channels.size() + 1)
        state.SkipWithError("the rebuild lost tiles");
    state.counters["iconKBPerChannel"] = double(iconBytes) / 1024.0 / double(channels.size());
    state.SetLabel("channels, add tile appended, a view model per tile, refresh");
}
BENCHMARK(rebuildFromStoredChannels)->Arg(500)->Unit(benchmark::kMillisecond);

void moveOneChannelAmongTiles(benchmark::State& state)
{
    const int channelCount = int(state.range(0));
    Grid grid;
    grid.model.update(storedChannels(channelCount));
    const int middle = channelCount / 2;
    bool forth = true;
    for (auto _ : state) {
        // The first tile to the middle and back, so that every iteration moves across half the grid.
        const bool taken = forth ? grid.model.moveChannel({0, 0}, {0, middle + 1}) : grid.model.moveChannel({0, middle}, {0, 0});
        if (!taken) {
            state.SkipWithError("the drop was refused");
            return;
        }
        forth = !forth;
    }
    state.SetLabel("tiles (channels plus the add tile): the tile list only; the view waits for the stored list");
}
BENCHMARK(moveOneChannelAmongTiles)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
