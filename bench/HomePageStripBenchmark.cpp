// What one layout pass of the home page's channel strip costs its main thread with 500 channels:
// the choice between the centred and the sideways row and the measure of the tiles shown, at
// rest and as a resize of the strip runs it (new geometry for the row and the arrows first).
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/channels/HomePageChannelSelectorViewController.h"

#include "ChannelBenchData.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>

using namespace lumivast;
using lumivast::bench::settle;
using lumivast::bench::storedChannels;

namespace {

struct Strip : bench::ChannelGridHost<HomePageChannelSelectorViewController> {
    Strip() : ChannelGridHost({864, 136})
    {
        model->update(storedChannels(500));
        settle();
        // Somewhere in the middle of the row.
        page.channelSelectorCollectionView()->scrolling().scrollToItems({{0, 250}}, platform::CollectionView::ScrollPosition::right);
        settle();
    }
};

void layoutPassAtRest(benchmark::State& state)
{
    Strip strip;
    for (auto _ : state)
        strip.page.chooseLayout();
    if (strip.page.numberOfVisibleItems() == 0 || strip.page.collectionViewLeftArrow()->isHidden())
        state.SkipWithError("the strip does not page");
    state.counters["visible"] = strip.page.numberOfVisibleItems();
    state.SetLabel("501 tiles: layout choice and the tiles shown measured");
}
BENCHMARK(layoutPassAtRest)->Unit(benchmark::kMicrosecond);

void layoutPassAfterResize(benchmark::State& state)
{
    Strip strip;
    int width = 864;
    for (auto _ : state) {
        width = width == 864 ? 865 : 864;
        // The resize runs the pass after placing the row and the arrows anew.
        strip.page.resize(width, 136);
    }
    if (strip.page.numberOfVisibleItems() == 0)
        state.SkipWithError("nothing measured");
    state.SetLabel("501 tiles: resized strip, layout choice and the tiles shown measured");
}
BENCHMARK(layoutPassAfterResize)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runWidgetBenchmarks(argc, argv);
}
