#pragma once

#include <QString>

#include <functional>

namespace lumivast::platform {

// The two channels the program writes diagnostics to: the system log (stderr) and
// standard output. Tests replace a channel to read the exact lines.
using LogSink = std::function<void(const QString& line)>;

void systemLog(const QString& line);
// The one writer of standard output that every library shares (the API client's lines pass
// here too), so lines never interleave.
void standardOutput(const QString& line);

// Text quoted for a log line, so that no quote, line break or control character in it can blur
// the line: "say \"hi\"\n" for `say "hi"` and a line feed. The quoting of every library.
QString quotedForLog(const QString& text);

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
