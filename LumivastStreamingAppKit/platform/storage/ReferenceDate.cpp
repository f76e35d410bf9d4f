/*
 * Expresses a date as seconds from the reference date, negative before it, either as a number or
 * as decimal text without an exponent.
 */
#include "LumivastStreamingAppKit/platform/storage/ReferenceDate.h"

#include <charconv>

namespace lumivast::platform {

double secondsSinceReferenceDate(const QDateTime& date)
{
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QString secondsSinceReferenceDateText(const QDateTime& date)
{
    const double seconds = secondsSinceReferenceDate(date);
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QString::number(seconds, 'f', 3);
    // Whole seconds come out without a point, so "5" becomes "5.0".
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace lumivast::platform
