// What one key press in the channel selector's address field costs the main thread until the
// suggestion list under it is rebuilt and laid out: the key through the field, the bar's model
// and the window's address bar, the list's model matching the text against 1,000,000
// well-known sites, 500 saved channels and the packaged channel suggestions, then the new rows.
#include "AddressBarWindow.h"
#include "BenchSupport.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewController.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>

#include <random>
#include <vector>

using namespace lumivast;

namespace {

struct Selector : bench::SuggestionListWindow {
    AddressBarViewController bar{std::make_shared<AddressBarViewControllerViewModel>(addressBarService,
                                                                                      std::make_shared<BaseNavigationService>())};
    AutoSuggestionViewController list{std::make_shared<AutoSuggestionViewControllerViewModel>(
        webAutocomplete, topDomains, persistence, appProperties, addressBarService,
        // No catalogue: a keystroke's own work never reaches it.
        AutoSuggestionViewControllerViewModel::MediasClientMaker())};

    Selector()
    {
        bar.resize(600, 40);
        list.resize(600, 360);
        bar.show();
        list.show();
    }
};

std::unique_ptr<Selector> made;

Selector& selector()
{
    if (!made)
        made = std::make_unique<Selector>();
    return *made;
}

// Arg: the length of the text after the key press; the text before it is put in the field
// without counting as typed.
void keyPressToLaidOutList(benchmark::State& state)
{
    Selector& window = selector();
    QLineEdit* field = window.bar.addressBarTextField();
    std::mt19937 random(52 + unsigned(state.range(0)));
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(bench::randomLetters(random, int(state.range(0))));

    bench::OperationTimes times;
    size_t next = 0;
    qint64 rows = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        const QString text = texts[next++ % texts.size()];
        field->setText(text.chopped(1));
        field->setCursorPosition(int(text.size()) - 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (text.back().unicode() - u'a'), Qt::NoModifier, text.right(1));
        timer.start();
        QApplication::sendEvent(field, &press);
        window.list.widget()->layout()->activate();
        times.add(state, timer.nsecsElapsed());
        for (const auto& section : window.list.rows())
            rows += qint64(section.size());
    }
    times.report(state);
    state.counters["rows"] = double(rows) / double(state.iterations());
}
BENCHMARK(keyPressToLaidOutList)->ArgName("letters")->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv, [] { made.reset(); }, [](int& count, char** arguments) {
        return std::unique_ptr<QCoreApplication>(std::make_unique<QApplication>(count, arguments));
    });
}
