/*
 * Pins down how the wrappers turn JSON into held std::any values and back, and when two wrappers
 * count as equal. The helpers decoded and encoded report a failed conversion themselves, so a test
 * can go straight on with the result. Tables of rows cover the held kinds, encoding and equality,
 * and SCOPED_TRACE names the row that failed. The held C++ type matters throughout: it decides
 * whether a value can be encoded and whether two values can be equal, even where both would read
 * as the same JSON number.
 */
#include "Quillet/AnyCodable.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace quillet;

namespace {

// ASSERT macros need a void function, so a failed decode is recorded with EXPECT and the unit
// value is returned in its place. The calling test then carries on and may report further failures
// that follow from the first.
AnyCodable decoded(const char* json)
{
    const std::optional<AnyCodable> value = anyCodableFromJSONText(QByteArray(json));
    EXPECT_TRUE(value.has_value()) << json;
    return value.value_or(AnyCodable());
}

// A failed encode is recorded here but does not stop the caller, which still gets whatever out
// holds by then.
nlohmann::json encoded(const AnyCodable& value)
{
    nlohmann::json out;
    EXPECT_TRUE(value.encode(out));
    return out;
}

// A type that std::any can hold because it is copyable, but that the wrappers can neither encode
// nor compare.
struct Opaque {};

} // namespace

