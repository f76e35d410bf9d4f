/*
 * Writes timing lines for the start to stderr, counted in milliseconds from one shared zero that
 * begin() sets. Each function that prints depends on enabled(), so with the trace off nothing is
 * written. A time taken before begin() has an earlier zero and does not compare with later ones.
 */
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"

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
    timespec reading = {};
    clock_gettime(CLOCK_MONOTONIC, &reading);
    return double(reading.tv_sec) + double(reading.tv_nsec) / 1e9;
}

// Without begin(), the first call sets the zero.
double& zero()
{
    static double seconds = monotonicSeconds();
    return seconds;
}

} // namespace

double now()
{
    return (monotonicSeconds() - zero()) * 1000.0;
}

bool enabled()
{
    // Read once: a later change to the environment has no effect.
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
        std::fprintf(stderr, "start-trace %.2f %s\n", now(), step);
}

void markFirst(const char* step)
{
    if (!enabled())
        return;
    // Requests pass on the web engine's threads too.
    static std::mutex mutex;
    // Kept as text, not as pointers, so equal names from different places count as one step.
    static std::set<std::string> met;
    const std::lock_guard lock(mutex);
    if (met.insert(step).second)
        mark(step);
}

void span(const char* step, double beginMilliseconds, double milliseconds)
{
    if (enabled())
        std::fprintf(stderr, "start-trace %.2f %s | %.2f\n", beginMilliseconds, step, milliseconds);
}

Span::Span(const char* step) : m_step(step)
{
    if (enabled())
        m_begin = now();
}

Span::~Span()
{
    // With the trace off, m_begin is still -1 and nothing is written.
    if (m_begin >= 0.0)
        span(m_step, m_begin, now() - m_begin);
}

} // namespace lumivast::platform::startTrace
