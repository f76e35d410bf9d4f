/*
 * Converts a Position to JSON and back. encoded() writes the members in a fixed order, while
 * decode() checks the structure from the outside in and gives a result only when all three numbers
 * can be read, so a half-filled Position never comes out.
 */
#include "LumivastStreamingAppKit/core/Position.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace lumivast {

namespace {

std::optional<double> readDouble(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    // Whole numbers pass as well, so 12 reads as 12.0, but the text "12" does not.
    if (found == object.end() || !found->is_number())
        return std::nullopt;
    return found->get<double>();
}

std::optional<qint64> readInteger(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end())
        return std::nullopt;
    if (found->is_number_integer()) {
        // The parser keeps non-negative integers as unsigned. 9223372036854775808 is one above the
        // signed maximum and would turn negative in the conversion below.
        if (found->is_number_unsigned() && found->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return found->get<qint64>();
    }
    // 1000.0 is still a whole number of milliseconds; 1000.5 is not.
    if (found->is_number_float()) {
        const double value = found->get<double>();
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined. The limit lies just inside 2^63, about 9.22e18, so 1e19 is refused.
        if (std::trunc(value) == value && value >= -9.2e18 && value <= 9.2e18)
            return qint64(value);
    }
    return std::nullopt;
}

} // namespace

QByteArray Position::encoded() const
{
    // The ordered type keeps insertion order; the plain one would sort "latitude" before
    // "longitude".
    nlohmann::ordered_json coordsJson;
    coordsJson["longitude"] = coords.longitude;
    coordsJson["latitude"] = coords.latitude;
    nlohmann::ordered_json json;
    json["coords"] = std::move(coordsJson);
    json["timestamp"] = timestamp;
    return QByteArray::fromStdString(json.dump());
}

std::optional<Position> Position::decode(const QByteArray& json)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, which fails
    // the object test below.
    const nlohmann::json object = nlohmann::json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto coords = object.find("coords");
    if (coords == object.end() || !coords->is_object())
        return std::nullopt;
    const auto longitude = readDouble(*coords, "longitude");
    const auto latitude = readDouble(*coords, "latitude");
    const auto timestamp = readInteger(object, "timestamp");
    if (!longitude || !latitude || !timestamp)
        return std::nullopt;
    return Position{{*longitude, *latitude}, *timestamp};
}

} // namespace lumivast
