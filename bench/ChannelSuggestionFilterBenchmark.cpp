// What one keystroke in the channel editor's name field costs the suggestion list: the name
// through the shared filter property, the filter over 500 suggestions, and the publishing of
// the result to a listener and the delegate (the grid's reload is not counted).
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/channels/ChannelSuggestionViewControllerViewModel.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <random>
#include <vector>

using namespace lumivast;

namespace {

class CountingDelegate : public ChannelSuggestionViewControllerViewModelDelegate {
public:
    qint64 empty = 0;
    void channelSuggestionViewModel(const ChannelSuggestion&) override {}
    void channelSuggestionViewModelDidUpdate(bool withEmptyResults) override { empty += withEmptyResults ? 1 : 0; }
};

// 500 made-up sites of one to three words, each word a search word.
QList<ChannelSuggestion> syntheticSuggestions(int count)
{
    std::mt19937 random(142);
    std::uniform_int_distribution<int> words(1, 3);
    std::uniform_int_distribution<int> length(3, 9);
    QList<ChannelSuggestion> suggestions;
    for (int i = 0; i < count; ++i) {
        QStringList tokens;
        const int wordCount = words(random);
        for (int w = 0; w < wordCount; ++w)
            tokens << bench::randomLetters(random, length(random));
        const QString title = tokens.join(u' ');
        suggestions.append({title, *platform::Url::fromString("https://" + tokens.front() + ".com"),
                            ChannelSuggestionImageType::local(tokens.front()), tokens});
    }
    return suggestions;
}

// Arg: the length of the typed name, drawn at random.
void keystrokeFilter(benchmark::State& state)
{
    platform::Property<QString> filter{QString()};
    platform::Property<ChannelEditorState> editorState{ChannelEditorState::newEntry};
    ChannelSuggestionViewControllerViewModel model(syntheticSuggestions(500), filter, editorState);
    CountingDelegate delegate;
    model.setDelegate(delegate.weakReference());
    qint64 shown = 0;
    platform::Disposable listener = model.didChange().observe([&](platform::Void) { shown += model.filteredSuggestions().size(); });

    std::mt19937 random(7 + unsigned(state.range(0)));
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(bench::randomLetters(random, int(state.range(0))));

    bench::OperationTimes times;
    size_t next = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        filter.setValue(texts[next++ % texts.size()]);
        times.add(state, timer.nsecsElapsed());
    }
    times.report(state);
    state.counters["shown"] = double(shown) / double(state.iterations());
}
BENCHMARK(keystrokeFilter)->ArgName("letters")->Arg(0)->Arg(1)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runBenchmarks(argc, argv);
}
