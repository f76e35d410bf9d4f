#include "LumivastStreamingAppKit/platform/process/Log.h"

#include "Quillet/Console.h"

namespace {

// The bridge's lines join the program's standard output, where tests read them too. Set when
// the library loads, before any page exists.
[[maybe_unused]] const bool bridgeConsoleRouted = [] {
    quillet::setConsoleSink([](const QString& line) { lumivast::platform::standardOutput(line); });
    return true;
}();

} // namespace
