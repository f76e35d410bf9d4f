// How long Return in the address bar holds the main thread converting the longest text the
// field takes (AddressBarViewController::longestText characters), for the kinds of text that
// cost the most: letters beyond ASCII in a host, many different ones (each a step of the host's
// conversion to its ASCII form), halves of characters, and words to search for. The target is
// well under 50 ms a conversion.
#include "BenchSupport.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarViewController.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

using namespace lumivast;

namespace {

QString longestTextOf(int kind)
{
    constexpr int length = AddressBarViewController::longestText;
    QString text;
    text.reserve(length);
    switch (kind) {
    case 0: // one letter beyond ASCII, as a host
        text = QStringLiteral("https://") + QString(length - 13, QChar(0x00E9)) + QStringLiteral(".com");
        break;
    case 1: // many different ones, as a host name without a scheme
        for (int i = 0; i < length - 4; ++i)
            text.append(QChar(0x4E00 + i % 20000));
        text += QStringLiteral(".com");
        break;
    case 2: // halves of characters
        text = QStringLiteral("https://") + QString(length - 8, QChar(0xD800));
        break;
    default: // words
        while (text.size() + 7 < length)
            text += QString::fromUtf8("crème ");
        break;
    }
    return text.left(length);
}

void convertingTheLongestText(benchmark::State& state)
{
    const QString text = longestTextOf(int(state.range(0)));
    qint64 longest = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        benchmark::DoNotOptimize(AddressBarUrlConverter::url(text, QStringLiteral("https://search.test")));
        const qint64 elapsed = timer.nsecsElapsed();
        longest = std::max(longest, elapsed);
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    state.counters["maxMs"] = double(longest) / 1e6;
}
BENCHMARK(convertingTheLongestText)
    ->DenseRange(0, 3)
    ->ArgName("kind")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return lumivast::bench::runBenchmarks(argc, argv);
}
