#pragma once

#include <QDateTime>

namespace lumivast::platform {

// Stored dates and the cache buster count from 00:00:00 UTC on 1 January 2001.
constexpr qint64 referenceDateSecsSinceEpoch = 978307200;

inline const QDateTime& referenceDate()
{
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(referenceDateSecsSinceEpoch, Qt::UTC);
    return date;
}

} // namespace lumivast::platform
