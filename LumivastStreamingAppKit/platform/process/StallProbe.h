#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

namespace lumivast::platform {

// How long the thread's event loop keeps a timer waiting: a precise timer of `interval` ms whose
// every timeout notes how much later than `interval` after the one before it came. A lateness
// longer than every one before it is handed to `report` in milliseconds, at once; shorter ones
// are only counted in longestLateness(). The first timeout has nothing to be late against.
class StallProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int interval = 5;
    using Report = std::function<void(double latenessMilliseconds)>;

    explicit StallProbe(Report report, QObject* parent = nullptr);

    void start();
    double longestLateness() const { return m_longest; }

private:
    void timeout();

    Report m_report;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastTimeout = -1;
    double m_longest = 0.0;
};

namespace startTrace {

// With the start trace on (startTrace::enabled()), a StallProbe on the main thread from the
// event loop's first turn to the end of the run, each new longest lateness a span of the trace:
// "start-trace <ms when the timeout was due> main thread stall | <ms late>". Off, nothing is
// made and no timer runs.
void probeMainThreadStalls();

inline constexpr const char* stallStep = "main thread stall";

} // namespace startTrace

} // namespace lumivast::platform
