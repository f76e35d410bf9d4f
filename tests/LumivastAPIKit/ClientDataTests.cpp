/*
 * Feeds literal JSON to ClientData::decode and compares the whole optional record, so a refused
 * answer shows as nullopt. One test settles which fields are needed and of what type, the other
 * how deep an answer may nest.
 */
#include "LumivastAPIKit/ClientData.h"
#include "LumivastAPIKit/JsonNesting.h"

#include <gtest/gtest.h>

using lumivast::api::ClientData;

TEST(ClientData, decodesWhatTheServiceSends)
{
    struct Case {
        const char* json;
        std::optional<ClientData> expected;
    };
    // An optional field that is missing or null leaves the record valid, while one of the wrong
    // type spoils it even with a good country. Unknown keys such as extra are ignored.
    const Case cases[] = {
        {R"({"country":"US"})", ClientData{"US", {}, {}, {}, {}}},
        {R"({"country":"FR","region":"IDF","city":"Paris","cityLatLong":"48.85,2.35","userIP":"1.2.3.4","extra":5})",
         ClientData{"FR", "IDF", "Paris", "48.85,2.35", "1.2.3.4"}},
        {R"({"country":"US","city":null})", ClientData{"US", {}, {}, {}, {}}},
        {R"({"city":"Paris"})", std::nullopt},
        {R"({"country":1})", std::nullopt},
        {R"({"country":"US","region":3})", std::nullopt},
        {R"(["US"])", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientData::decode(c.json), c.expected) << c.json;
}

TEST(ClientData, nestingDeeperThanTheLimitSpoilsTheAnswer)
{
    using lumivast::api::maximumJsonDepth;
    // The outer object is one level itself, so depth - 1 arrays reach the depth asked for:
    // nested(3) holds [[]] under extra.
    auto nested = [](int depth) {
        return R"({"country":"US","extra":)" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
    };
    const ClientData us{"US", {}, {}, {}, {}};
    struct Case {
        const char* what;
        QByteArray json;
        std::optional<ClientData> expected;
    };
    const Case cases[] = {
        {"at the limit", nested(maximumJsonDepth), us},
        {"one level deeper", nested(maximumJsonDepth + 1), std::nullopt},
        // Brackets and escaped quotes inside text are no nesting.
        {"brackets in text", R"({"country":"US","extra":")" + QByteArray(200, '[') + R"(\"{{{"})", us},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClientData::decode(c.json), c.expected);
    }
}
