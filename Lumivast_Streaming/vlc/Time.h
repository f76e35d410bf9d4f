#pragma once

#include <QString>
#include <QtGlobal>

namespace lumivast::vlc {

// A playback time in milliseconds. The elapsed time counts up from 0; the time left is
// negative (minus the milliseconds that remain).
class Time {
public:
    explicit Time(qint64 milliseconds = 0) : m_milliseconds(milliseconds) {}

    qint64 milliseconds() const { return m_milliseconds; }

    // "MM:SS", from one hour on "H:MM:SS"; a negative time has "-" in front. Whole seconds
    // only, so anything under one second either way reads "00:00".
    QString stringValue() const;

    // -1 when this time is smaller than `other`, 1 when greater, 0 when equal.
    int compare(const Time& other) const;

    bool operator==(const Time&) const = default;

private:
    qint64 m_milliseconds;
};

} // namespace lumivast::vlc
