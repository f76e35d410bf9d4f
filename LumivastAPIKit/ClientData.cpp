/*
 * Turns the bytes of a client-data answer into a ClientData, or into nothing when the answer does
 * not fit. The text passes the nesting check, then the parser, then the type checks on its keys.
 */
#include "LumivastAPIKit/ClientData.h"

#include "LumivastAPIKit/JsonNesting.h"

#include <nlohmann/json.hpp>

namespace lumivast::api {

namespace {

// An absent or null key is fine; a present key of another type spoils the whole answer.
bool readOptional(const nlohmann::json& object, const char* key, std::optional<QString>& field)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    field = QString::fromStdString(found->get<std::string>());
    return true;
}

} // namespace

std::optional<ClientData> ClientData::decode(const QByteArray& json)
{
    if (!jsonNestingWithin(json))
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is not an object, so the
    // next check rejects it along with arrays and bare numbers.
    const nlohmann::json object = nlohmann::json::parse(json.constData(), json.constData() + json.size(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto country = object.find("country");
    if (country == object.end() || !country->is_string())
        return std::nullopt;

    ClientData data;
    data.country = QString::fromStdString(country->get<std::string>());
    // A "city" of 5 rejects the answer even when "country" is good; keys not named here are
    // ignored.
    if (!readOptional(object, "region", data.region) || !readOptional(object, "city", data.city)
        || !readOptional(object, "cityLatLong", data.cityLatLong) || !readOptional(object, "userIP", data.userIP))
        return std::nullopt;
    return data;
}

} // namespace lumivast::api
