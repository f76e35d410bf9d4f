#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "LumivastAPIKit/StandardOutput.h"
#include "LumivastDIKit/QuotedText.h"

#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cstdio>

namespace lumivast::platform {

namespace {

// Lines come from background threads too (network completions). A sink runs under the lock,
// so that replacing it waits for lines in flight; recursive, so that a sink may log itself.
QRecursiveMutex& systemLogMutex()
{
    static QRecursiveMutex mutex;
    return mutex;
}

LogSink& systemLogSink()
{
    static LogSink sink = [](const QString& line) {
        // One call per line: the stream's own lock then keeps the line whole.
        const QByteArray bytes = line.toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    };
    return sink;
}

} // namespace

void systemLog(const QString& line)
{
    QMutexLocker lock(&systemLogMutex());
    if (const LogSink& sink = systemLogSink())
        sink(line);
}

void standardOutput(const QString& line)
{
    api::writeStandardOutput(line);
}

QString quotedForLog(const QString& text)
{
    return QString::fromStdString(di::quotedForLog(text.toStdString()));
}

ScopedLogSink::ScopedLogSink(Channel channel, LogSink sink) : m_channel(channel)
{
    if (channel == Channel::standardOutput) {
        m_previous = api::exchangeStandardOutputSink(std::move(sink));
        return;
    }
    QMutexLocker lock(&systemLogMutex());
    m_previous = std::exchange(systemLogSink(), std::move(sink));
}

ScopedLogSink::~ScopedLogSink()
{
    if (m_channel == Channel::standardOutput) {
        api::exchangeStandardOutputSink(std::move(m_previous));
        return;
    }
    QMutexLocker lock(&systemLogMutex());
    systemLogSink() = std::move(m_previous);
}

} // namespace lumivast::platform
