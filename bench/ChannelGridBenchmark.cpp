// What the channels page costs its main thread with 500 channels: one scroll step (the layout's
// answer for the visible rect, tiles leaving and coming into view, each new one configured), and
// a whole reload after the stored channels changed (the model's rebuild, the grid's reload and
// layout, the visible tiles configured; their icons come from the image cache or are decoded on
// a background thread).
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorCollectionViewItem.h"
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewController.h"
#include "LumivastStreamingAppKit/widgets/CustomKeyEventColletionView.h"

#include "ChannelBenchData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

using namespace lumivast;
using lumivast::bench::settle;
using lumivast::bench::storedChannels;

namespace {

struct Page : bench::ChannelGridHost<ChannelSelectorViewController> {
    QList<Channel> channels = storedChannels(500);

    Page() : ChannelGridHost({700, 520})
    {
        model->update(channels);
        settle();
    }
    platform::CollectionView& grid() { return *page.channelSelectorCollectionView(); }
    int tiles() { return int(grid().findChildren<ChannelSelectorCollectionViewItem*>().size()); }
};

void scrollStepOf501Tiles(benchmark::State& state)
{
    Page page;
    platform::CollectionView& grid = page.grid();
    const qreal bottom = grid.contentSize().height() - grid.layoutAreaSize().height();
    const qreal step = qreal(state.range(0));
    qreal y = 0;
    // Once down and up, so that every tile's icon is in the cache as in a grid the user has seen.
    for (qreal warm = 0; warm < bottom; warm += 100)
        grid.scrolling().setContentOffset({0, warm});
    grid.scrolling().setContentOffset({0, 0});
    settle();
    for (auto _ : state) {
        y += step;
        if (y > bottom)
            y = 0;
        grid.scrolling().setContentOffset({0, y});
    }
    if (grid.numberOfItemsInSection(0) != 501)
        state.SkipWithError("the grid lost tiles");
    state.counters["tileWidgets"] = page.tiles();
    state.SetLabel("501 tiles, points per step as the argument; layout answer, tiles in and out, configuring");
}
BENCHMARK(scrollStepOf501Tiles)->Arg(13)->Arg(130)->Unit(benchmark::kMicrosecond);

void reloadWith500Channels(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        page.model->update(page.channels);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    state.counters["tileWidgets"] = page.tiles();
    state.SetLabel("model rebuild, grid reload and layout, visible tiles configured with cached icons");
}
BENCHMARK(reloadWith500Channels)->Unit(benchmark::kMillisecond);

void firstReloadWith500NewChannels(benchmark::State& state)
{
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        // New identifiers: nothing of these icons is in the cache yet.
        for (Channel& channel : page.channels)
            channel.id = QUuid::createUuid();
        state.ResumeTiming();
        page.model->update(page.channels);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    state.SetLabel("as above, with every visible icon handed to a background thread to decode");
}
BENCHMARK(firstReloadWith500NewChannels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runWidgetBenchmarks(argc, argv);
}
