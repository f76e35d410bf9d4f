#include "LumivastStreamingAppKit/platform/Log.h"

#include <QRecursiveMutex>
#include <QMutexLocker>

#include <cstdio>

namespace lumivast::platform {

namespace {

// Lines come from background threads too (network completions). A sink runs under the lock,
// so that replacing it waits for lines in flight; recursive, so that a sink may log itself.
QRecursiveMutex& sinkMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

void writeLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

LogSink& sinkFor(ScopedLogSink::Channel channel)
{
    static LogSink system = [](const QString& line) { writeLine(stderr, line); };
    static LogSink output = [](const QString& line) { writeLine(stdout, line); };
    return channel == ScopedLogSink::Channel::systemLog ? system : output;
}

void emitLine(ScopedLogSink::Channel channel, const QString& line)
{
    QMutexLocker lock(&sinkMutex());
    if (const LogSink& sink = sinkFor(channel))
        sink(line);
}

} // namespace

void systemLog(const QString& line)
{
    emitLine(ScopedLogSink::Channel::systemLog, line);
}

void standardOutput(const QString& line)
{
    emitLine(ScopedLogSink::Channel::standardOutput, line);
}

ScopedLogSink::ScopedLogSink(Channel channel, LogSink sink) : m_channel(channel)
{
    QMutexLocker lock(&sinkMutex());
    m_previous = std::exchange(sinkFor(channel), std::move(sink));
}

ScopedLogSink::~ScopedLogSink()
{
    QMutexLocker lock(&sinkMutex());
    sinkFor(m_channel) = std::move(m_previous);
}

} // namespace lumivast::platform
