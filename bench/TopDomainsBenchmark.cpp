// How long the suggestion list's question to the top-domain list takes as the list grows, and
// how long loading a large list holds the main thread. The lists are made up here (seeded),
// never shipped.
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

using namespace lumivast;

namespace {

constexpr unsigned kSeed = 49;

QString randomLetters(std::mt19937& random, int count)
{
    // Letters weighted towards the front of the alphabet, as names are: some prefixes are
    // crowded, others rare.
    std::geometric_distribution<int> letter(0.12);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'a' + std::min(letter(random), 25));
    return text;
}

// A CSV list of `size` host names: a name of 2 to 14 letters under one of a few suffixes,
// some under "www." or another label, some under multi-label suffixes.
QByteArray syntheticList(int size)
{
    static const char* const suffixes[] = {"com", "com", "com", "net", "org", "io", "tv", "de", "co.uk", "com.au", "co.jp"};
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> length(2, 14);
    std::uniform_int_distribution<int> suffix(0, int(std::size(suffixes)) - 1);
    std::uniform_int_distribution<int> form(0, 9);
    QByteArray csv = "domain\n";
    csv.reserve(qsizetype(size) * 20);
    for (int i = 0; i < size; ++i) {
        QString host = randomLetters(random, length(random)) + u'.' + QLatin1String(suffixes[suffix(random)]);
        switch (form(random)) {
        case 0: host.prepend(QLatin1String("www.")); break;
        case 1: host.prepend(randomLetters(random, 3) + u'.'); break;
        default: break;
        }
        csv += host.toLatin1() + '\n';
    }
    return csv;
}

const BaseTopDomainsService& listOf(int size)
{
    static std::map<int, std::unique_ptr<BaseTopDomainsService>> lists;
    std::unique_ptr<BaseTopDomainsService>& list = lists[size];
    if (!list)
        list = std::make_unique<BaseTopDomainsService>(syntheticList(size));
    return *list;
}

// Each iteration is one keystroke's question, with the suggestion list's limit (10 for one
// letter, 3 after); the texts are drawn at random, so some find much and some nothing.
void topDomainsStartingWith(benchmark::State& state)
{
    const BaseTopDomainsService& list = listOf(int(state.range(0)));
    const int prefixLength = int(state.range(1));
    const int limit = prefixLength == 1 ? 10 : 3;
    std::mt19937 random(kSeed + unsigned(prefixLength));
    std::vector<QString> prefixes;
    for (int i = 0; i < 1000; ++i)
        prefixes.push_back(randomLetters(random, prefixLength));

    std::vector<qint64> times;
    size_t next = 0;
    qint64 found = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        const QList<platform::Url> urls = list.topDomainsStartingWith(prefixes[next++ % prefixes.size()], limit);
        const qint64 elapsed = timer.nsecsElapsed();
        benchmark::DoNotOptimize(urls);
        found += urls.size();
        times.push_back(elapsed);
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    std::sort(times.begin(), times.end());
    state.counters["medianUs"] = double(times[times.size() / 2]) / 1e3;
    state.counters["p99Us"] = double(times[times.size() * 99 / 100]) / 1e3;
    state.counters["maxUs"] = double(times.back()) / 1e3;
    state.counters["found"] = double(found) / double(times.size());
}
BENCHMARK(topDomainsStartingWith)
    ->ArgsProduct({{10000, 1000000}, {1, 2, 3, 4, 5, 6}})
    ->ArgNames({"domains", "letters"})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The time is from make() to the list being there; longestTurnMs is the longest the main thread
// was held in one turn meanwhile (make() itself, then each turn of its queue with a question to
// the list every half millisecond, as keystrokes would ask). On a loaded machine, run it with a
// real-time priority ("chrt -f 10"), or the turns measure the scheduler.
void loadingTheList(benchmark::State& state)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath("TopDomains.csv"));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("the list could not be written");
            return;
        }
        file.write(syntheticList(int(state.range(0))));
    }
    const platform::Bundle bundle(folder.path());

    qint64 longestTurn = 0;
    for (auto _ : state) {
        QElapsedTimer loading;
        loading.start();
        QElapsedTimer turn;
        turn.start();
        BaseTopDomainsService::Made made = BaseTopDomainsService::make("TopDomains.csv", bundle);
        longestTurn = std::max(longestTurn, turn.nsecsElapsed());
        const auto* service = std::get_if<std::shared_ptr<BaseTopDomainsService>>(&made);
        if (!service) {
            state.SkipWithError("no service");
            return;
        }
        while (!(*service)->isLoaded()) {
            if (loading.elapsed() > 120000) {
                state.SkipWithError("the list did not load");
                return;
            }
            // An application's main thread mostly waits for events; one that spins is preempted.
            QThread::usleep(500);
            turn.restart();
            QCoreApplication::processEvents();
            benchmark::DoNotOptimize((*service)->topDomainsStartingWith(QStringLiteral("ab"), 3));
            longestTurn = std::max(longestTurn, turn.nsecsElapsed());
        }
        state.SetIterationTime(double(loading.nsecsElapsed()) / 1e9);
    }
    state.counters["longestTurnMs"] = double(longestTurn) / 1e6;
}
BENCHMARK(loadingTheList)->Arg(10000)->Arg(1000000)->ArgName("domains")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
