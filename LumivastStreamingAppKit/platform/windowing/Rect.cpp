/*
 * Turns rectangles into text and back without regard to the locale. Writing raises the precision
 * until the digits read back as the same double; reading walks the UTF-8 bytes, steps over
 * whatever cannot start a number and stops after four.
 */
#include "LumivastStreamingAppKit/platform/windowing/Rect.h"

#include <array>
#include <charconv>
#include <cmath>

namespace lumivast::platform {

namespace {

// to_chars/from_chars ignore the C locale, which QCoreApplication sets from the environment
// (a German locale would print "0,5").
QString formatNumber(double value)
{
    if (value == 0)
        value = 0; // no "-0"
    std::array<char, 64> buffer{};
    // 15 digits keep 0.1 as "0.1"; 17 are enough to restore a finite double, so the search ends
    // there.
    for (int precision = 15; precision <= 17; ++precision) {
        const auto [end, error] =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, precision);
        if (error != std::errc())
            break;
        double readBack = 0;
        std::from_chars(buffer.data(), end, readBack);
        if (readBack == value || precision == 17 || !std::isfinite(value))
            return QString::fromLatin1(buffer.data(), end - buffer.data());
    }
    return QStringLiteral("0");
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsNumber(const char* at, const char* end)
{
    if (at < end && (*at == '-' || *at == '+'))
        ++at;
    // ".5" counts as a number, while a sign or point with no digit behind it is skipped like other
    // text.
    if (at < end && *at == '.')
        ++at;
    return at < end && isDigit(*at);
}

} // namespace

QString Rect::toString() const
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(formatNumber(x), formatNumber(y), formatNumber(width), formatNumber(height));
}

std::optional<Rect> Rect::fromString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const char* at = bytes.constData();
    const char* const end = at + bytes.size();
    std::array<double, 4> numbers{};
    size_t count = 0;
    while (at < end && count < numbers.size()) {
        if (!startsNumber(at, end)) {
            ++at;
            continue;
        }
        // from_chars takes no "+" sign.
        if (*at == '+')
            ++at;
        const auto [next, error] = std::from_chars(at, end, numbers[count]);
        if (error != std::errc() || !std::isfinite(numbers[count]))
            return std::nullopt;
        ++count;
        // Reading goes on where the number ended, so "1-2" gives 1 and then -2.
        at = next;
    }
    if (count == 0)
        return std::nullopt;
    // Numbers not found keep their initial 0: "5 6" gives {5, 6, 0, 0}.
    return Rect{numbers[0], numbers[1], numbers[2], numbers[3]};
}

} // namespace lumivast::platform
