/*
 * Writes timed start-up steps to stderr when the environment variable is set to 1. begin() moves
 * the shared zero that later times count from, so it belongs before the marks and spans, and
 * before other threads use them: the zero has no lock.
 */
#include "LumivastStreamingAppKit/platform/StartTrace.h"

#include <QtGlobal>

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace lumivast::platform::startTrace {

namespace {

double monotonicSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double& zero()
{
    static double seconds = monotonicSeconds();
    return seconds;
}

double millisecondsSinceZero()
{
    return (monotonicSeconds() - zero()) * 1000.0;
}

} // namespace

bool enabled()
{
    // Read once; changing the variable later has no effect. Unset or not a number counts as 0.
    static const bool on = qEnvironmentVariableIntValue("LUMIVAST_START_TRACE") == 1;
    return on;
}

void begin()
{
    if (!enabled())
        return;
    zero() = monotonicSeconds();
    std::fprintf(stderr, "start-trace %.6f main (monotonic s)\n", zero());
}

void mark(const char* step)
{
    if (enabled())
        std::fprintf(stderr, "start-trace %.2f %s\n", millisecondsSinceZero(), step);
}

void markFirst(const char* step)
{
    if (!enabled())
        return;
    // Requests pass on the web engine's threads too.
    static std::mutex mutex;
    static std::set<std::string> met;
    const std::lock_guard lock(mutex);
    // Steps are compared by their text, so equal strings at different addresses count as one.
    if (met.insert(step).second)
        mark(step);
}

Span::Span(const char* step) : m_step(step)
{
    if (enabled())
        m_begin = millisecondsSinceZero();
}

Span::~Span()
{
    // Printed at the end but stamped with the start: a span from 120 to 150 ms prints 120.00 and
    // 30.00, after the marks made inside it.
    if (m_begin >= 0.0)
        std::fprintf(stderr, "start-trace %.2f %s | %.2f\n", m_begin, m_step, millisecondsSinceZero() - m_begin);
}

} // namespace lumivast::platform::startTrace
