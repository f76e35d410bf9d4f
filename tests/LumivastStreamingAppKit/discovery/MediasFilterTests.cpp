/*
 * Checks the filter of the media lists: its defaults, equality, JSON form and the fitting of a
 * stored filter to the current catalogue. Defaults come from a client's genre and score tables
 * plus a year, and the filter travels through toJson() and decodeJson(), which gives either the
 * whole filter or one error naming the place. fittedTo() then takes a decoded filter, whose values
 * may be anything, and brings it within the limits of a catalogue's default filter or gives
 * nothing. The table-driven tests start each row from a fresh copy and change one thing, so a
 * failing row points at one rule. A smaller test covers how score numbers are written as text.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include "support/Fixtures.h"
#include "support/StubTavrinClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace lumivast;
using namespace lumivast::tavrin;
using lumivast::test::StubTavrinClient;

namespace {

// Parsed again on each call, so a test may edit its tree without touching another's. An empty file
// is reported by name of the check first, since parse() would then throw with a less telling
// message.
nlohmann::json fixture()
{
    const QByteArray bytes = test::fixtureData(QStringLiteral("discovery/mediasFilter.json"));
    EXPECT_FALSE(bytes.isEmpty());
    return nlohmann::json::parse(bytes.cbegin(), bytes.cend());
}

// Goes through text so that the real decoder sees bytes, as it would from storage. The QByteArray
// copies them, so it does not depend on the local string.
Decoded<MediasFilter> decode(const nlohmann::json& tree)
{
    const std::string text = tree.dump();
    return decodeJson<MediasFilter>(QByteArray(text.data(), qsizetype(text.size())));
}

// What the fixture holds, as a value.
MediasFilter fixtureFilter()
{
    // These values repeat the JSON fixture field by field, including its order of genres and
    // scores, because equality counts order. A change to the fixture file has to be made here as
    // well.
    MediasFilter filter;
    filter.filterName = "defaultFilter";
    filter.filterFetchType = DiscoverableMediaFetchType::newMedias;
    filter.releaseYearFrom = 1985;
    filter.releaseYearUntil = 2019;
    filter.minimumReleaseYear = 1900;
    filter.maximumReleaseYear = 2021;
    filter.mediaGenres = {{{1, "Action & Adventure", "act"}, true}, {{3, "Comedy", "cmy"}, false}};
    filter.scoringFilter = {{"Rotten Tomatoes", 0.0}, {"IMDB", 6.5}};
    filter.mediaType = MediaType::movie;
    return filter;
}

// The chosen years start out equal to the bounds, 1900 to 2031, and each genre starts selected, so
// a default filter leaves nothing out.
TEST(MediasFilter, theDefaultFilterTakesTheClientsTablesAndTheGivenYear)
{
    StubTavrinClient client;
    client.genres = {{1, "Action & Adventure", "act"}, {2, "Animation", "ani"}};
    client.scoringFilters = {{"Rotten Tomatoes", 0.0}, {"IMDB", 0.0}};
    const MediasFilter filter = MediasFilter::defaultFilter(client, 2031);

    EXPECT_EQ(filter.filterName, "defaultFilter");
    EXPECT_EQ(filter.filterFetchType, DiscoverableMediaFetchType::popular);
    EXPECT_EQ(filter.releaseYearFrom, 1900);
    EXPECT_EQ(filter.minimumReleaseYear, 1900);
    EXPECT_EQ(filter.releaseYearUntil, 2031);
    EXPECT_EQ(filter.maximumReleaseYear, 2031);
    // The extra parentheses keep the macro from splitting the list at its commas; braces alone do
    // not protect them. The genres must appear in the client's order, each selected.
    EXPECT_EQ(filter.mediaGenres, (QList<MediaFilterGenre>{{client.genres[0], true}, {client.genres[1], true}}));
    EXPECT_EQ(filter.scoringFilter, client.scoringFilters);
    EXPECT_EQ(filter.mediaType, MediaType::all);

    // Without a second argument the year is the current one, so the upper limit moves with the
    // calendar.
    EXPECT_EQ(MediasFilter::defaultFilter(client).releaseYearUntil, currentCalendarYear());
}

// Being the default is decided by comparing with a newly made default filter, so two filters made
// from an empty genre table have to be equal as well.
TEST(MediasFilter, aClientWithoutGenresGivesDefaultsThatStillCompareEqual)
{
    StubTavrinClient client;
    client.genres.clear();
    const MediasFilter first = MediasFilter::defaultFilter(client, 2024);
    EXPECT_TRUE(first.mediaGenres.isEmpty());
    EXPECT_EQ(first, MediasFilter::defaultFilter(client, 2024));
    // A filter kept from one year is no longer the default of a later one.
    EXPECT_NE(first, MediasFilter::defaultFilter(client, 2025));
}

// Equality has to notice each single edit, down to the spelling of a short name and the order of a
// list. A field left out of the comparison would make an edited filter pass for an unchanged one.
TEST(MediasFilter, comparesEveryFieldAndListOrder)
{
    const MediasFilter base = fixtureFilter();
    EXPECT_EQ(base, fixtureFilter());

    struct Case {
        const char* name;
        std::function<void(MediasFilter&)> edit;
    };
    const Case cases[] = {
        {"name", [](MediasFilter& f) { f.filterName = "other"; }},
        {"fetch type", [](MediasFilter& f) { f.filterFetchType = DiscoverableMediaFetchType::popular; }},
        {"from", [](MediasFilter& f) { f.releaseYearFrom = 1986; }},
        {"until", [](MediasFilter& f) { f.releaseYearUntil = 2018; }},
        {"minimum year", [](MediasFilter& f) { f.minimumReleaseYear = 1901; }},
        {"maximum year", [](MediasFilter& f) { f.maximumReleaseYear = 2022; }},
        {"one genre's selection", [](MediasFilter& f) { f.mediaGenres[1].isSelected = true; }},
        {"genres in another order", [](MediasFilter& f) { f.mediaGenres.swapItemsAt(0, 1); }},
        {"a genre's short name", [](MediasFilter& f) { f.mediaGenres[0].genre.shortName = "ACT"; }},
        {"one genre fewer", [](MediasFilter& f) { f.mediaGenres.removeLast(); }},
        {"a score", [](MediasFilter& f) { f.scoringFilter[1].minimumScoringValue = 6.6; }},
        {"scores in another order", [](MediasFilter& f) { f.scoringFilter.swapItemsAt(0, 1); }},
        {"a score's name", [](MediasFilter& f) { f.scoringFilter[1].name = "imdb"; }},
        {"media type", [](MediasFilter& f) { f.mediaType = MediaType::all; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediasFilter edited = base;
        c.edit(edited);
        EXPECT_NE(edited, base);
        // Copying a QList shares its storage until one side writes. The edit must detach the copy;
        // otherwise the base would change with it and the later rows would start from a wrong
        // filter.
        EXPECT_EQ(base, fixtureFilter()) << "the copy shares nothing";
    }
}

// Four filters make the round trip: the default, one edited in several fields, the fixture's, and
// an empty one with no genres or scores. Reading back an equal value shows that no field is lost
// on the way.
TEST(MediasFilter, writesItsNineMembersAndReadsThemBack)
{
    StubTavrinClient client;
    MediasFilter edited = MediasFilter::defaultFilter(client, 2024);
    edited.filterFetchType = DiscoverableMediaFetchType::newMedias;
    edited.mediaType = MediaType::tvshows;
    edited.releaseYearFrom = 1999;
    edited.mediaGenres[4].isSelected = false;
    edited.scoringFilter[1].minimumScoringValue = 7.3;

    const MediasFilter filters[] = {MediasFilter::defaultFilter(client, 2024), edited, fixtureFilter(), MediasFilter{}};
    for (const MediasFilter& filter : filters) {
        // The year is part of the trace because the first three filters share the name
        // "defaultFilter" and differ here as 1900, 1999 and 1985.
        SCOPED_TRACE(filter.filterName.toStdString() + " " + std::to_string(filter.releaseYearFrom));
        const Decoded<MediasFilter> read = decodeJson<MediasFilter>(jsonText(filter.toJson()));
        ASSERT_TRUE(read) << read.error().description().toStdString();
        EXPECT_EQ(read.value(), filter);
    }

    // Cut down to one genre and one score to keep the text short. The whole text is compared, so
    // the order of members is fixed along with their names, and a stored enum value is its string,
    // such as "newMedias".
    MediasFilter small = fixtureFilter();
    small.mediaGenres.removeLast();
    small.scoringFilter.removeFirst();
    EXPECT_EQ(jsonText(small.toJson()),
              R"({"filterName":"defaultFilter","filterFetchType":"newMedias","releaseYearFrom":1985,"releaseYearUntil":2019,)"
              R"("minimumReleaseYear":1900,"maximumReleaseYear":2021,)"
              R"("mediaGenres":[{"genre":{"id":1,"name":"Action & Adventure","shortName":"act"},"isSelected":true}],)"
              R"("scoringFilter":[{"name":"IMDB","minimumScoringValue":6.5}],"mediaType":"movie"})");
}

// One bad or missing member rejects the whole filter, so a caller never gets one that is partly
// read. Unknown members are the exception and are ignored.
TEST(MediasFilter, readsAllOrNothing)
{
    {
        const Decoded<MediasFilter> read = decode(fixture());
        ASSERT_TRUE(read) << read.error().description().toStdString();
        EXPECT_EQ(read.value(), fixtureFilter());
    }

    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> edit;
        const char* error; // "" when the filter still reads as the fixture (with `expected` applied)
        // Does nothing by default, so a row has to give this only when the decoded filter should
        // differ from the fixture.
        std::function<void(MediasFilter&)> expected = [](MediasFilter&) {};
    };
    // A missing member is reported at the object that lacks it, as in mediaGenres[1], and a value
    // of the wrong type at the member itself, as in mediaGenres[0].isSelected. At the top level
    // there is no path to put in front. Kinds are not converted, so 1 is no Boolean and "1985" no
    // year, but a whole 7 is accepted as a score.
    const Case cases[] = {
        {"an unknown member", [](nlohmann::json& j) { j["sortOrder"] = "asc"; }, ""},
        {"a whole score written without a fraction", [](nlohmann::json& j) { j["scoringFilter"][1]["minimumScoringValue"] = 7; },
         "", [](MediasFilter& f) { f.scoringFilter[1].minimumScoringValue = 7.0; }},
        {"no filterName", [](nlohmann::json& j) { j.erase("filterName"); }, R"(no member "filterName")"},
        {"no filterFetchType", [](nlohmann::json& j) { j.erase("filterFetchType"); }, R"(no member "filterFetchType")"},
        {"no releaseYearFrom", [](nlohmann::json& j) { j.erase("releaseYearFrom"); }, R"(no member "releaseYearFrom")"},
        {"no releaseYearUntil", [](nlohmann::json& j) { j.erase("releaseYearUntil"); }, R"(no member "releaseYearUntil")"},
        {"no minimumReleaseYear", [](nlohmann::json& j) { j.erase("minimumReleaseYear"); }, R"(no member "minimumReleaseYear")"},
        {"no maximumReleaseYear", [](nlohmann::json& j) { j.erase("maximumReleaseYear"); }, R"(no member "maximumReleaseYear")"},
        {"no mediaGenres", [](nlohmann::json& j) { j.erase("mediaGenres"); }, R"(no member "mediaGenres")"},
        {"no scoringFilter", [](nlohmann::json& j) { j.erase("scoringFilter"); }, R"(no member "scoringFilter")"},
        {"no mediaType", [](nlohmann::json& j) { j.erase("mediaType"); }, R"(no member "mediaType")"},
        {"a media type of another spelling", [](nlohmann::json& j) { j["mediaType"] = "Movie"; },
         "mediaType: not one of the MediaType strings"},
        {"a media type of another kind", [](nlohmann::json& j) { j["mediaType"] = "series"; },
         "mediaType: not one of the MediaType strings"},
        {"a fetch type of another kind", [](nlohmann::json& j) { j["filterFetchType"] = "new"; },
         "filterFetchType: not one of the DiscoverableMediaFetchType strings"},
        {"a year as text", [](nlohmann::json& j) { j["releaseYearFrom"] = "1985"; },
         "releaseYearFrom: expected an integer, found a string"},
        {"a null name", [](nlohmann::json& j) { j["filterName"] = nullptr; }, "filterName: expected a string, found null"},
        {"a genre without its selection", [](nlohmann::json& j) { j["mediaGenres"][1].erase("isSelected"); },
         R"(mediaGenres[1]: no member "isSelected")"},
        {"a selection as a number", [](nlohmann::json& j) { j["mediaGenres"][0]["isSelected"] = 1; },
         "mediaGenres[0].isSelected: expected a Boolean, found an integer"},
        {"a genre without its short name", [](nlohmann::json& j) { j["mediaGenres"][0]["genre"].erase("shortName"); },
         R"(mediaGenres[0].genre: no member "shortName")"},
        {"a score as text", [](nlohmann::json& j) { j["scoringFilter"][0]["minimumScoringValue"] = "0"; },
         "scoringFilter[0].minimumScoringValue: expected a number, found a string"},
        {"a score without a name", [](nlohmann::json& j) { j["scoringFilter"][1].erase("name"); },
         R"(scoringFilter[1]: no member "name")"},
        {"genres as an object", [](nlohmann::json& j) { j["mediaGenres"] = nlohmann::json::object(); },
         "mediaGenres: expected an array, found an object"},
        {"a list at the top", [](nlohmann::json& j) { j = nlohmann::json::array({j}); }, "expected an object, found an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlohmann::json tree = fixture();
        c.edit(tree);
        const Decoded<MediasFilter> read = decode(tree);
        // One comparison covers both outcomes: a failed read where success was expected shows its
        // error text, and an unexpected success shows as a missing error.
        EXPECT_EQ(read ? QString() : read.error().description(), QString(c.error));
        if (read) {
            MediasFilter expected = fixtureFilter();
            c.expected(expected);
            EXPECT_EQ(read.value(), expected);
        }
    }
}

// A score without a fraction is written like an integer, 7.0 as "7", and others with the fewest
// digits that read back as the same double. Negative zero loses its sign.
TEST(CompactDescription, writesWholeNumbersAsIntegersAndOthersAsShortestText)
{
    struct Case {
        double value;
        const char* text;
    };
    // One more than the largest 64-bit integer, and exactly representable as a double, which makes
    // it the first value the integer route cannot take.
    const double huge = 9223372036854775808.0; // 2^63
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the literal itself becomes ...992
    // before the function sees it, so the expected text is exact. From 2^63 on the text shows the
    // shortest digits filled up with zeros, which is why it ends in 6000 and not 5808.
    const Case cases[] = {
        {7.0, "7"},
        {7.5, "7.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {10.0, "10"},
        {0.1, "0.1"},
        {7.3, "7.3"},
        {-2.5, "-2.5"},
        {9007199254740993.0, "9007199254740992"},
        // From here on the integer conversion would be undefined: a stored score may hold anything.
        {1e300, "1e+300"},
        {huge, "9223372036854776000"},
        {-huge, "-9223372036854776000"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compactDescription(c.value), QString(c.text));
    }
}

} // namespace

// fittedTo() keeps the user's choices where the catalogue allows them and falls back to the
// catalogue's values elsewhere. It returns nothing only for a filter whose genres are all unknown.
TEST(MediasFilter, aStoredFilterIsHeldToWhatTheSheetOffers)
{
    const MediasFilter catalogue = MediasFilter::defaultFilter(StubTavrinClient(), 2026);
    // The outermost 64-bit values are used as years because any arithmetic on them could overflow;
    // comparing and limiting them does not.
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 smallest = std::numeric_limits<qint64>::min();
    // Serves the failure message only. NaN stands for a source that is absent, which no stored
    // minimum of 0 could be mistaken for.
    const auto score = [](const MediasFilter& filter, const char* name) {
        for (const MediaScoringFilter& entry : filter.scoringFilter) {
            if (entry.name == QLatin1String(name))
                return entry.minimumScoringValue;
        }
        return std::nan("");
    };
    struct Row {
        const char* name;
        std::function<void(MediasFilter&)> stored;
        // Left empty when the result should be the catalogue's default apart from the fetch and
        // media type set in the loop.
        std::function<void(MediasFilter&)> expected; // applied to the catalogue's default filter
        bool makesNoSense = false;
    };
    // The parameters are captured by value, as the returned function is called long after this one
    // has ended.
    const auto years = [](qint64 from, qint64 until) {
        return [=](MediasFilter& filter) {
            filter.releaseYearFrom = from;
            filter.releaseYearUntil = until;
        };
    };
    const auto scores = [](double rottenTomatoes, double imdb) {
        return [=](MediasFilter& filter) { filter.scoringFilter = {{"Rotten Tomatoes", rottenTomatoes}, {"IMDB", imdb}}; };
    };
    // Years are limited to the bounds and put in order: 2010 to 1990 becomes 1990 to 2010, and
    // 3000 to 99999 becomes 2026 to 2026. Ratings are limited per source, 1e308 to 100 for Rotten
    // Tomatoes and to 10 for IMDB. Of two IMDB entries, 7.5 and 2, the first counts, the unknown
    // source goes, and the absent Rotten Tomatoes gets the catalogue's 0.
    const QList<Row> rows = {
        {"a sensible filter is kept as it is", years(1990, 2010), years(1990, 2010)},
        {"a reversed range is turned round", years(2010, 1990), years(1990, 2010)},
        {"year zero", years(0, 0), years(1900, 1900)},
        {"negative years", years(-5000, -1), years(1900, 1900)},
        {"years 3000 to 99999", years(3000, 99999), years(2026, 2026)},
        {"the outermost 64-bit years", years(smallest, largest), years(1900, 2026)},
        {"the outermost 64-bit years reversed", years(largest, smallest), years(1900, 2026)},
        {"bounds beyond the catalogue's give way to its own",
         [](MediasFilter& filter) {
             // Stored bounds may not widen the catalogue's, so they return to 1900 and 2026, and
             // the year 1000 is then raised to 1900.
             filter.minimumReleaseYear = smallest;
             filter.maximumReleaseYear = largest;
             filter.releaseYearFrom = 1000;
         },
         {}},
        {"reversed bounds give way to the catalogue's",
         [](MediasFilter& filter) {
             filter.minimumReleaseYear = 2020;
             filter.maximumReleaseYear = 1950;
         },
         {}},
        {"bounds of an earlier year are kept",
         [](MediasFilter& filter) {
             // Narrower bounds are valid and stay, and the chosen years are held to them and not
             // to the catalogue's: 2026 comes down to 2024.
             filter.maximumReleaseYear = 2024;
             filter.releaseYearUntil = 2026;
         },
         [](MediasFilter& filter) {
             filter.maximumReleaseYear = 2024;
             filter.releaseYearUntil = 2024;
         }},
        {"a rating of 11", scores(0, 11), scores(0, 10)},
        {"a rating of -5", scores(-5, -5), scores(0, 0)},
        {"ratings of 1e308", scores(1e308, 1e308), scores(100, 10)},
        {"ratings of -1e308", scores(-1e308, -1e308), scores(0, 0)},
        {"a score of a source the catalogue does not have is dropped",
         [](MediasFilter& filter) { filter.scoringFilter = {{"IMDB", 7.5}, {"Elsewhere", 3}, {"IMDB", 2}}; },
         scores(0, 7.5)},
        {"unknown genres are dropped, known ones keep their selection",
         [](MediasFilter& filter) {
             // Genres are matched by id alone. Id 7 keeps its unselected state but takes the
             // catalogue's name again, the ids 999 and -1 go, and the genres the stored list does
             // not mention come back selected.
             filter.mediaGenres = {MediaFilterGenre{{999, "Unknown", "unk"}, true}, MediaFilterGenre{{7, "Renamed", "x"}, false},
                                   MediaFilterGenre{{-1, "Negative", "neg"}, false}};
         },
         [](MediasFilter& filter) { filter.mediaGenres[6].isSelected = false; }},
        {"known genres come in the catalogue's order",
         [](MediasFilter& filter) {
             // After reversing, the first entry is the catalogue's last genre, so the unselected
             // state has to travel with the genre and not stay at its position.
             std::reverse(filter.mediaGenres.begin(), filter.mediaGenres.end());
             filter.mediaGenres.first().isSelected = false;
         },
         [](MediasFilter& filter) { filter.mediaGenres.last().isSelected = false; }},
        {"no genres at all: every genre", [](MediasFilter& filter) { filter.mediaGenres.clear(); }, {}},
        {"only unknown genres: a filter of another catalogue",
         [](MediasFilter& filter) {
             // Five thousand genres, none of them known. An empty list is read as every genre, but
             // a list that names only strangers gives no usable choice, so the result is nothing
             // at all.
             filter.mediaGenres.clear();
             for (qint64 id = 1000; id < 6000; ++id)
                 filter.mediaGenres.append(MediaFilterGenre{{id, "Unknown", "unk"}, false});
         },
         {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MediasFilter stored = catalogue;
        // Both are set away from their defaults, here and in the expected filter, so a fitting
        // that copied the catalogue's values would fail in each row that gives a filter.
        stored.filterFetchType = DiscoverableMediaFetchType::newMedias;
        stored.mediaType = MediaType::movie;
        row.stored(stored);
        const std::optional<MediasFilter> fitted = stored.fittedTo(catalogue);
        if (row.makesNoSense) {
            EXPECT_FALSE(fitted);
            // There is no filter to look at in this case, and the checks below dereference it.
            continue;
        }
        ASSERT_TRUE(fitted);
        MediasFilter expected = catalogue;
        expected.filterFetchType = DiscoverableMediaFetchType::newMedias;
        expected.mediaType = MediaType::movie;
        // Calling an empty std::function throws, so rows without an expected edit have to be
        // skipped here.
        if (row.expected)
            row.expected(expected);
        EXPECT_EQ(*fitted, expected) << "from " << fitted->releaseYearFrom << " until " << fitted->releaseYearUntil << " IMDB "
                                     << score(*fitted, "IMDB");
        // What the sheet applies is what is stored: it must read back.
        const std::string text = fitted->toJson().dump();
        EXPECT_TRUE(decodeJson<MediasFilter>(QByteArray(text.data(), qsizetype(text.size()))));
    }
}
