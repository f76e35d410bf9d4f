#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// How the catalogue's records are read from JSON and written back. Reading is all or nothing:
// the first value that does not fit ends the read with an error that names where it stands, so a
// caller never sees half a record. The rules of every record:
//  - a required member must be present, not null and of its JSON type;
//  - an optional member that is absent or null is empty; present with another type it fails;
//  - integer fields take JSON integers that fit 64 bits, never 1.0 or true; real fields take
//    any number; text takes strings; a list takes an array whose every element reads;
//  - members a record does not know are ignored;
//  - an enumeration takes exactly one of its strings (case counts).
namespace lumivast::tavrin {

namespace coding {

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<QList<T>> : std::true_type {};

// These throw DecodingError, the way every reader of this file reports; decodeJson() catches it.
[[noreturn]] void fail(DecodingError::Kind kind, const CodingPath& path, QString detail);
// A mismatch, or "value not found" for null.
[[noreturn]] void failType(const nlohmann::json& found, const char* expected, const CodingPath& path);

QString readString(const nlohmann::json& value, const CodingPath& path);
qint64 readInteger(const nlohmann::json& value, const CodingPath& path);
double readReal(const nlohmann::json& value, const CodingPath& path);
bool readBoolean(const nlohmann::json& value, const CodingPath& path);

// Outside text as a document: nesting within api::maximumJsonDepth, then valid JSON (UTF-8).
Decoded<nlohmann::json> parseDocument(const QByteArray& text);

} // namespace coding

// Reads one value of T, throwing DecodingError. Besides the kinds above, a record type reads
// itself through `static T read(const nlohmann::json&, const CodingPath&)`.
template <class T>
T readValue(const nlohmann::json& value, const CodingPath& path);

// The members of one JSON object, by name; members not asked for are ignored.
class ObjectReader {
public:
    // Throws a type mismatch when the value is no object.
    ObjectReader(const nlohmann::json& value, const CodingPath& path);

    template <class T>
    T required(std::string_view key) const
    {
        const nlohmann::json* found = member(key);
        if (!found)
            coding::fail(DecodingError::Kind::keyNotFound, m_path,
                         QStringLiteral("no member \"%1\"").arg(QString::fromUtf8(key.data(), qsizetype(key.size()))));
        return readValue<T>(*found, CodingPath(m_path, key));
    }

    template <class T>
    std::optional<T> optional(std::string_view key) const
    {
        const nlohmann::json* found = member(key);
        if (!found || found->is_null())
            return std::nullopt;
        return readValue<T>(*found, CodingPath(m_path, key));
    }

private:
    const nlohmann::json* member(std::string_view key) const;

    const nlohmann::json& m_object;
    const CodingPath& m_path;
};

template <class E>
E readEnumeration(const nlohmann::json& value, const CodingPath& path)
{
    if (!value.is_string())
        coding::failType(value, "a string", path);
    const std::string& text = value.get_ref<const std::string&>();
    for (const auto& [member, string] : JsonEnumeration<E>::cases) {
        if (text == string)
            return member;
    }
    const std::string_view name = JsonEnumeration<E>::name;
    coding::fail(DecodingError::Kind::dataCorrupted, path,
                 QStringLiteral("not one of the %1 strings").arg(QString::fromUtf8(name.data(), qsizetype(name.size()))));
}

template <class E>
std::string enumerationString(E member)
{
    for (const auto& [candidate, string] : JsonEnumeration<E>::cases) {
        if (candidate == member)
            return std::string(string);
    }
    return {};
}

template <class T>
T readValue(const nlohmann::json& value, const CodingPath& path)
{
    if constexpr (std::is_same_v<T, QString>) {
        return coding::readString(value, path);
    } else if constexpr (std::is_same_v<T, qint64>) {
        return coding::readInteger(value, path);
    } else if constexpr (std::is_same_v<T, double>) {
        return coding::readReal(value, path);
    } else if constexpr (std::is_same_v<T, bool>) {
        return coding::readBoolean(value, path);
    } else if constexpr (std::is_enum_v<T>) {
        return readEnumeration<T>(value, path);
    } else if constexpr (coding::IsList<T>::value) {
        if (!value.is_array())
            coding::failType(value, "an array", path);
        T list;
        list.reserve(qsizetype(value.size()));
        qsizetype index = 0;
        for (const nlohmann::json& element : value) {
            list.append(readValue<typename T::value_type>(element, CodingPath(path, index)));
            ++index;
        }
        return list;
    } else {
        return T::read(value, path);
    }
}

// A whole document of outside text as T: the error of the first fault, or the value.
template <class T>
Decoded<T> decodeJson(const QByteArray& text)
{
    Decoded<nlohmann::json> document = coding::parseDocument(text);
    if (!document)
        return document.error();
    try {
        return readValue<T>(*document, CodingPath());
    } catch (const DecodingError& error) {
        return error;
    }
}

// A parsed document as T (its nesting bounded by whoever parsed it).
template <class T>
Decoded<T> decodeJson(const nlohmann::json& document)
{
    try {
        return readValue<T>(document, CodingPath());
    } catch (const DecodingError& error) {
        return error;
    }
}

// Compact JSON text, members in the order they were added.
QByteArray jsonText(const nlohmann::ordered_json& value);

} // namespace lumivast::tavrin
