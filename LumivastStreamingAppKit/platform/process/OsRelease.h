#pragma once

#include <QString>

#include <optional>

namespace lumivast::platform {

// The running system's description in os-release form (NAME=..., VERSION_ID=...).
namespace OsRelease {

// The text of /etc/os-release or /usr/lib/os-release; empty when neither can be read.
QString read();
// A key's value from shell-style assignments (KEY=value, KEY="value", KEY='value'); nothing
// when the key is missing or empty.
std::optional<QString> value(const QString& text, const QString& key);

} // namespace OsRelease

} // namespace lumivast::platform
