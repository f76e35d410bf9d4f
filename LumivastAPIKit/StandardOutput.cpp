#include "LumivastAPIKit/StandardOutput.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstdio>

namespace lumivast::api {

namespace {

// Lines come from the loader thread and others. The sink runs under the lock, so that replacing
// it waits for lines in flight; recursive, so that a sink may write a line itself.
QRecursiveMutex& sinkMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

void writeToTerminal(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

StandardOutputSink& sink()
{
    static StandardOutputSink current = writeToTerminal;
    return current;
}

} // namespace

void writeStandardOutput(const QString& line)
{
    QMutexLocker lock(&sinkMutex());
    if (const StandardOutputSink& current = sink())
        current(line);
}

StandardOutputSink exchangeStandardOutputSink(StandardOutputSink replacement)
{
    QMutexLocker lock(&sinkMutex());
    return std::exchange(sink(), std::move(replacement));
}

} // namespace lumivast::api
