#pragma once

#include <QColor>
#include <QString>

namespace lumivast {

// The interface's fixed colours are written as hexadecimal texts ("2b2b2b", "#65D36E").
// One leading "#" is dropped; three digits are widened by doubling each ("F0A" is "FF00AA").
// Upper- and lower-case digits are the same. Any other text - another length, a second "#",
// a character that is not a hexadecimal digit - gives opaque black. The colour is opaque sRGB.
QColor colorFromHexString(const QString& hexString);

} // namespace lumivast
