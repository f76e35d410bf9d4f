#pragma once

#include <QByteArray>

namespace lumivast::api {

// Deep enough for any document the program reads from outside.
inline constexpr int maximumJsonDepth = 64;

// Whether arrays and objects in the JSON text nest at most `maximumDepth` deep (brackets inside
// strings do not count). Checked before parsing outside input: a parser's work and the
// recursion of whatever walks the result grow with the depth.
bool jsonNestingWithin(const QByteArray& json, int maximumDepth = maximumJsonDepth);

} // namespace lumivast::api
