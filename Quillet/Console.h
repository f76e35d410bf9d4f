#pragma once

#include <QString>

#include <functional>

namespace quillet {

// Where the bridge writes its diagnostic lines. Standard output until the host program
// routes them into its own log; tests replace the sink to read the exact lines.
using ConsoleSink = std::function<void(const QString& line)>;

void consoleLine(const QString& line);
// Returns the sink it replaces. An empty sink drops the lines. Main thread only.
ConsoleSink setConsoleSink(ConsoleSink sink);

} // namespace quillet
