#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace lumivast {

struct Coords {
    double longitude = -1;
    double latitude = -1;

    bool operator==(const Coords&) const = default;
};

// The answer to a page's geolocation request; coordinates (-1, -1) mean no known position.
struct Position {
    Coords coords;
    qint64 timestamp = 0; // milliseconds since 1970-01-01 00:00 UTC

    // {"coords":{"longitude":..,"latitude":..},"timestamp":..}, keys in this order.
    QByteArray encoded() const;
    // Empty unless every key is there with a number of the right kind.
    static std::optional<Position> decode(const QByteArray& json);

    bool operator==(const Position&) const = default;
};

} // namespace lumivast
