// What a rebuild of the icon picker's sections costs the main thread: the 27 built-in icons
// (white or colour, lettermarks already drawn) behind a section of favicons, as after every
// event of the favicon lookup and every switch of the black-and-white filter.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerViewModel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>

using namespace lumivast;

namespace {

// Arg 0: the filter on (white icons); 1: off (colour icons).
void rebuildSections(benchmark::State& state)
{
    // No favicon service: the picker has only its built-in icons, like a site without favicons.
    IconPickerViewControllerViewModel model(*platform::Url::fromString("https://kestrel.com/"), nullptr);
    model.grayScaleFilterState().setValue(state.range(0) == 0 ? GrayScaleFilterState::on : GrayScaleFilterState::off);
    model.reloadSections();
    bench::OperationTimes times;
    qint64 icons = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        model.reloadSections();
        times.add(state, timer.nsecsElapsed());
        for (const IconImageSection& section : model.iconImageSections())
            icons += section.images.size();
    }
    times.report(state);
    state.counters["icons"] = double(icons) / double(state.iterations());
}
BENCHMARK(rebuildSections)->ArgName("colour")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, {}, [](int& argc, char** argv) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QGuiApplication>(argc, argv);
    });
}
