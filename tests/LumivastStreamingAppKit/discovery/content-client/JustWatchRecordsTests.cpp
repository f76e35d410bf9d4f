/*
 * Checks the records read from catalogue pages and single titles: what a good answer yields, how
 * offers, scores, clips and external ids are written back, and how a bad answer is refused. The
 * good answers are fixtures decoded through one helper that reports a failure with its
 * description. The bad ones are the same fixtures with one edit each, run through a shared loop
 * that compares the kind of error and its path. One bad value anywhere makes the whole page or
 * title fail, so no partial result is handed out.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRecords.h"

#include "CatalogueTestSupport.h"

#include <gtest/gtest.h>

using namespace lumivast;
using namespace lumivast::tavrin;

namespace {

using Edit = std::function<void(nlohmann::json&)>;
using Kind = DecodingError::Kind;

// Overwrites the value at a JSON pointer. The new value is copied into the closure, but the
// pointer text is not, so it should be a literal.
Edit set(const char* pointer, nlohmann::json value)
{
    return [pointer, value](nlohmann::json& tree) { tree[nlohmann::json::json_pointer(pointer)] = value; };
}

// An empty pointer stands for the whole document, so erase("", "page_size") removes a top-level
// member.
Edit erase(const char* pointer, const char* key)
{
    return [pointer, key](nlohmann::json& tree) { tree[nlohmann::json::json_pointer(pointer)].erase(key); };
}

// T has to be named by the caller, since it can't be deduced from the bytes. A failed decode is
// recorded as a test failure and gives a default T, with which the test goes on unless one of its
// own assertions stops it.
template <class T>
T decoded(const QByteArray& json)
{
    const Decoded<T> value = decodeJson<T>(json);
    EXPECT_TRUE(value) << (value ? std::string() : value.error().description().toStdString());
    return value ? value.value() : T{};
}

TEST(JustWatchRecords, readThePopularPage)
{
    const JWItemCollection page = decoded<JWItemCollection>(test::fixtureData("catalogue/popular-page.json"));
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.page_size, 3);
    EXPECT_EQ(page.total_pages, 4);
    ASSERT_EQ(page.items.size(), 3);

    const JWItem& film = page.items[0];
    EXPECT_EQ(film.jw_entity_id, "tm1001");
    EXPECT_EQ(film.id, 1001);
    EXPECT_EQ(film.title, "The Lantern Keeper");
    EXPECT_EQ(film.poster, "/poster/8002/{profile}");
    // The order of the list is that of the JSON, not sorted: 6 comes before 1.
    EXPECT_EQ(film.genre_ids, (QList<qint64>{6, 1}));
    // The member is optional, so its presence is asserted before the arrow operator reaches into
    // it; the offers below are treated the same way.
    ASSERT_TRUE(film.scoring);
    EXPECT_EQ(film.scoring->at(1).provider_type, "tomato:meter");
    EXPECT_EQ(film.scoring->at(1).value, 88.0); // an integer reads as a score
    ASSERT_TRUE(film.offers);
    EXPECT_EQ(film.offers->front().urls.standardWeb, "https://streamflix.example.com/title/1001");
    EXPECT_EQ(film.offers->front().providerId, 8);

    // Only the four required members: everything else is empty, nulls included.
    const JWItem& season = page.items[2];
    EXPECT_EQ(season.show_title, "Quiet Valley");
    EXPECT_EQ(season.jw_entity_id, std::nullopt);
    EXPECT_EQ(season.poster, std::nullopt);
    EXPECT_EQ(season.genre_ids, std::nullopt);
    EXPECT_FALSE(season.offers.has_value());
    EXPECT_FALSE(season.scoring.has_value());
}

TEST(JustWatchRecords, readTheNewTitlesPageAndTheTitle)
{
    const JWItemSearchResult page = decoded<JWItemSearchResult>(test::fixtureData("catalogue/new-titles-page.json"));
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.page_size, 10);
    ASSERT_EQ(page.days.size(), 2);
    EXPECT_EQ(page.days[0].date, "2026-12-12");
    // This page nests three levels: days hold provider groups, and each group holds the titles.
    // The size check here protects the index 1 used on the next lines.
    ASSERT_EQ(page.days[0].providers.size(), 2);
    EXPECT_EQ(page.days[0].providers[1].provider_id, 9);
    EXPECT_EQ(page.days[0].providers[1].items[1].title, "The Copper Bell");

    const JWItem title = decoded<JWItem>(test::fixtureData("catalogue/title-offers.json"));
    EXPECT_EQ(title.offers->size(), 16);
    EXPECT_EQ(title.clips->at(1).externalId, "clip-two_2");
    EXPECT_EQ(title.external_ids->at(1).provider, "imdb");

    // In this record a null page and an absent total_pages both read as empty. The new-titles page
    // is stricter: there a null page is an error, as a later test shows.
    const JWItemCollection pageless = decoded<JWItemCollection>(R"({"page":null,"page_size":20,"items":[]})");
    EXPECT_EQ(pageless.page, std::nullopt);
    EXPECT_EQ(pageless.total_pages, std::nullopt);
}

TEST(JustWatchRecords, writeTheOfferRecordsBackInOrder)
{
    const JWItem title = decoded<JWItem>(test::fixtureData("catalogue/title-offers.json"));
    // Compares text and not parsed trees, so the order of the members and the form of the numbers
    // count too. Members with camel case names, such as providerId, go out under their JSON names,
    // such as provider_id.
    EXPECT_EQ(jsonText(title.offers->front().toJson()),
              R"({"monetization_type":"flatrate","urls":{"standard_web":"https://streamflix.example.com/title/5005"},)"
              R"("presentation_type":"hd","provider_id":8})");
    EXPECT_EQ(jsonText(title.scoring->at(1).toJson()), R"({"provider_type":"imdb:score","value":7.8})");
    EXPECT_EQ(jsonText(title.clips->front().toJson()), R"({"type":"trailer","provider":"videos","external_id":"clip-one_1"})");
    EXPECT_EQ(jsonText(title.external_ids->front().toJson()), R"({"provider":"tmdb","external_id":"55501"})");
}

struct Broken {
    const char* name;
    Edit edit;
    Kind kind;
    // Path of the value at fault, or of the object that lacks a key. It is empty when that object
    // is the document itself.
    const char* path;
};

// Every variant is applied to the fixture named here, without its folder, and has to fail in
// exactly the stated way. The function returns void because ASSERT_FALSE leaves it with a plain
// return; a variant that decodes after all thus ends the loop, and the remaining ones are not
// tried.
template <class T>
void expectEveryVariantFails(const char* fixture, std::initializer_list<Broken> variants)
{
    for (const Broken& variant : variants) {
        SCOPED_TRACE(variant.name);
        const Decoded<T> result = decodeJson<T>(test::editedFixture(fixture, variant.edit));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, variant.kind);
        EXPECT_EQ(result.error().codingPath, variant.path);
    }
}

TEST(JustWatchRecords, aPopularPageWithOneBadValueFailsAsAWhole)
{
    // An id must be written as an integer: 1001.0 is refused as typeMismatch even though its
    // fraction is zero. 18446744073709551615 is an integer but lies above 9223372036854775807, the
    // largest signed 64-bit value, so it counts as dataCorrupted. Braces decide the shape of the
    // edits: {{"a", 1}} is an object, while the clips value has one more pair and is an array
    // holding one object, hence the path "items[1].clips[0]".
    expectEveryVariantFails<JWItemCollection>("popular-page.json", {
        {"no page size", erase("", "page_size"), Kind::keyNotFound, ""},
        {"no items", erase("", "items"), Kind::keyNotFound, ""},
        {"items as an object", set("/items", {{"a", 1}}), Kind::typeMismatch, "items"},
        {"page as text", set("/page", "1"), Kind::typeMismatch, "page"},
        {"a null title", set("/items/1/title", nullptr), Kind::valueNotFound, "items[1].title"},
        {"no full path", erase("/items/2", "full_path"), Kind::keyNotFound, "items[2]"},
        {"id as text", set("/items/0/id", "1001"), Kind::typeMismatch, "items[0].id"},
        {"id with a fraction", set("/items/0/id", 1001.0), Kind::typeMismatch, "items[0].id"},
        {"id beyond 64 bits", set("/items/0/id", 18446744073709551615ull), Kind::dataCorrupted, "items[0].id"},
        {"release year as a Boolean", set("/items/1/original_release_year", true), Kind::typeMismatch,
         "items[1].original_release_year"},
        {"a genre as text", set("/items/0/genre_ids/1", "1"), Kind::typeMismatch, "items[0].genre_ids[1]"},
        {"an offer without urls", erase("/items/0/offers/0", "urls"), Kind::keyNotFound, "items[0].offers[0]"},
        {"urls without the page", erase("/items/0/offers/0/urls", "standard_web"), Kind::keyNotFound,
         "items[0].offers[0].urls"},
        {"a score as text", set("/items/0/scoring/0/value", "7.4"), Kind::typeMismatch, "items[0].scoring[0].value"},
        {"a clip without its id", set("/items/1/clips", {{{"type", "trailer"}, {"provider", "videos"}}}), Kind::keyNotFound,
         "items[1].clips[0]"},
        {"an item that is no object", set("/items/2", nullptr), Kind::valueNotFound, "items[2]"},
    });
}

TEST(JustWatchRecords, aNewTitlesPageWithOneBadValueFailsAsAWhole)
{
    // The paths show that the place is tracked through all three levels: a title without its type
    // is reported as "days[0].providers[1].items[1]".
    expectEveryVariantFails<JWItemSearchResult>("new-titles-page.json", {
        {"no skip count", erase("", "skip_count"), Kind::keyNotFound, ""},
        {"null page", set("/page", nullptr), Kind::valueNotFound, "page"},
        {"a day without date", erase("/days/1", "date"), Kind::keyNotFound, "days[1]"},
        {"a provider group without total", erase("/days/0/providers/1", "total"), Kind::keyNotFound,
         "days[0].providers[1]"},
        {"a title without type", erase("/days/0/providers/1/items/1", "object_type"), Kind::keyNotFound,
         "days[0].providers[1].items[1]"},
    });
}

TEST(JustWatchRecords, aTitleWithOneBadValueFailsAsAWhole)
{
    // The fixture has 16 offers, so offers[15] is the last one; an error there still fails the
    // title although the first 15 are good. The last variant wraps the whole title in an array,
    // which is a mismatch at the root and so has an empty path.
    expectEveryVariantFails<JWItem>("title-offers.json", {
        {"an offer without provider", erase("/offers/15", "provider_id"), Kind::keyNotFound, "offers[15]"},
        {"an external id as text", set("/external_ids/2", "tt0000502"), Kind::typeMismatch, "external_ids[2]"},
        {"a null clip type", set("/clips/1/type", nullptr), Kind::valueNotFound, "clips[1].type"},
        {"the title as an array", [](nlohmann::json& tree) { tree = nlohmann::json::array({tree}); },
         Kind::typeMismatch, ""},
    });
    // None of these gets as far as the record. An HTML page and an empty answer are not JSON. A
    // hundred nested arrays are well-formed, yet they give dataCorrupted and not the typeMismatch
    // an array gets above, so nesting that deep is refused before the type is looked at.
    for (const QByteArray& text : {QByteArray("<html><body>Bad gateway</body></html>"), QByteArray(),
                                   QByteArray(100, '[') + QByteArray(100, ']')}) {
        SCOPED_TRACE(text.left(20).toStdString());
        const Decoded<JWItem> result = JWItem::decode(text);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, Kind::dataCorrupted);
    }
}

} // namespace
