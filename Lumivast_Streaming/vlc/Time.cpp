/*
 * Turns a signed millisecond count into clock text and orders two such counts.
 */
#include "Lumivast_Streaming/vlc/Time.h"

namespace lumivast::vlc {

QString Time::stringValue() const
{
    // Unsigned, so that even the smallest qint64 has a magnitude.
    const quint64 magnitude = m_milliseconds < 0 ? 0 - quint64(m_milliseconds) : quint64(m_milliseconds);
    const quint64 seconds = magnitude / 1000;
    // Returns before the sign is chosen, so -999 ms gives no "-00:00".
    if (seconds == 0)
        return QStringLiteral("00:00");
    const QString sign = m_milliseconds < 0 ? QStringLiteral("-") : QString();
    // For -3725000 ms, 3725 seconds split into 1 hour, 2 minutes and 5 seconds: "-1:02:05".
    const quint64 hours = seconds / 3600;
    const quint64 minutes = seconds / 60 % 60;
    const auto twoDigits = [](quint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (hours > 0)
        return sign + QString::number(hours) + ':' + twoDigits(minutes) + ':' + twoDigits(seconds % 60);
    return sign + twoDigits(minutes) + ':' + twoDigits(seconds % 60);
}

int Time::compare(const Time& other) const
{
    // Compared, not subtracted: a difference could overflow for values far apart.
    if (m_milliseconds < other.m_milliseconds)
        return -1;
    return m_milliseconds > other.m_milliseconds ? 1 : 0;
}

} // namespace lumivast::vlc
