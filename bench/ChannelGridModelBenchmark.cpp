// What a channel grid costs its main thread: a rebuild from the stored list (every change of the
// channels makes one), and the reordering of one dropped tile.
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/persistence/InMemoryPersistenceService.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

using namespace lumivast;

namespace {

// A PNG of noise, so that the bytes are a real picture of about 8 KB that does not compress:
// decoding them in a rebuild would show in the figures.
QByteArray noiseIcon(quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(46, 46, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random.generate());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QList<Channel> storedChannels(int count)
{
    QList<Channel> channels;
    for (int i = 0; i < count; ++i) {
        const auto url = *platform::Url::fromString(QString("https://site%1.example/").arg(i));
        channels.append({i, noiseIcon(quint32(i)), QUuid::createUuid(), QString("Channel %1").arg(i), ChannelURL::custom(url)});
    }
    return channels;
}

class NoOwner : public ChannelSelectorViewModelDelegate {
public:
    void loadChannels(std::function<void(const QList<Channel>&)>) override {}
    void openItem(const ChannelCollectionViewItem&) override {}
    void editItem(const ChannelCollectionViewItem&) override {}
    void moveItem(const ChannelCollectionViewItem&, int) override {}
    void deleteItem(const ChannelCollectionViewItem&) override {}
};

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
