/*
 * Holds any JSON value as one immutable variant, converts parsed JSON into it and writes it back.
 * Reading and writing both recurse through arrays and objects, while decode() and encoded() add
 * the step from and to text. Accessors look at the variant without converting between kinds.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JSONAny.h"

#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include <variant>

namespace lumivast::tavrin {

// Completed only here: the variant's arrays and maps contain JSONAny itself, which is still
// incomplete where the header declares this struct. The shared pointer lets the class hold it
// regardless.
struct JSONAny::Content {
    // In the order of Kind.
    std::variant<bool, qint64, double, QString, JSONNull, JSONArray, JSONObject> value;
};

JSONNull JSONNull::read(const nlohmann::json& value, const CodingPath& path)
{
    if (!value.is_null())
        coding::fail(DecodingError::Kind::typeMismatch, path, QStringLiteral("Wrong type for JSONNull"));
    return {};
}

JSONAny::JSONAny(bool value) : m_content(std::make_shared<const Content>(Content{value})) {}
JSONAny::JSONAny(qint64 value) : m_content(std::make_shared<const Content>(Content{value})) {}
JSONAny::JSONAny(double value) : m_content(std::make_shared<const Content>(Content{value})) {}
JSONAny::JSONAny(QString value) : m_content(std::make_shared<const Content>(Content{std::move(value)})) {}
JSONAny::JSONAny(JSONNull value) : m_content(std::make_shared<const Content>(Content{value})) {}
JSONAny::JSONAny(JSONArray value) : m_content(std::make_shared<const Content>(Content{std::move(value)})) {}
JSONAny::JSONAny(JSONObject value) : m_content(std::make_shared<const Content>(Content{std::move(value)})) {}

JSONAny::Kind JSONAny::kind() const
{
    // The variant's index is cast straight to Kind, so a new alternative must take the same
    // position in both: qint64 is index 1, as is Kind::integer.
    return Kind(m_content->value.index());
}

std::optional<bool> JSONAny::booleanValue() const
{
    if (const bool* value = std::get_if<bool>(&m_content->value))
        return *value;
    return std::nullopt;
}

std::optional<qint64> JSONAny::integerValue() const
{
    if (const qint64* value = std::get_if<qint64>(&m_content->value))
        return *value;
    return std::nullopt;
}

// Integers are not widened: content read from 3 gives none here and 3 from integerValue(), while
// 3.0 gives the reverse.
std::optional<double> JSONAny::doubleValue() const
{
    if (const double* value = std::get_if<double>(&m_content->value))
        return *value;
    return std::nullopt;
}

std::optional<QString> JSONAny::stringValue() const
{
    if (const QString* value = std::get_if<QString>(&m_content->value))
        return *value;
    return std::nullopt;
}

// The pointer leads into the shared content, so it is valid only while some copy still holds that
// content.
const JSONArray* JSONAny::arrayValue() const
{
    return std::get_if<JSONArray>(&m_content->value);
}

const JSONObject* JSONAny::dictionaryValue() const
{
    return std::get_if<JSONObject>(&m_content->value);
}

bool JSONAny::operator==(const JSONAny& other) const
{
    // Copies that share content compare equal without a walk through it. Otherwise the variant
    // compares the kind first, so integer 1 and double 1.0 differ.
    return m_content == other.m_content || m_content->value == other.m_content->value;
}

JSONAny JSONAny::read(const nlohmann::json& value, const CodingPath& path)
{
    switch (value.type()) {
    case nlohmann::json::value_t::boolean:
        return JSONAny(value.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return JSONAny(qint64(value.get<std::int64_t>()));
    // The parser stores non-negative integers as unsigned, so a plain 5 arrives here.
    // 9223372036854775807 still becomes an integer; 9223372036854775808 would not fit and becomes
    // a double.
    case nlohmann::json::value_t::number_unsigned: {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return JSONAny(value.get<double>());
        return JSONAny(qint64(number));
    }
    case nlohmann::json::value_t::number_float:
        return JSONAny(value.get<double>());
    case nlohmann::json::value_t::string:
        return JSONAny(QString::fromStdString(value.get_ref<const std::string&>()));
    case nlohmann::json::value_t::null:
        return JSONAny(JSONNull());
    case nlohmann::json::value_t::array: {
        JSONArray elements;
        elements.reserve(value.size());
        qsizetype index = 0;
        // The path grows by the element's index, from 0, so an error deep inside names its place.
        for (const nlohmann::json& element : value)
            elements.push_back(read(element, CodingPath(path, index++)));
        return JSONAny(std::move(elements));
    }
    case nlohmann::json::value_t::object: {
        JSONObject members;
        for (const auto& [name, member] : value.items())
            members.insert_or_assign(QString::fromStdString(name), read(member, CodingPath(path, name)));
        return JSONAny(std::move(members));
    }
    default:
        coding::fail(DecodingError::Kind::typeMismatch, path, QStringLiteral("Cannot decode JSONAny"));
    }
}

Decoded<JSONAny> JSONAny::decode(const QByteArray& json)
{
    return decodeJson<JSONAny>(json);
}

nlohmann::ordered_json JSONAny::toJson() const
{
    // The lambda needs its explicit return type: its instantiations would otherwise return
    // different types, which std::visit does not accept.
    return std::visit(
        [](const auto& value) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QString>) {
                return value.toStdString();
            } else if constexpr (std::is_same_v<T, JSONNull>) {
                return nullptr;
            } else if constexpr (std::is_same_v<T, JSONArray>) {
                // Starting from an explicit array matters when there are no elements, as a
                // default-constructed value would be written as null. The same holds for the
                // object below.
                nlohmann::ordered_json array = nlohmann::ordered_json::array();
                for (const JSONAny& element : value)
                    array.push_back(element.toJson());
                return array;
            } else if constexpr (std::is_same_v<T, JSONObject>) {
                nlohmann::ordered_json object = nlohmann::ordered_json::object();
                // The map iterates in name order, so {"b":1,"a":2} is written with "a" first.
                for (const auto& [name, member] : value)
                    object[name.toStdString()] = member.toJson();
                return object;
            } else {
                return value;
            }
        },
        m_content->value);
}

QByteArray JSONAny::encoded() const
{
    return jsonText(toJson());
}

} // namespace lumivast::tavrin
