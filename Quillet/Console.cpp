/*
 * Passes diagnostic lines to one process-wide sink, which is created on first use and can be
 * swapped.
 */
#include "Quillet/Console.h"

#include <cstdio>

namespace quillet {

namespace {

ConsoleSink& currentSink()
{
    static ConsoleSink sink = [](const QString& line) {
        const QByteArray bytes = line.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        std::fputc('\n', stdout);
        // Flushing each line keeps it from waiting in the buffer when output goes to a pipe.
        std::fflush(stdout);
    };
    return sink;
}

} // namespace

void consoleLine(const QString& line)
{
    if (const ConsoleSink& sink = currentSink())
        sink(line);
}

ConsoleSink setConsoleSink(ConsoleSink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace quillet
