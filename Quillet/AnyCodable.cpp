/*
 * Turns JSON into type-erased std::any values and back, and describes, compares and reads such
 * values. Decoding builds plain containers only, while encoding also takes containers of wrappers;
 * both recurse through nested values and stop at the first element that fails. Kinds are told
 * apart by the exact stored type, without numeric conversion. Encoding, describing and the readers
 * at the end first take off a wrapper around the value, whereas equality works on the held value
 * as it stands. A new kind therefore has to be added to the encoder, the describer and the
 * comparison separately.
 */
#include "Quillet/AnyCodable.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <cstdint>
#include <limits>
#include <typeinfo>

namespace quillet {

namespace {

const QString decodeFailure = QStringLiteral("AnyCodable value cannot be decoded");
const QString encodeFailure = QStringLiteral("AnyCodable value cannot be encoded");

// The pointer form of any_cast answers null on a mismatch instead of throwing. It matches the
// exact type: an int is not found as long. The result points into the given std::any, so it lasts
// only as long as that value stays in place unchanged.
template <class T>
const T* held(const std::any& value)
{
    return std::any_cast<T>(&value);
}

// The length is passed along, so text with a NUL character inside is not cut short there.
QString fromJsonText(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toJsonText(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

// Converting to UTC first makes the same instant give the same text whatever offset the date
// carries: 12:00 at +02:00 is written as 10:00:00.000Z.
QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(Qt::ISODateWithMs);
}

// Values held in a container may themselves be wrappers; they stand for what they hold.
const std::any* unwrapped(const std::any& value)
{
    // Takes off one layer. The result points into the argument, either at the wrapper's inner
    // value or at the argument itself, so it is never null but must not outlive what was passed
    // in.
    if (const auto* codable = held<AnyCodable>(value))
        return &codable->value();
    if (const auto* decodable = held<AnyDecodable>(value))
        return &decodable->value();
    if (const auto* encodable = held<AnyEncodable>(value))
        return &encodable->value();
    return &value;
}

// Leaves out untouched when the kind differs, which lets the caller chain these calls with ||
// until one matches. The number is assigned in its own type, so the JSON value keeps signed,
// unsigned and floating-point apart.
template <class Integer>
bool encodeIf(const std::any& value, nlohmann::json& out)
{
    if (const Integer* number = held<Integer>(value)) {
        out = *number;
        return true;
    }
    return false;
}

// A true result alone does not mean that something was written: with handled still false, the
// value was no container of W and the caller tries the next type. With handled set, the result
// tells whether every element could be encoded.
template <class W>
bool encodeWrapperContainers(const std::any& value, nlohmann::json& out, CodingError* error, bool* handled)
{
    if (const auto* array = held<std::vector<W>>(value)) {
        *handled = true;
        nlohmann::json list = nlohmann::json::array();
        for (const W& element : *array) {
            nlohmann::json item;
            if (!detail::encodeValue(element.value(), item, error))
                return false;
            list.push_back(std::move(item));
        }
        // Assigned only once all elements are through, so a failing element leaves out as it was.
        out = std::move(list);
        return true;
    }
    if (const auto* map = held<std::map<QString, W>>(value)) {
        *handled = true;
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, element] : *map) {
            nlohmann::json item;
            if (!detail::encodeValue(element.value(), item, error))
                return false;
            object[toJsonText(key)] = std::move(item);
        }
        out = std::move(object);
        return true;
    }
    return true;
}

// A container of wrappers of type W, or a plain container whose every element holds one
// (so an empty plain container counts, as a cast of an empty list would).
template <class W>
std::optional<std::vector<W>> asWrapperArray(const std::any& value)
{
    if (const auto* array = held<std::vector<W>>(value))
        return *array;
    if (const auto* plain = held<PlainArray>(value)) {
        std::vector<W> wrappers;
        for (const std::any& element : *plain) {
            const W* wrapper = held<W>(element);
            // A single element of another kind disqualifies the whole container; a list of one
            // wrapper and one bare number is no wrapper array.
            if (!wrapper)
                return std::nullopt;
            wrappers.push_back(*wrapper);
        }
        return wrappers;
    }
    return std::nullopt;
}

template <class W>
std::optional<std::map<QString, W>> asWrapperMap(const std::any& value)
{
    if (const auto* map = held<std::map<QString, W>>(value))
        return *map;
    if (const auto* plain = held<PlainObject>(value)) {
        std::map<QString, W> wrappers;
        for (const auto& [key, element] : *plain) {
            const W* wrapper = held<W>(element);
            if (!wrapper)
                return std::nullopt;
            wrappers.emplace(key, *wrapper);
        }
        return wrappers;
    }
    return std::nullopt;
}

// Has three outcomes: none when the two values are not both a T, so the search goes on with the
// next kind, otherwise true or false. Two doubles holding NaN give false, which is an answer and
// ends the search.
template <class T>
std::optional<bool> sameKindEqual(const std::any& a, const std::any& b)
{
    const T* left = held<T>(a);
    const T* right = held<T>(b);
    if (left && right)
        return *left == *right;
    return std::nullopt;
}

// Empty text means that the value is no number, which is how describeWith() tells; a real number
// always has at least one digit or a word such as nan. The char kinds are promoted to int, so they
// print as numbers and not as characters.
QString numberText(const std::any& value)
{
#define LUMIVAST_NUMBER_TEXT(Type)                            \
    if (const Type* number = held<Type>(value))              \
        return QString::number(*number);
    LUMIVAST_NUMBER_TEXT(signed char)
    LUMIVAST_NUMBER_TEXT(short)
    LUMIVAST_NUMBER_TEXT(int)
    LUMIVAST_NUMBER_TEXT(long)
    LUMIVAST_NUMBER_TEXT(long long)
    LUMIVAST_NUMBER_TEXT(unsigned char)
    LUMIVAST_NUMBER_TEXT(unsigned short)
    LUMIVAST_NUMBER_TEXT(unsigned int)
    LUMIVAST_NUMBER_TEXT(unsigned long)
    LUMIVAST_NUMBER_TEXT(unsigned long long)
#undef LUMIVAST_NUMBER_TEXT
    if (const float* number = held<float>(value))
        return QString::number(*number, 'g', 9);
    // Nine digits for a float and seventeen for a double are enough to read the same number back.
    // The price is longer text: the double 0.1 becomes 0.10000000000000001. A whole number loses
    // its point, so 1.0 reads as 1.
    if (const double* number = held<double>(value))
        return QString::number(*number, 'g', 17);
    return {};
}

// The debug flag matters only for text at the top level. Elements are described with it set
// whatever the caller asked for, so a text a reads as a alone, but a list of it and 1 reads as
// ["a", 1].
QString describeWith(const std::any& raw, bool debug)
{
    const std::any& value = *unwrapped(raw);
    if (detail::isUnit(value))
        return QStringLiteral("nil");
    if (const bool* flag = held<bool>(value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    if (const QString number = numberText(value); !number.isEmpty())
        return number;
    if (const QString* text = held<QString>(value))
        return debug ? QLatin1Char('"') + *text + QLatin1Char('"') : *text;
    if (const QDateTime* date = held<QDateTime>(value))
        return dateText(*date);
    if (const QUrl* url = held<QUrl>(value))
        return url->toString(QUrl::FullyEncoded);
    QStringList parts;
    if (const PlainArray* array = held<PlainArray>(value)) {
        for (const std::any& element : *array)
            parts << describeWith(element, true);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (const PlainObject* object = held<PlainObject>(value)) {
        for (const auto& [key, element] : *object)
            parts << QLatin1Char('"') + key + QStringLiteral("\": ") + describeWith(element, true);
        // Maps use square brackets as lists do, so an empty one reads [] too.
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Plain arrays have returned above, so only a std::vector<AnyCodable> gets here. The helper
    // hands back a copy, which lives until the end of this statement.
    if (const auto array = asWrapperArray<AnyCodable>(value)) {
        for (const AnyCodable& element : *array)
            parts << describeWith(element.value(), true);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    // Any other kind: the generic form names its type.
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.type().name()));
}

} // namespace

namespace detail {

// An empty std::any and a held monostate count as the same thing, so callers need no check of
// their own for a value that was never set.
bool isUnit(const std::any& value)
{
    return !value.has_value() || held<std::monostate>(value) != nullptr;
}

// Success is reported through ok, since an empty std::any by itself also stands for null. Both ok
// and the error are shared with the nested calls, so the innermost failure sets the message and
// the outer levels only pass it up.
std::any decodeValue(const nlohmann::json& json, CodingError* error, bool* ok)
{
    *ok = true;
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return std::monostate{};
    case nlohmann::json::value_t::boolean:
        return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
        return static_cast<long long>(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        const std::uint64_t number = json.get<std::uint64_t>();
        // The parser stores non-negative integers as unsigned, so an ordinary 5 arrives here and
        // not in the case above. Up to 9223372036854775807 the number becomes long long;
        // 9223372036854775808 is the first to stay unsigned. Without this step 5 and -5 would be
        // held as different kinds.
        if (number <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))
            return static_cast<long long>(number);
        return static_cast<unsigned long long>(number);
    }
    case nlohmann::json::value_t::number_float:
        return json.get<double>();
    case nlohmann::json::value_t::string:
        return fromJsonText(json.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
        PlainArray array;
        array.reserve(json.size());
        for (const nlohmann::json& element : json) {
            std::any decoded = decodeValue(element, error, ok);
            // Must be read after each element, because the next call sets ok to true again and
            // would hide the failure.
            if (!*ok)
                return {};
            array.push_back(std::move(decoded));
        }
        return array;
    }
    case nlohmann::json::value_t::object: {
        PlainObject object;
        // Iterators are used because a range-based loop over a JSON object gives the values
        // without their keys.
        for (auto it = json.begin(); it != json.end(); ++it) {
            std::any decoded = decodeValue(it.value(), error, ok);
            if (!*ok)
                return {};
            object.emplace(fromJsonText(it.key()), std::move(decoded));
        }
        return object;
    }
    // Reached by the library's remaining types, binary data and a discarded parse result.
    default:
        break;
    }
    *ok = false;
    if (error)
        error->message = decodeFailure;
    return {};
}

// Each kind is tried in turn and the first match writes out. On failure out keeps its earlier
// content at every level, since containers are built in a local value first.
bool encodeValue(const std::any& raw, nlohmann::json& out, CodingError* error)
{
    const std::any& value = *unwrapped(raw);
    if (isUnit(value)) {
        out = nullptr;
        return true;
    }
    if (const bool* flag = held<bool>(value)) {
        out = *flag;
        return true;
    }
    // Matches are exact, so the order of these kinds does not change the result. NaN and infinity
    // are accepted here as numbers, though the library writes them as null when the JSON is turned
    // into text.
    if (encodeIf<long>(value, out) || encodeIf<signed char>(value, out) || encodeIf<short>(value, out)
        || encodeIf<int>(value, out) || encodeIf<long long>(value, out) || encodeIf<unsigned long>(value, out)
        || encodeIf<unsigned char>(value, out) || encodeIf<unsigned short>(value, out)
        || encodeIf<unsigned int>(value, out) || encodeIf<unsigned long long>(value, out)
        || encodeIf<float>(value, out) || encodeIf<double>(value, out))
        return true;
    if (const QString* text = held<QString>(value)) {
        out = toJsonText(*text);
        return true;
    }
    // An invalid date has no text form and is written as an empty string.
    if (const QDateTime* date = held<QDateTime>(value)) {
        out = toJsonText(dateText(*date));
        return true;
    }
    if (const QUrl* url = held<QUrl>(value)) {
        out = toJsonText(url->toString(QUrl::FullyEncoded));
        return true;
    }
    if (const PlainArray* array = held<PlainArray>(value)) {
        nlohmann::json list = nlohmann::json::array();
        for (const std::any& element : *array) {
            nlohmann::json item;
            if (!encodeValue(element, item, error))
                return false;
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
    if (const PlainObject* object = held<PlainObject>(value)) {
        nlohmann::json map = nlohmann::json::object();
        for (const auto& [key, element] : *object) {
            nlohmann::json item;
            if (!encodeValue(element, item, error))
                return false;
            map[toJsonText(key)] = std::move(item);
        }
        out = std::move(map);
        return true;
    }
    bool handled = false;
    // Containers of AnyDecodable are not in this list and end in the failure below, while a single
    // AnyDecodable inside a plain container is unwrapped and encoded. When a listed container
    // fails, the message was already set by the element that failed.
    for (auto attempt : {&encodeWrapperContainers<AnyCodable>, &encodeWrapperContainers<AnyEncodable>}) {
        const bool ok = attempt(value, out, error, &handled);
        if (handled)
            return ok;
    }
    if (error)
        error->message = encodeFailure;
    return false;
}

QString describe(const std::any& value)
{
    return describeWith(value, false);
}

QString debugDescribe(const std::any& value)
{
    return describeWith(value, true);
}

} // namespace detail

template <class Traits>
bool AnyValue<Traits>::equal(const std::any& a, const std::any& b)
{
    // Needed ahead of the loop, which has no entry for the unit kind. If only one side is unit,
    // nothing further down matches and the result is false.
    if (detail::isUnit(a) && detail::isUnit(b))
        return true;
    for (auto compare : {&sameKindEqual<bool>, &sameKindEqual<long>, &sameKindEqual<signed char>,
                         &sameKindEqual<short>, &sameKindEqual<int>, &sameKindEqual<long long>,
                         &sameKindEqual<unsigned long>, &sameKindEqual<unsigned char>,
                         &sameKindEqual<unsigned short>, &sameKindEqual<unsigned int>,
                         &sameKindEqual<unsigned long long>, &sameKindEqual<float>, &sameKindEqual<double>,
                         &sameKindEqual<QString>}) {
        // The condition asks whether there is an answer, not whether it is true: a false answer
        // returns here as well.
        if (const std::optional<bool> result = compare(a, b))
            return *result;
    }
    // The held values of a decoded [1, 2] or {"a": 1} are bare, not wrappers, so neither helper
    // accepts them and the comparison ends at false. An empty plain array does equal an empty
    // std::vector of wrappers, but not an empty map.
    const auto leftMap = asWrapperMap<AnyValue>(a);
    const auto rightMap = asWrapperMap<AnyValue>(b);
    if (leftMap && rightMap) {
        // With equal sizes, finding every left key on the right proves that the key sets are the
        // same, so no second pass is needed.
        if (leftMap->size() != rightMap->size())
            return false;
        for (const auto& [key, element] : *leftMap) {
            const auto other = rightMap->find(key);
            if (other == rightMap->end() || !(element == other->second))
                return false;
        }
        return true;
    }
    const auto leftArray = asWrapperArray<AnyValue>(a);
    const auto rightArray = asWrapperArray<AnyValue>(b);
    if (leftArray && rightArray)
        return *leftArray == *rightArray;
    return false;
}

// The header only declares equal(), while its operator== calls it. These lines emit the code for
// the three wrappers; another traits type needs its own line here or it will not link.
template class AnyValue<detail::CodableTraits>;
template class AnyValue<detail::DecodableTraits>;
template class AnyValue<detail::EncodableTraits>;

// Numbers are not read as Booleans: a held 1 gives none.
std::optional<bool> boolValue(const std::any& value)
{
    if (const bool* flag = held<bool>(*unwrapped(value)))
        return *flag;
    return std::nullopt;
}

std::optional<QString> stringValue(const std::any& value)
{
    if (const QString* text = held<QString>(*unwrapped(value)))
        return *text;
    return std::nullopt;
}

// Integers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992. A Boolean
// gives none.
std::optional<double> numberValue(const std::any& raw)
{
    const std::any& value = *unwrapped(raw);
#define LUMIVAST_NUMBER_VALUE(Type)                          \
    if (const Type* number = held<Type>(value))             \
        return double(*number);
    LUMIVAST_NUMBER_VALUE(signed char)
    LUMIVAST_NUMBER_VALUE(short)
    LUMIVAST_NUMBER_VALUE(int)
    LUMIVAST_NUMBER_VALUE(long)
    LUMIVAST_NUMBER_VALUE(long long)
    LUMIVAST_NUMBER_VALUE(unsigned char)
    LUMIVAST_NUMBER_VALUE(unsigned short)
    LUMIVAST_NUMBER_VALUE(unsigned int)
    LUMIVAST_NUMBER_VALUE(unsigned long)
    LUMIVAST_NUMBER_VALUE(unsigned long long)
    LUMIVAST_NUMBER_VALUE(float)
    LUMIVAST_NUMBER_VALUE(double)
#undef LUMIVAST_NUMBER_VALUE
    return std::nullopt;
}

// The pointer leads into the given value, so the caller must keep that alive and unchanged while
// using it. A std::vector of wrappers is another kind and gives null.
const PlainArray* arrayValue(const std::any& value)
{
    return held<PlainArray>(*unwrapped(value));
}

const PlainObject* objectValue(const std::any& value)
{
    return held<PlainObject>(*unwrapped(value));
}

std::optional<AnyCodable> anyCodableFromJSONText(const QByteArray& text)
{
    // The last argument turns exceptions off, so malformed or empty text yields a discarded value.
    // The text null is valid and gives a present AnyCodable holding the unit value, not none.
    const nlohmann::json json = nlohmann::json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return AnyCodable::decode(json);
}

} // namespace quillet
