#pragma once

#include <QString>

#include <optional>

namespace lumivast::platform {

// Renames what stands at `path` (a file, or a link itself, never what it names) to
// "<path>.damaged-<yyyyMMdd-HHmmss>" in local time, with "-2", "-3", ... after it when that name
// is taken, so that a file the program is about to replace keeps its bytes for the user. The new
// name, or none when it could not be moved (nothing there, a name too long, a folder that may not
// be written).
std::optional<QString> moveDamagedFileAside(const QString& path);

} // namespace lumivast::platform
