#include "LumivastStreamingAppKit/widgets/ColorExtensions.h"

namespace lumivast {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

QColor colorFromHexString(const QString& hexString)
{
    // A stored colour is data: one that does not parse reads as black, whatever the palette says.
    const QColor black(Qt::black);
    QString digits = hexString.startsWith(u'#') ? hexString.mid(1) : hexString;
    if (digits.size() != 3 && digits.size() != 6)
        return black;
    for (const QChar c : digits) {
        if (!isHexDigit(c))
            return black;
    }
    if (digits.size() == 3) {
        QString wide;
        for (const QChar c : digits)
            wide.append(c).append(c);
        digits = wide;
    }
    const uint value = digits.toUInt(nullptr, 16);
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

} // namespace lumivast
