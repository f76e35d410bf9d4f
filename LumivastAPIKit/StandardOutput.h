#pragma once

#include <QString>

#include <functional>

namespace lumivast::api {

// The process's one writer of standard output: the lines of every library pass through here,
// each written whole with its line feed under one lock, so lines of several threads and
// libraries never interleave.
void writeStandardOutput(const QString& line);

using StandardOutputSink = std::function<void(const QString& line)>;

// Sends the lines elsewhere (tests read them) and returns the sink that was in place; an empty
// sink drops them. Waits for a line being written; a sink may itself write lines.
StandardOutputSink exchangeStandardOutputSink(StandardOutputSink sink);

} // namespace lumivast::api