TEST(AnyCodable, decodesEachJsonKindAsTheDocumentedHeldKind)
{
    struct Row {
        const char* json;
        const std::type_info& kind;
    };
    // Integers take the signed type while they fit: 9223372036854775807 is the largest signed
    // 64-bit value, and 18446744073709551615 fits only the unsigned type. The kind member may be a
    // reference because typeid results live until the program ends.
    const Row rows[] = {
        {"null", typeid(std::monostate)},
        {"true", typeid(bool)},
        {"1", typeid(long long)},
        {"-7", typeid(long long)},
        {"9223372036854775807", typeid(long long)},
        {"18446744073709551615", typeid(unsigned long long)},
        {"1.5", typeid(double)},
        {"1.0", typeid(double)}, // never an integer
        {"\"a\"", typeid(QString)},
        {"[1]", typeid(PlainArray)},
        {"{\"a\": 1}", typeid(PlainObject)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        EXPECT_EQ(decoded(row.json).value().type(), row.kind);
    }
}

TEST(AnyCodable, roundTripsMixedContainersAsPlainValues)
{
    const AnyCodable array = decoded(R"([1, "a", null])");
    const PlainArray* elements = arrayValue(array.value());
    ASSERT_NE(elements, nullptr);
    ASSERT_EQ(elements->size(), 3u);
    // Elements are held as bare values, not as wrappers. The cast names the exact type, since
    // any_cast throws for any other, int included.
    EXPECT_EQ(std::any_cast<long long>((*elements)[0]), 1);
    EXPECT_EQ(stringValue((*elements)[1]), QString("a"));
    EXPECT_TRUE(detail::isUnit((*elements)[2]));
    EXPECT_EQ(encoded(array), nlohmann::json::parse(R"([1, "a", null])"));

    const AnyCodable object = decoded(R"({"coords": {"latitude": 1.5, "longitude": -2}, "ok": true})");
    EXPECT_EQ(encoded(object), nlohmann::json::parse(R"({"coords": {"latitude": 1.5, "longitude": -2}, "ok": true})"));
}

TEST(AnyCodable, nullDecodesToTheUnitValueAndDescribesAsNil)
{
    const AnyCodable null = decoded("null");
    EXPECT_TRUE(null.isUnit());
    EXPECT_TRUE(encoded(null).is_null());
    EXPECT_EQ(null.description(), "nil");
    EXPECT_EQ(null.debugDescription(), "AnyCodable(nil)");
    EXPECT_EQ(AnyDecodable::decode(nlohmann::json(nullptr))->debugDescription(), "AnyDecodable(nil)");
    // An empty std::any describes itself like a decoded null, although the latter holds a
    // std::monostate.
    EXPECT_EQ(AnyEncodable(std::any()).debugDescription(), "AnyEncodable(nil)");
    EXPECT_EQ(AnyCodable("text").description(), "text");
    // Only the debug form adds the wrapper's name and puts quotes around text.
    EXPECT_EQ(AnyCodable("text").debugDescription(), "AnyCodable(\"text\")");
}

TEST(AnyCodable, whatIsNoJsonValueFailsToDecodeWithTheSameTextForEveryWrapper)
{
    // nlohmann::json has a binary kind that JSON text cannot express, which makes it a handy value
    // for the decoders to refuse.
    const nlohmann::json binary = nlohmann::json::binary({1, 2, 3});
    CodingError codableError;
    CodingError decodableError;
    EXPECT_FALSE(AnyCodable::decode(binary, &codableError));
    // One bad element fails the whole array, even after a good one. The message names AnyCodable
    // although AnyDecodable is decoding.
    EXPECT_FALSE(AnyDecodable::decode(nlohmann::json::array({1, binary}), &decodableError));
    EXPECT_EQ(codableError.message, "AnyCodable value cannot be decoded");
    EXPECT_EQ(decodableError.message, "AnyCodable value cannot be decoded");
    EXPECT_FALSE(anyCodableFromJSONText("{not json"));
}

TEST(AnyCodable, encodingAnUnlistedKindFailsAtAnyDepth)
{
    struct Row {
        const char* label;
        AnyCodable value;
    };
    // An unlisted value must fail the containers around it too, not be dropped or written as null.
    // The last row fails on its key type: the keys are int, not QString, though the value 1 could
    // be encoded.
    const Row rows[] = {
        {"top level", AnyCodable(std::any(Opaque{}))},
        {"inside an array", AnyCodable::array({1, AnyCodable(std::any(Opaque{}))})},
        {"inside a map", AnyCodable::dictionary({{"a", AnyCodable(std::any(Opaque{}))}})},
        {"a map with other keys", AnyCodable(std::any(std::map<int, std::any>{{1, 1}}))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        nlohmann::json out;
        CodingError error;
        // The held value is wrapped again, so that the failure is checked through AnyEncodable as
        // well as built through AnyCodable.
        EXPECT_FALSE(AnyEncodable(row.value.value()).encode(out, &error));
        EXPECT_EQ(error.message, "AnyCodable value cannot be encoded");
    }
}

TEST(AnyCodable, encodesEveryListedKind)
{
    struct Row {
        const char* label;
        std::any value;
        nlohmann::json expected;
    };
    // Each value enters as a std::any, which keeps its exact C++ type and so reaches the encoder
    // as that kind. The float is 0.5 because binary stores it exactly, so widening it to double
    // gives the same number; 0.1f would not match 0.1.
    const Row rows[] = {
        {"int8", std::int8_t(-3), -3},
        {"uint16", std::uint16_t(7), 7},
        {"uint64", std::numeric_limits<unsigned long long>::max(), std::numeric_limits<std::uint64_t>::max()},
        {"float", 0.5f, 0.5},
        {"url", QUrl("https://example.test/a b"), "https://example.test/a%20b"},
        {"date", QDateTime::fromSecsSinceEpoch(0, Qt::UTC), "1970-01-01T00:00:00.000Z"},
        {"wrappers", std::vector<AnyCodable>{1, "x"}, nlohmann::json::array({1, "x"})},
        {"empty element", PlainArray{std::any()}, nlohmann::json::array({nullptr})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        nlohmann::json out;
        EXPECT_TRUE(AnyCodable(row.value).encode(out));
        EXPECT_EQ(out, row.expected);
    }
}

TEST(AnyCodable, equalityNeedsTheSameKind)
{
    // NaN is unequal to itself, so its row expects false although both sides hold a double.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* label;
        AnyCodable a;
        AnyCodable b;
        bool equal;
    };
    // A bare 1 is stored as long long, which is why it equals the decoded "1". Wrapping the number
    // in std::any first keeps its own type, so a 32-bit 1 or an unsigned 1 differs from it. Dates
    // and URLs have no comparison here and come out unequal even when their contents match.
    const Row rows[] = {
        {"unit and unit", AnyCodable(), decoded("null"), true},
        {"same integer", 1, decoded("1"), true},
        {"signed and unsigned 1", 1, AnyCodable(std::any(1ull)), false},
        {"32-bit and 64-bit 1", AnyCodable(std::any(std::int32_t(1))), 1, false},
        {"1 and 1.0", 1, 1.0, false},
        {"same text", "a", decoded("\"a\""), true},
        {"NaN", nan, nan, false},
        {"equal dates", AnyCodable(std::any(QDateTime::fromSecsSinceEpoch(5))),
         AnyCodable(std::any(QDateTime::fromSecsSinceEpoch(5))), false},
        {"equal URLs", AnyCodable(std::any(QUrl("https://a.test"))), AnyCodable(std::any(QUrl("https://a.test"))), false},
        // Decoded containers hold plain values, which compare only when empty.
        {"decoded arrays", decoded("[1]"), decoded("[1]"), false},
        {"empty decoded arrays", decoded("[]"), decoded("[]"), true},
        {"empty decoded maps", decoded("{}"), decoded("{}"), true},
        {"wrapper arrays", AnyCodable(std::any(std::vector<AnyCodable>{1, "a"})),
         AnyCodable(std::any(std::vector<AnyCodable>{1, "a"})), true},
        {"wrapper arrays differing", AnyCodable(std::any(std::vector<AnyCodable>{1, "a"})),
         AnyCodable(std::any(std::vector<AnyCodable>{1, "b"})), false},
        {"wrapper maps", AnyCodable(std::any(std::map<QString, AnyCodable>{{"k", true}})),
         AnyCodable(std::any(std::map<QString, AnyCodable>{{"k", true}})), true},
        {"opaque values", AnyCodable(std::any(Opaque{})), AnyCodable(std::any(Opaque{})), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Both orders are checked, so that equality cannot depend on which side is asked.
        EXPECT_EQ(row.a == row.b, row.equal);
        EXPECT_EQ(row.b == row.a, row.equal);
    }
    // Arrays of another wrapper type are no containers of this one.
    EXPECT_FALSE(AnyEncodable(std::any(std::vector<AnyCodable>{1})) == AnyEncodable(std::any(std::vector<AnyCodable>{1})));
}

TEST(AnyCodable, aDictionaryLiteralKeepsTheValueWrittenFirst)
{
    // The second "a" is dropped and does not overwrite the first: three pairs go in, two entries
    // remain, and "a" stays 1 instead of becoming 3.
    const AnyCodable dictionary = AnyCodable::dictionary({{"a", 1}, {"b", 2}, {"a", 3}});
    const PlainObject* object = objectValue(dictionary.value());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->size(), 2u);
    EXPECT_EQ(numberValue(object->at("a")), 1.0);
    EXPECT_EQ(encoded(dictionary), nlohmann::json::parse(R"({"a": 1, "b": 2})"));
}
