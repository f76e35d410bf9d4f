#pragma once

#include <QString>

#include <functional>

namespace lumivast::platform {

// The two channels the program writes diagnostics to: the system log (stderr) and
// standard output. Tests replace a channel to read the exact lines.
using LogSink = std::function<void(const QString& line)>;

void systemLog(const QString& line);
void standardOutput(const QString& line);

// Replaces a channel while it lives; the previous sink comes back at its end.
class ScopedLogSink {
public:
    enum class Channel { systemLog, standardOutput };

    ScopedLogSink(Channel channel, LogSink sink);
    ~ScopedLogSink();
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

private:
    Channel m_channel;
    LogSink m_previous;
};

} // namespace lumivast::platform
