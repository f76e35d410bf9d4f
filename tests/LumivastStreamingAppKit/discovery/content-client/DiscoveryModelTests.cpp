/*
 * Pins the stored forms and special values of the catalogue's model types: which raw texts are
 * accepted, in what order members are written, which error a bad record gives, and how an empty
 * page differs from a failed one. Genres go out through toJson and back through decodeJson, so a
 * change to one side alone shows up as a mismatch. The last test ties the scoring filters to the
 * table that translates their names.
 */
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"

#include <gtest/gtest.h>

using namespace lumivast::tavrin;

namespace {

TEST(MediaType, readsOnlyItsThreeRawValuesExactly)
{
    struct Case {
        QString text;
        std::optional<MediaType> type;
    };
    // Matching allows no change of case, no missing final s and no trailing space.
    const Case cases[] = {
        {"movie", MediaType::movie}, {"tvshows", MediaType::tvshows}, {"all", MediaType::all},
        {"Movie", std::nullopt},     {"tvshow", std::nullopt},        {"", std::nullopt},
        {"movie ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(mediaTypeFromRawValue(c.text), c.type);
        const nlohmann::json stored = c.text.toStdString();
        // The same text also goes through the JSON decoder, so the two ways of reading must accept
        // the same values.
        const Decoded<MediaType> decoded = decodeJson<MediaType>(stored);
        EXPECT_EQ(decoded ? std::optional(decoded.value()) : std::nullopt, c.type);
        if (c.type) {
            EXPECT_EQ(rawValue(*c.type), c.text);
            // The hash is that of the raw text under the same seed; a seed other than zero shows
            // that it is passed on.
            EXPECT_EQ(qHash(*c.type, 7), qHash(c.text, 7));
        } else {
            // An unknown text still has the right JSON type, so the error is corrupted data and
            // not a type mismatch.
            EXPECT_EQ(decoded.error().kind, DecodingError::Kind::dataCorrupted);
        }
    }
}

TEST(MediaGenre, keepsItsStoredFormKeysOrderAndRequiredMembers)
{
    const MediaGenre genre{1, "Action & Adventure", "act"};
    // Comparing text and not trees makes the member order id, name, shortName part of the rule.
    EXPECT_EQ(jsonText(genre.toJson()), R"({"id":1,"name":"Action & Adventure","shortName":"act"})");
    const Decoded<MediaGenre> roundTrip = decodeJson<MediaGenre>(nlohmann::json::parse(genre.toJson().dump()));
    ASSERT_TRUE(roundTrip);
    EXPECT_EQ(roundTrip.value(), genre);

    struct Case {
        const char* json;
        const char* error; // "" when it reads
    };
    // Extra members and a different order are accepted. An error inside a member starts with that
    // member's name, one about the outer value does not, and 1.5 is refused as an id instead of
    // being cut to 1.
    const Case cases[] = {
        {R"({"shortName":"act","name":"Action","id":1,"extra":true})", ""},
        {R"({"id":1,"name":"Action"})", R"(no member "shortName")"},
        {R"({"id":1,"name":null,"shortName":"act"})", "name: expected a string, found null"},
        {R"({"id":"1","name":"Action","shortName":"act"})", "id: expected an integer, found a string"},
        {R"({"id":1.5,"name":"Action","shortName":"act"})", "id: expected an integer, found a number with a fraction or exponent"},
        {R"(["act"])", "expected an object, found an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const Decoded<MediaGenre> decoded = decodeJson<MediaGenre>(QByteArray(c.json));
        EXPECT_EQ(decoded ? QString() : decoded.error().description(), QString(c.error));
    }
}

TEST(MediaScoringFilter, comparesNamesAndExactMinimumsAndStoresBoth)
{
    EXPECT_NE((MediaScoringFilter{"IMDB", 7.0}), (MediaScoringFilter{"IMDB", 7.5}));
    EXPECT_EQ((MediaScoringFilter{"IMDB", 7.5}), (MediaScoringFilter{"IMDB", 7.5}));
    EXPECT_NE((MediaScoringFilter{"IMDB", 7.5}), (MediaScoringFilter{"Rotten Tomatoes", 7.5}));

    const MediaScoringFilter filter{"IMDB", 6.5};
    EXPECT_EQ(jsonText(filter.toJson()), R"({"name":"IMDB","minimumScoringValue":6.5})");
    // A whole-number minimum reads from an integer too.
    const Decoded<MediaScoringFilter> decoded = decodeJson<MediaScoringFilter>(QByteArray(R"({"name":"IMDB","minimumScoringValue":7})"));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), (MediaScoringFilter{"IMDB", 7.0}));
    // The minimum has no default: a filter stored without it fails to decode.
    EXPECT_FALSE(decodeJson<MediaScoringFilter>(QByteArray(R"({"name":"IMDB"})")));
}

TEST(MediaCollection, theEmptyCollectionHasPageZeroAndIsNoFailure)
{
    const MediaCollection empty = MediaCollection::emptyCollection();
    EXPECT_TRUE(empty.items.isEmpty());
    // The page is optional, and here it must be present and zero, not absent.
    EXPECT_EQ(empty.page, std::optional<qint64>(0));
    EXPECT_FALSE(empty.hasNextPage);
    EXPECT_FALSE(empty.failed);

    const MediaCollection failed = MediaCollection::failedCollection();
    EXPECT_TRUE(failed.items.isEmpty());
    // A failed collection has the same items and page as the empty one, so only the failed flag
    // tells them apart.
    EXPECT_EQ(failed.page, std::optional<qint64>(0));
    EXPECT_TRUE(failed.failed);

    EXPECT_FALSE(TimedMediaCollection::emptyCollection().failed);
    EXPECT_TRUE(TimedMediaCollection::failedCollection().failed);
    EXPECT_EQ(TimedMediaCollection::failedCollection().page, 0);
}

TEST(JustWatchTables, nameScoringProvidersBothWaysExactly)
{
    struct Case {
        QString providerType;
        std::optional<QString> name;
    };
    // The whole type must match, not just its source: "imdb:popularity" has no name although
    // "imdb:score" does.
    const Case cases[] = {
        {"tomato:meter", "Rotten Tomatoes"}, {"imdb:score", "IMDB"}, {"IMDB:score", std::nullopt},
        {"imdb:popularity", std::nullopt},   {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.providerType.toStdString());
        EXPECT_EQ(scoringProviderName(c.providerType), c.name);
        if (c.name) {
            EXPECT_EQ(scoringProviderType(*c.name), c.providerType);
        }
    }
    // Every rating source a client offers can be sent.
    for (const MediaScoringFilter& filter : justWatchScoringFilters())
        EXPECT_TRUE(scoringProviderType(filter.name)) << filter.name.toStdString();
    // Checking the first and last entries pins both ends of the table, so a genre added before or
    // after them fails here.
    EXPECT_EQ(justWatchGenres().front(), (MediaGenre{1, "Action & Adventure", "act"}));
    EXPECT_EQ(justWatchGenres().back(), (MediaGenre{18, "Made in Europe", "eur"}));
}

} // namespace
