// What one keystroke costs the main thread in the address bar: the field's text through the
// bar's view model and its service, with 500 saved channels (each with an icon) in the channel
// database and 10,000 visits in the window's history. Each typed text is a whole address, so the
// service looks for the channel it belongs to.
#include "AddressBarWindow.h"
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerViewModel.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <random>
#include <vector>

using namespace lumivast;

namespace {

struct Window : bench::AddressBarWindow {
    std::unique_ptr<AddressBarViewControllerViewModel> viewModel = std::make_unique<AddressBarViewControllerViewModel>(
        addressBarService, std::make_shared<BaseNavigationService>(resolver));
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
    std::uniform_int_distribution<int> channel(0, Window::channels - 1);
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i) {
        const int n = channel(random);
        texts.push_back(ofAChannel ? QString("channel%1.com").arg(n) : QString("https://www.channel%1.com/watch/%2").arg(n).arg(i));
    }

    bench::OperationTimes times;
    size_t next = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const QString& text = texts[next++ % texts.size()];
        timer.start();
        bar.viewModel->editingString.setValue(text);
        times.add(state, timer.nsecsElapsed());
    }
    if (bar.addressBarService->text() != texts[(next - 1) % texts.size()])
        state.SkipWithError("the text did not reach the service");
    times.report(state);
}
BENCHMARK(keystrokeOfAWholeAddress)->ArgName("noChannel")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { made.reset(); });
}
