/*
 * Runs signal operators through a table of small text scripts. For each case the operator chain is
 * put on a hand-driven source, the script's steps send values, end the stream or let the main
 * queue run, and the recorded events are compared as one string. The steps run on the main thread,
 * so timers and queued deliveries can only fire during a wait step.
 */
#include "ReactiveTestSupport.h"

#include "LumivastStreamingAppKit/platform/events/reactive/Signal.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <optional>

using namespace lumivast::platform;
using namespace reactive_test;

namespace {

// Domain and code differ between the two errors, so the expected text shows whether a failure came
// from the source or from the timeout.
const SignalError sourceError{QStringLiteral("Source"), 7};
const SignalError timeoutError{QStringLiteral("Timeout"), 3};

struct OperatorCase {
    const char* name;
    // Takes the source signal and returns it with the operators under test applied.
    std::function<Signal<int>(const Signal<int>&)> chain;
    // Numbers are sent; "wN" runs the main queue for N ms; "C" completes; "F" fails.
    const char* script;
    const char* expected;
};

// Found by GoogleTest through the argument's namespace. A failing case is then printed by name
// instead of as raw bytes.
void PrintTo(const OperatorCase& operatorCase, std::ostream* out) { *out << operatorCase.name; }

const auto times10 = [](const Signal<int>& s) { return s.map([](int v) { return v * 10; }); };
// The intervals are several times the script's waits, so that a busy machine stalling the main
// queue between two steps does not let an interval run out early.
const auto debounced = [](const Signal<int>& s) { return s.debounce(0.3); };
const auto timedOut = [](const Signal<int>& s) { return s.timeout(0.3, timeoutError); };

// In chainOfOperators, 1 to 5 halve to 0 1 1 2 2, the filter drops the 0 and the repeats go,
// leaving 1 2. In timeoutRestartsWithEveryValue the waits add up to 600 ms, beyond the 500 ms
// limit, but no single gap reaches it. observeOnMainIsLater has no wait step, so its queued values
// are not seen.
const OperatorCase operatorCases[] = {
    {"map", times10, "1 2 C", "10 20 C"},
    {"mapIgnoresEventsAfterTheEnd", times10, "1 C 2 F", "10 C"},
    {"filterPassesFailure", [](const Signal<int>& s) { return s.filter([](int v) { return v % 2 == 0; }); },
     "1 2 3 4 F", "2 4 F:Source/7"},
    {"compactMap",
     [](const Signal<int>& s) {
         return s.compactMap([](int v) { return v % 2 == 0 ? std::optional<int>(v / 2) : std::nullopt; });
     },
     "1 2 3 4 C", "1 2 C"},
    {"removeDuplicatesDropsRepeatsOnly", [](const Signal<int>& s) { return s.removeDuplicates(); },
     "1 1 2 2 1 3 3", "1 2 1 3"},
    {"dropFirstByDefaultOne", [](const Signal<int>& s) { return s.dropFirst(); }, "5 6 7", "6 7"},
    {"dropFirstTwo", [](const Signal<int>& s) { return s.dropFirst(2); }, "1 2 3 4 C", "3 4 C"},
    {"chainOfOperators",
     [](const Signal<int>& s) {
         return s.map([](int v) { return v / 2; }).filter([](int v) { return v > 0; }).removeDuplicates();
     },
     "1 2 3 4 5 C", "1 2 C"},
    {"debounceWaitsForTheInterval", debounced, "1", ""},
    {"debounceKeepsTheLastOfABurst", debounced, "1 2 3 w600", "3"},
    {"debounceRestartsOnEveryValue", debounced, "1 w30 2 w30 3 w600", "3"},
    {"debouncePassesValuesAfterQuiet", debounced, "1 w600 2 w600", "1 2"},
    {"debounceFlushesOnCompletion", debounced, "1 2 C", "2 C"},
    {"debounceDropsPendingOnFailure", debounced, "1 F w600", "F:Source/7"},
    {"timeoutFailsWithoutValues", timedOut, "w600", "F:Timeout/3"},
    {"timeoutQuietWhenValuesComeInTime", timedOut, "1 w30 2 C w600", "1 2 C"},
    {"timeoutRestartsWithEveryValue",
     [](const Signal<int>& s) { return s.timeout(0.5, timeoutError); }, "1 w200 2 w200 3 w200 C w600", "1 2 3 C"},
    {"timeoutEndsTheStream", timedOut, "1 w600 2 C", "1 F:Timeout/3"},
    {"timeoutPassesSourceFailure", timedOut, "F w600", "F:Source/7"},
    {"observeOnMainIsLater", [](const Signal<int>& s) { return s.observeOnMain(); }, "1 2", ""},
    {"observeOnMainKeepsOrder", [](const Signal<int>& s) { return s.observeOnMain(); }, "1 2 C w50", "1 2 C"},
};

class SignalOperator : public testing::TestWithParam<OperatorCase> {};

TEST_P(SignalOperator, turnsTheScriptIntoTheExpectedEvents)
{
    const OperatorCase& operatorCase = GetParam();
    ManualSource<int> source;
    Recorder recorder;
    // Declared after the recorder, so the subscription ends before the recorder its callbacks
    // write to is destroyed.
    Disposable subscription = recorder.record(operatorCase.chain(source.signal()));

    for (const QString& step : QString::fromUtf8(operatorCase.script).split(' ', Qt::SkipEmptyParts)) {
        // Whatever is not C, F or a w step is read as a number, so a mistyped step would be sent
        // as 0.
        if (step == QLatin1String("C"))
            source.complete();
        else if (step == QLatin1String("F"))
            source.fail(sourceError);
        else if (step.startsWith('w'))
            spin(step.mid(1).toInt());
        else
            source.next(step.toInt());
    }
    EXPECT_EQ(recorder.text(), QString::fromUtf8(operatorCase.expected));
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, SignalOperator, testing::ValuesIn(operatorCases),
                         [](const testing::TestParamInfo<OperatorCase>& info) { return info.param.name; });

} // namespace
