#include "LumivastStreamingAppKit/platform/process/StallProbe.h"

#include "LumivastStreamingAppKit/platform/process/StartTrace.h"

#include <QCoreApplication>

#include <utility>

namespace lumivast::platform {

StallProbe::StallProbe(Report report, QObject* parent) : QObject(parent), m_report(std::move(report))
{
    // A coarse timer may fire up to a twentieth of its interval early or late by design, which
    // would read as lateness.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &StallProbe::timeout);
}

void StallProbe::start()
{
    m_clock.start();
    m_lastTimeout = -1;
    m_timer.start();
}

void StallProbe::timeout()
{
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 previous = std::exchange(m_lastTimeout, now);
    if (previous < 0)
        return;
    const double lateness = double(now - previous) / 1e6 - interval;
    if (lateness <= m_longest)
        return;
    m_longest = lateness;
    if (m_report)
        m_report(lateness);
}

namespace startTrace {

void probeMainThreadStalls()
{
    if (!enabled())
        return;
    // Queued, so the probe starts at the event loop's first turn: the work of the start before
    // it holds no timer up.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        auto* probe = new StallProbe([](double lateness) { span(stallStep, now() - lateness, lateness); },
                                     QCoreApplication::instance());
        probe->start();
    });
}

} // namespace startTrace

} // namespace lumivast::platform
