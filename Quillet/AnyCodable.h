#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <any>
#include <concepts>
#include <initializer_list>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace quillet {

// Values that cross the bridge have no fixed type. A wrapper holds one value of any kind in a
// std::any; these are the kinds that decoding, encoding and equality know:
//   the unit value std::monostate (JSON null), bool,
//   signed char, short, int, long, long long and their unsigned forms (each a kind of its
//   own, so a 32-bit 1 is not a 64-bit 1), float, double, QString, QDateTime, QUrl,
//   arrays and string-keyed maps, held either as plain values (PlainArray, PlainObject: what
//   decoding and the literal constructors make) or as wrappers (std::vector<W>,
//   std::map<QString, W>: what a caller builds from wrappers).
// A value of any other kind can be held and described, never encoded, and equals nothing.
using PlainArray = std::vector<std::any>;
using PlainObject = std::map<QString, std::any>;

namespace detail {
struct CodableTraits {
    static constexpr const char* prefix = "AnyCodable(";
    static constexpr bool decodes = true;
    static constexpr bool encodes = true;
};
struct DecodableTraits {
    static constexpr const char* prefix = "AnyDecodable(";
    static constexpr bool decodes = true;
    static constexpr bool encodes = false;
};
struct EncodableTraits {
    static constexpr const char* prefix = "AnyEncodable(";
    static constexpr bool decodes = false;
    static constexpr bool encodes = true;
};
} // namespace detail

template <class Traits>
class AnyValue;

using AnyCodable = AnyValue<detail::CodableTraits>;
using AnyDecodable = AnyValue<detail::DecodableTraits>;
using AnyEncodable = AnyValue<detail::EncodableTraits>;

// What makes a decode or an encode fail, with the coder's message.
struct CodingError {
    QString message;
};

namespace detail {
// The shared algorithms; the wrappers only choose which of them they offer.
std::any decodeValue(const nlohmann::json& json, CodingError* error, bool* ok);
bool encodeValue(const std::any& value, nlohmann::json& out, CodingError* error);
QString describe(const std::any& value);
QString debugDescribe(const std::any& value);
bool isUnit(const std::any& value);
} // namespace detail

template <class Traits>
class AnyValue {
public:
    // Holds the unit value.
    AnyValue() : m_value(std::monostate{}) {}
    // A present value is held unchanged; an empty std::any becomes the unit value.
    // (A template, so that asking whether a wrapper converts to std::any never arises.)
    template <class T>
        requires std::same_as<std::remove_cvref_t<T>, std::any>
    explicit AnyValue(T&& value)
        : m_value(value.has_value() ? std::any(std::forward<T>(value)) : std::any(std::monostate{})) {}
    template <class T>
    explicit AnyValue(const std::optional<T>& value)
        : AnyValue(value ? std::any(*value) : std::any()) {}

    // Literal constructors: nullptr is the unit value, an integer a signed 64-bit integer, a
    // floating-point number a double, text a QString.
    AnyValue(std::nullptr_t) requires Traits::encodes : AnyValue() {}
    AnyValue(bool value) requires Traits::encodes : m_value(value) {}
    template <std::integral I>
        requires(Traits::encodes && !std::same_as<I, bool>)
    AnyValue(I value) : m_value(static_cast<long long>(value)) {}
    template <std::floating_point F>
        requires Traits::encodes
    AnyValue(F value) : m_value(static_cast<double>(value)) {}
    AnyValue(const char* text) requires Traits::encodes : m_value(QString::fromUtf8(text)) {}
    AnyValue(const QString& text) requires Traits::encodes : m_value(text) {}

    // An array literal: the elements' held values, as plain values.
    static AnyValue array(std::initializer_list<AnyValue> elements) requires Traits::encodes
    {
        PlainArray values;
        values.reserve(elements.size());
        for (const AnyValue& element : elements)
            values.push_back(element.value());
        return AnyValue(std::any(std::move(values)));
    }
    // A dictionary literal: plain values; a repeated key keeps the value written first.
    static AnyValue dictionary(std::initializer_list<std::pair<QString, AnyValue>> entries) requires Traits::encodes
    {
        PlainObject values;
        for (const auto& [key, element] : entries)
            values.emplace(key, element.value());
        return AnyValue(std::any(std::move(values)));
    }

    const std::any& value() const { return m_value; }
    bool isUnit() const { return detail::isUnit(m_value); }

    // JSON null becomes the unit value, true/false Booleans, an integer that fits a signed
    // 64-bit integer `long long`, a larger one `unsigned long long`, every other number a
    // double, text a QString, arrays and objects plain containers of decoded values. Fails
    // with "AnyCodable value cannot be decoded" only for what is no JSON value.
    static std::optional<AnyValue> decode(const nlohmann::json& json, CodingError* error = nullptr)
        requires Traits::decodes
    {
        bool ok = false;
        std::any decoded = detail::decodeValue(json, error, &ok);
        return ok ? std::optional<AnyValue>(AnyValue(std::move(decoded))) : std::nullopt;
    }

    // Writes the held value; a kind outside the list above, at any depth, fails with
    // "AnyCodable value cannot be encoded". Dates are written as ISO 8601 text in UTC with
    // milliseconds, URLs as their encoded text; an empty element of a container is null.
    bool encode(nlohmann::json& out, CodingError* error = nullptr) const requires Traits::encodes
    {
        return detail::encodeValue(m_value, out, error);
    }

    // "nil" for the unit value, else the value's own text form.
    QString description() const { return detail::describe(m_value); }
    // The type's prefix ("AnyCodable(", ...), the value's debugging text, ")".
    QString debugDescription() const
    {
        return QString::fromLatin1(Traits::prefix) + detail::debugDescribe(m_value) + QLatin1Char(')');
    }

    // Equal only for the same kind with equal values (see the list above): signed 1 is not
    // unsigned 1, 1 is not 1.0, NaN is not NaN, dates and URLs are never equal, and containers
    // compare only as containers of this wrapper type; plain containers never do, unless
    // empty.
    friend bool operator==(const AnyValue& a, const AnyValue& b) { return equal(a.m_value, b.m_value); }

private:
    static bool equal(const std::any& a, const std::any& b);

    std::any m_value;
};

// Readers for the held values that plug-ins take apart. Each answers none when the value is of
// another kind.
std::optional<bool> boolValue(const std::any& value);
std::optional<QString> stringValue(const std::any& value);
// Any integer or floating-point kind, as a double.
std::optional<double> numberValue(const std::any& value);
const PlainArray* arrayValue(const std::any& value);
const PlainObject* objectValue(const std::any& value);

// Parses JSON text (a top-level fragment too) and decodes it as AnyCodable; none when the
// text is no JSON.
std::optional<AnyCodable> anyCodableFromJSONText(const QByteArray& text);

} // namespace quillet
