#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"

#include <QString>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lumivast::tavrin {

// JSON null inside a generic value. All nulls are equal; the hash is 0 and adds nothing.
struct JSONNull {
    bool operator==(const JSONNull&) const { return true; }

    // Only a JSON null reads as one: "Wrong type for JSONNull" for anything else.
    static JSONNull read(const nlohmann::json& value, const CodingPath& path);
};

inline size_t qHash(const JSONNull&, size_t seed = 0)
{
    return seed;
}

class JSONAny;
using JSONArray = std::vector<JSONAny>;
// Member order is not kept; a repeated name keeps its last value.
using JSONObject = std::map<QString, JSONAny>;

// Content of a shape nobody models, kept so that it can be written back: exactly one of seven
// kinds, to any depth. An immutable value; copies share their content.
//
// Reading classifies in this order, the first fit winning: true and false are Booleans; a JSON
// integer that fits 64 signed bits is an integer; any other number (1.5, 1.0, 1e3, an integer
// beyond 64 bits) a double; strings, null, arrays and objects are what they are. Booleans and
// numbers never stand for each other. Written and read again, a value keeps its kinds and
// contents; only object members may come back in another order. Every kind can be written, so
// writing never fails.
class JSONAny {
public:
    enum class Kind { boolean, integer, doubleNumber, string, null, array, dictionary };

    JSONAny(bool value);
    JSONAny(qint64 value);
    JSONAny(int value) : JSONAny(qint64(value)) {}
    JSONAny(double value);
    JSONAny(QString value);
    JSONAny(const char* utf8) : JSONAny(QString::fromUtf8(utf8)) {} // not a Boolean
    JSONAny(JSONNull value);
    JSONAny(JSONArray value);
    JSONAny(JSONObject value);

    Kind kind() const;

    // The content when it is of that kind.
    std::optional<bool> booleanValue() const;
    std::optional<qint64> integerValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> stringValue() const;
    bool isNull() const { return kind() == Kind::null; }
    const JSONArray* arrayValue() const;
    const JSONObject* dictionaryValue() const;

    // Equal kinds and contents, to any depth (objects regardless of member order).
    bool operator==(const JSONAny& other) const;

    // Any JSON value. Its nesting is the caller's bound: outside text comes through decode().
    static JSONAny read(const nlohmann::json& value, const CodingPath& path);
    // Outside text: within api::maximumJsonDepth, valid JSON, then read as above.
    static Decoded<JSONAny> decode(const QByteArray& json);

    nlohmann::ordered_json toJson() const;
    // Compact JSON text.
    QByteArray encoded() const;

private:
    struct Content;
    std::shared_ptr<const Content> m_content;
};

} // namespace lumivast::tavrin
