#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace lumivast::api {

// Where the client-data service places the user.
struct ClientData {
    QString country;
    std::optional<QString> region;
    std::optional<QString> city;
    std::optional<QString> cityLatLong; // "latitude,longitude"
    std::optional<QString> userIP;

    // Empty when "country" is missing or any present key has the wrong type, or when arrays and
    // objects nest deeper than api::maximumJsonDepth.
    static std::optional<ClientData> decode(const QByteArray& json);

    bool operator==(const ClientData&) const = default;
};

} // namespace lumivast::api
