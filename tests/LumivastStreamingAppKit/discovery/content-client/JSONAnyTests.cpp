/*
 * Checks a JSON value that remembers which kind it was read as, so that integers, doubles and
 * Booleans stay distinct through reading, comparing and writing. The read helper decodes text that
 * is expected to be good, and tests for bad input call decode directly to look at the error. The
 * null type is also tested by itself, since it has its own decoder and hash.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JSONAny.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace lumivast::tavrin;

namespace {

// A failed decode is recorded without ending the test, and null is returned so that the caller
// still has a value to work with.
JSONAny read(const char* json)
{
    const Decoded<JSONAny> value = JSONAny::decode(QByteArray(json));
    EXPECT_TRUE(value) << json << ": " << (value ? std::string() : value.error().description().toStdString());
    return value ? value.value() : JSONAny(JSONNull());
}

TEST(JSONAny, classifiesEveryValueInOrder)
{
    using Kind = JSONAny::Kind;
    struct Case {
        const char* json;
        Kind kind;
    };
    // A number's kind follows its spelling as well as its size: 1.0 and 1e3 are whole but read as
    // doubles, and an integer one past the largest signed 64-bit value becomes a double too.
    const Case cases[] = {
        {"true", Kind::boolean},
        {"false", Kind::boolean},
        {"1", Kind::integer},
        {"-9223372036854775808", Kind::integer},
        {"9223372036854775807", Kind::integer},
        {"9223372036854775808", Kind::doubleNumber}, // beyond 64 signed bits
        {"1.0", Kind::doubleNumber},
        {"1.5", Kind::doubleNumber},
        {"1e3", Kind::doubleNumber},
        {"\"1\"", Kind::string},
        {"\"true\"", Kind::string},
        {"null", Kind::null},
        {"[]", Kind::array},
        {"[[]]", Kind::array},
        {"{}", Kind::dictionary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(read(c.json).kind(), c.kind);
    }

    const JSONAny mixed = read(R"([1, 1.5, "1", true, null, [[]], {"a": null}])");
    const JSONArray& elements = *mixed.arrayValue();
    // The indexing below needs all seven elements, so a wrong size has to stop the test here.
    ASSERT_EQ(elements.size(), 7u);
    EXPECT_EQ(elements[0].integerValue(), 1);
    EXPECT_EQ(elements[0].booleanValue(), std::nullopt); // 1 is no Boolean
    EXPECT_EQ(elements[1].doubleValue(), 1.5);
    EXPECT_EQ(elements[2].stringValue(), "1");
    EXPECT_EQ(elements[3].booleanValue(), true);
    EXPECT_EQ(elements[3].integerValue(), std::nullopt); // true is no 1
    EXPECT_TRUE(elements[4].isNull());
    EXPECT_EQ(elements[5], JSONAny(JSONArray{JSONAny(JSONArray{})}));
    EXPECT_TRUE(elements[6].dictionaryValue()->at("a").isNull());
}

TEST(JSONAny, writesAndReadsBackTheSameKindsAndContents)
{
    const char* documents[] = {
        R"([{"path":["title",1,{"deep":[false,null,2.25]}],"weight":1.5},7,"text",null,false,[],{}])",
        R"({"b":{"c":[1,{"d":"e/f \"q\""}]},"a":-3})",
        R"("caf\u00e9")",
        "0.1",
        "-0",
    };
    for (const char* document : documents) {
        SCOPED_TRACE(document);
        const JSONAny value = read(document);
        const Decoded<JSONAny> again = JSONAny::decode(value.encoded());
        ASSERT_TRUE(again);
        // Equality also separates 1 from 1.0, so this covers the kinds of nested values, while the
        // next check looks at the outermost kind.
        EXPECT_EQ(again.value(), value);
        EXPECT_EQ(again->kind(), value.kind());
    }
    // Objects keep no member order; a repeated member keeps its last value.
    EXPECT_EQ(read(R"({"a":1,"b":2})"), read(R"({"b":2,"a":1})"));
    EXPECT_EQ(read(R"({"a":1,"a":2})"), read(R"({"a":2})"));
    EXPECT_NE(read("[1,2]"), read("[2,1]"));
    EXPECT_NE(read("1"), read("1.0"));
    EXPECT_NE(read("1"), read("true"));
}

TEST(JSONAny, nullsAreEqualAndHashToZero)
{
    EXPECT_EQ(JSONNull(), JSONNull());
    EXPECT_EQ(qHash(JSONNull()), 0u);
    EXPECT_EQ(qHash(JSONNull(), 42), 42u); // adds nothing to a hash
    EXPECT_EQ(JSONAny(JSONNull()), read("null"));

    EXPECT_TRUE(decodeJson<JSONNull>(QByteArray("null")));
    // Values that often pass for empty are not null. They are valid JSON, so the error is a type
    // mismatch and not corrupted data.
    for (const char* json : {"0", "false", "\"\"", "[]", "{}"}) {
        SCOPED_TRACE(json);
        const Decoded<JSONNull> decoded = decodeJson<JSONNull>(QByteArray(json));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, DecodingError::Kind::typeMismatch);
        EXPECT_EQ(decoded.error().detail, "Wrong type for JSONNull");
    }
}

TEST(JSONAny, outsideTextMustBeJsonOfBoundedNesting)
{
    // Each bracket opens one level, so these two texts sit on either side of the limit: 64 levels
    // are read and 65 are refused.
    const QByteArray deep = QByteArray(65, '[') + QByteArray(65, ']');
    const QByteArray fine = QByteArray(64, '[') + QByteArray(64, ']');
    EXPECT_TRUE(JSONAny::decode(fine));
    // Too deep, cut short, empty and not valid UTF-8 (the byte 0xff cannot occur in it) all end in
    // the same kind of error.
    for (const QByteArray& text : {deep, QByteArray("[1,"), QByteArray(""), QByteArray("\"\xff\"")}) {
        SCOPED_TRACE(text.left(20).toStdString());
        const Decoded<JSONAny> decoded = JSONAny::decode(text);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().kind, DecodingError::Kind::dataCorrupted);
    }
}

} // namespace
