#pragma once

namespace lumivast::platform::startTrace {

// Where a start's time goes, for the start benchmark: with LUMIVAST_START_TRACE=1 in the
// environment, each mark writes "start-trace <ms since main> <step>" to stderr, and a span
// "start-trace <ms at its beginning> <step> | <ms it took>". Off, a mark costs one test of a
// flag, so the marks stay in the program.
bool enabled();

// In main(), first: the zero of the marks. Writes the monotonic clock's reading in seconds, so
// that whoever spawned the process can tell how long the loader took.
void begin();

void mark(const char* step);
// The step's first time only: what recurs for every page or request.
void markFirst(const char* step);

// Milliseconds since begin(), the time of the marks.
double now();
// A span that was measured elsewhere: `step` began at `beginMilliseconds` (now()'s time) and
// took `milliseconds`. Nothing when the trace is off.
void span(const char* step, double beginMilliseconds, double milliseconds);

class Span {
public:
    explicit Span(const char* step);
    ~Span();
    Span(const Span&) = delete;
    Span& operator=(const Span&) = delete;

private:
    const char* m_step;
    double m_begin = -1.0;
};

} // namespace lumivast::platform::startTrace
