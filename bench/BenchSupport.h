#pragma once

// What the benchmarks share: made-up inputs (seeded, never shipped), the timing summary, and a
// main() under a Qt application.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace lumivast::bench {

inline QString randomLetters(std::mt19937& random, int count)
{
    // Letters weighted towards the front of the alphabet, as names are: some prefixes are
    // crowded, others rare.
    std::geometric_distribution<int> letter(0.12);
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(u'a' + std::min(letter(random), 25));
    return text;
}

// A top-domain CSV list of `size` host names: a name of 2 to 14 letters under one of a few
// suffixes, some under "www." or another label, some under multi-label suffixes.
inline QByteArray syntheticTopDomains(int size, unsigned seed)
{
    static const char* const suffixes[] = {"com", "com", "com", "net", "org", "io", "tv", "de", "co.uk", "com.au", "co.jp"};
    std::mt19937 random(seed);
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

// The times of single operations, reported as median, 99th percentile and maximum in
// milliseconds.
struct OperationTimes {
    std::vector<qint64> nanoseconds;

    void add(benchmark::State& state, qint64 elapsed)
    {
        nanoseconds.push_back(elapsed);
        state.SetIterationTime(double(elapsed) / 1e9);
    }
    void report(benchmark::State& state)
    {
        if (nanoseconds.empty())
            return;
        std::sort(nanoseconds.begin(), nanoseconds.end());
        state.counters["medianMs"] = double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
        state.counters["p99Ms"] = double(nanoseconds[nanoseconds.size() * 99 / 100]) / 1e6;
        state.counters["maxMs"] = double(nanoseconds.back()) / 1e6;
    }
};

// Runs the registered benchmarks under a Qt application; `beforeQuit` ends what must go
// before the application does. Benchmarks of widgets pass makeApplication that makes a
// QApplication.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& beforeQuit = {},
                         const std::function<std::unique_ptr<QCoreApplication>(int&, char**)>& makeApplication = {})
{
    const std::unique_ptr<QCoreApplication> app =
        makeApplication ? makeApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit)
        beforeQuit();
    return 0;
}

// runBenchmarks() for benchmarks of widgets: a QApplication, offscreen unless the environment
// names a platform.
inline int runWidgetBenchmarks(int argc, char** argv, const std::function<void()>& beforeQuit = {})
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarks(argc, argv, beforeQuit, [](int& count, char** arguments) -> std::unique_ptr<QCoreApplication> {
        return std::make_unique<QApplication>(count, arguments);
    });
}

} // namespace lumivast::bench
