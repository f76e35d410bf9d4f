#pragma once

#include <QDateTime>
#include <QString>

namespace lumivast::platform {

// Stored dates and the cache buster count from 00:00:00 UTC on 1 January 2001.
constexpr qint64 referenceDateSecsSinceEpoch = 978307200;

inline const QDateTime& referenceDate()
{
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(referenceDateSecsSinceEpoch, Qt::UTC);
    return date;
}

// Seconds from the reference date to the date (negative before it), to the millisecond.
double secondsSinceReferenceDate(const QDateTime& date);
// The same as the shortest decimal that reads back as the same number, always with a fraction
// ("12.0", "800000000.5"): the time query of requests that must not come from a cache.
QString secondsSinceReferenceDateText(const QDateTime& date);

} // namespace lumivast::platform
