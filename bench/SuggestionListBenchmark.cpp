// What the suggestion list costs the main thread for one keystroke before any answer from the
// web: the typed text through the window's address bar and the list's model, which matches it
// against 1,000,000 well-known sites, 500 saved channels and the packaged channel suggestions,
// in a window whose history holds 10,000 visits.
#include "AddressBarWindow.h"
#include "BenchSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerViewModel.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <random>
#include <vector>

using namespace lumivast;

namespace {

struct Window : bench::SuggestionListWindow {
    std::unique_ptr<AutoSuggestionViewControllerViewModel> list = std::make_unique<AutoSuggestionViewControllerViewModel>(
        webAutocomplete, topDomains, persistence, appProperties, addressBarService,
        // No catalogue: a keystroke's own work never reaches it.
        AutoSuggestionViewControllerViewModel::MediasClientMaker());
};

std::unique_ptr<Window> made;

Window& window()
{
    if (!made)
        made = std::make_unique<Window>();
    return *made;
}

// Arg: the length of the typed text, drawn at random ("c" for "channel" is crowded, others
// find little); one letter asks for 10 sites, more for 3.
void keystrokeLocalSuggestions(benchmark::State& state)
{
    Window& bar = window();
    std::mt19937 random(52 + unsigned(state.range(0)));
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(bench::randomLetters(random, int(state.range(0))));

    bench::OperationTimes times;
    size_t next = 0;
    qint64 rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        bar.addressBarService->editingString().send(texts[next++ % texts.size()]);
        times.add(state, timer.nsecsElapsed());
        for (const auto& section : bar.list->cellViewModels())
            rows += section.size();
    }
    times.report(state);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(keystrokeLocalSuggestions)->ArgName("letters")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { made.reset(); });
}
