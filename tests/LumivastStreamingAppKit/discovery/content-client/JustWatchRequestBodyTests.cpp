/*
 * Checks the JSON bodies sent for filtered listings and text searches, character by character,
 * because they are assembled in a fixed layout and order. The full bodies are tested first, then
 * the pieces they contain: escaped strings, provider codes derived from site addresses, and the
 * limits on scores. Working out the provider codes also prints a line to standard output, which
 * the tests catch with a sink that lives as long as a local object.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRequestBody.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lumivast;
using namespace lumivast::tavrin;
using platform::Url;

namespace {

// value() needs each text to parse as a Url, so even the addresses that are meant to give no
// provider code have to be accepted by Url::fromString.
QList<Url> urls(const QStringList& texts)
{
    QList<Url> list;
    for (const QString& text : texts)
        list << Url::fromString(text).value();
    return list;
}

// Fixes the locale and two genres so that each test varies only the rest. The genres reach the
// body by their last field, "act" and "ani", not by their names, and the default page 2 sets a
// filter body apart from a search, which asks for page 1.
TavrinFilter filter(QList<Url> domains, MediaType type, QList<MediaScoringFilter> scoring, qint64 from = 1900,
                    qint64 until = 2020, qint64 page = 2)
{
    return TavrinFilter("en_US", "US", std::move(domains), type, {{1, "Action & Adventure", "act"}, {2, "Animation", "ani"}},
                        from, until, page, std::move(scoring));
}

// The lines printed while it lives.
struct PrintedLines {
    // Declared before the sink on purpose: members are built in order and destroyed in reverse, so
    // the list exists whenever the sink's callback may run. The callback holds this, so the object
    // must stay where it was created.
    QStringList lines;
    platform::ScopedLogSink sink{platform::ScopedLogSink::Channel::standardOutput,
                                 [this](const QString& line) { lines << line; }};
};

TEST(JustWatchRequestBody, writesTheFilterBodyMemberByMember)
{
    PrintedLines printed;
    // Members without a value are written as null or as an empty list, never left out.
    // MediaType::all becomes both "movie" and "show", and a minimum of 0.0 is written as 0. The
    // spaces after the commas in the text lists are part of the expected text.
    const QString body = JustWatchRequestBody::filterBody(
        filter(urls({"https://www.netflix.com/browse"}), MediaType::all, {{"Rotten Tomatoes", 0.0}, {"IMDB", 0.0}}), 20,
        std::nullopt);
    EXPECT_EQ(body,
              R"({"age_certifications":[],"content_types":["movie", "show"],"genres":["act", "ani"],"languages":null,)"
              R"("min_price":null,"max_price":null,"presentation_types":[],"release_year_from":1900,"release_year_until":2020,)"
              R"("scoring_filter_types":{"tomato:meter":{"min_scoring_value":0},"imdb:score":{"min_scoring_value":0}},)"
              R"("timeline_type":null,"q":null,"person_id":null,"sort_by":null,"sort_asc":null,"providers":["nfx"],)"
              R"("query":null,"monetization_types":["flatrate"],"page":2,"page_size":20})");
    EXPECT_EQ(printed.lines, QStringList{R"(*** provider: ["nfx"])"});
}

TEST(JustWatchRequestBody, writesEmptyAndUnusualFilterValuesAsTheyAre)
{
    struct Case {
        const char* name;
        TavrinFilter filter;
        qint64 pageSize;
        std::optional<QString> query;
        QStringList contains;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values are passed on without correction: years 2020 to -1 are not swapped, and a page size
    // of -5 stays. Rating sources that aren't known are dropped and leave {}, but a minimum that
    // is not a number turns the whole scoring member into null.
    const Case cases[] = {
        {"no domains, no scoring filters", filter({}, MediaType::movie, {}), 20, std::nullopt,
         {R"("providers":[],)", R"("scoring_filter_types":{},)", R"("content_types":["movie"],)"}},
        {"only unknown rating sources", filter({}, MediaType::tvshows, {{"Metascore", 50}}), 20, std::nullopt,
         {R"("scoring_filter_types":{},)", R"("content_types":["show"],)"}},
        {"a minimum that is no number", filter({}, MediaType::all, {{"IMDB", nan}}), 20, std::nullopt,
         {R"("scoring_filter_types":null,)"}},
        {"reversed and negative values", filter({}, MediaType::all, {}, 2020, -1, 0), -5, std::nullopt,
         {R"("release_year_from":2020,"release_year_until":-1,)", R"("page":0,"page_size":-5})"}},
        {"a query", filter({}, MediaType::all, {}), 10, QString("a/b"), {R"("query":"a\/b",)"}},
    };
    PrintedLines printed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString body = JustWatchRequestBody::filterBody(c.filter, c.pageSize, c.query);
        for (const QString& part : c.contains)
            EXPECT_TRUE(body.contains(part)) << body.toStdString();
    }
    // filterBody prints one line per call, so this number has to match the count of cases above,
    // and the first line belongs to the case without domains.
    EXPECT_EQ(printed.lines.size(), 5);
    EXPECT_EQ(printed.lines.front(), "*** provider: []");
}

TEST(JustWatchRequestBody, searchesWithTheTextAloneOnThePageOne)
{
    // The text is a template for QString::arg, which replaces the lowest numbered marker still
    // present: the first call fills %1 with the query, the second %2 with the page size. The query
    // must be given as a finished JSON fragment, quotes included.
    const QString expected = R"({"age_certifications":[],"content_types":[],"genres":[],"languages":null,"min_price":null,)"
                             R"("max_price":null,"presentation_types":[],"release_year_from":null,"release_year_until":null,)"
                             R"("scoring_filter_types":null,"timeline_type":null,"q":null,"person_id":null,"sort_by":null,)"
                             R"("sort_asc":null,"providers":null,"query":%1,"monetization_types":["flatrate"],"page":1,)"
                             R"("page_size":%2})";
    EXPECT_EQ(JustWatchRequestBody::searchBody(QString("AC/DC"), 9), expected.arg(R"("AC\/DC")").arg(9));
    EXPECT_EQ(JustWatchRequestBody::searchBody(std::nullopt, 20), expected.arg("null").arg(20));
    // A text that is no valid Unicode cannot be written: the search goes out without it.
    EXPECT_EQ(JustWatchRequestBody::searchBody(QString(QChar(0xD800)), 20), expected.arg("null").arg(20));
}

TEST(JustWatchRequestBody, writesTextAsAJsonStringWithItsEscapes)
{
    struct Case {
        QString text;
        std::optional<QString> fragment;
    };
    const Case cases[] = {
        {"AC/DC", R"("AC\/DC")"},
        {R"(say "hi")", R"("say \"hi\"")"},
        {R"(back\slash)", R"("back\\slash")"},
        {"a&b=c+d #e", R"("a&b=c+d #e")"},
        {QString::fromUtf8("Am\xC3\xA9lie \xE2\x80\x94 \xF0\x9F\x8E\xAC"), QString::fromUtf8("\"Am\xC3\xA9lie \xE2\x80\x94 \xF0\x9F\x8E\xAC\"")},
        {"line\nfeed\r\ttab\b\f", R"("line\nfeed\r\ttab\b\f")"},
        {QString("bell") + QChar(7) + QChar(0x1f), R"("bell\u0007\u001f")"},
        {"", R"("")"},
        {QString("lone") + QChar(0xDC00), std::nullopt},
        {QString("cut") + QChar(0xD83C), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(JustWatchRequestBody::jsonFragment(c.text), c.fragment);
    }
}

TEST(JustWatchRequestBody, mapsStreamingSitesToProviderCodesInTableOrder)
{
    struct Case {
        QStringList addresses;
        QStringList codes;
    };
    // Subdomains such as "www", "m" or "play" make no difference. Some services match under
    // several top-level labels, as with youtube.de and hulu.jp, others only under one. An address
    // without a scheme, like "netflix.com", gives no code, and one that matches gives its code
    // again for each repeat, hence "nfx" twice in the last case.
    const Case cases[] = {
        {{"https://www.netflix.com/title/1"}, {"nfx"}},
        {{"https://netflix.de"}, {}}, // the top-level label is fixed for this one
        {{"https://www.disneyplus.com"}, {"dnp"}},
        {{"https://m.youtube.de/watch"}, {"yot"}},
        {{"https://play.hbonow.com"}, {"ahb"}},
        {{"https://hbogo.eu"}, {"hbg"}},
        {{"https://www.hulu.jp"}, {"hlu"}},
        // The stand-alone service is recognised and given no code.
        {{"https://www.showtimeanytime.com"}, {}},
        {{"https://www.showtime.com"}, {"sho"}},
        {{"https://www.amazon.co.jp"}, {}}, // its last two labels are "co" and "jp"
        {{"https://www.amazon.de"}, {"amp"}},
        {{"https://play.hbomax.com"}, {"hbm"}},
        {{"https://starz.com"}, {"stz"}},
        // Hosts are matched whatever their case.
        {{"https://www.Netflix.com"}, {"nfx"}},
        {{"https://WWW.STARZ.COM"}, {"stz"}},
        {{"https://Play.HBOMax.com/page"}, {"hbm"}},
        {{"https://WWW.AMAZON.DE"}, {"amp"}},
        {{"https://example.com", "file:///tmp/a.mp4", "netflix.com"}, {}},
        {{"https://netflix.com", "https://www.netflix.com", "https://hulu.com"}, {"nfx", "nfx", "hlu"}},
    };
    PrintedLines printed;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addresses.join(' ').toStdString());
        EXPECT_EQ(JustWatchRequestBody::providerCodes(urls(c.addresses)), c.codes);
    }
    // Every call prints its result, so the last line belongs to the last case; a case added after
    // it changes what is expected here.
    EXPECT_EQ(printed.lines.back(), R"(*** provider: ["nfx", "nfx", "hlu"])");
}

TEST(JustWatchRequestBody, writesScoringFiltersOfKnownSourcesInFirstSeenOrder)
{
    struct Case {
        const char* name;
        QList<MediaScoringFilter> filters;
        std::optional<QString> text;
    };
    // Sources are matched by exact name, so "imdb" is dropped while "IMDB" counts. With IMDB 7,
    // Rotten Tomatoes 60 and IMDB 8, the first entry keeps its place and takes the value 8.
    // Negative zero is written as 0 and 1e20 in exponent form. Infinity has no JSON form, so it
    // leaves no text at all, not even for other sources.
    const Case cases[] = {
        {"none", {}, "{}"},
        {"unknown and differently cased", {{"Metascore", 1}, {"imdb", 2}}, "{}"},
        {"a fraction", {{"IMDB", 7.5}}, R"({"imdb:score":{"min_scoring_value":7.5}})"},
        {"the shortest text that reads back", {{"IMDB", 0.1}}, R"({"imdb:score":{"min_scoring_value":0.1}})"},
        {"whole numbers without a fraction", {{"Rotten Tomatoes", 60.0}, {"IMDB", -0.0}},
         R"({"tomato:meter":{"min_scoring_value":60},"imdb:score":{"min_scoring_value":0}})"},
        {"a later filter of a source replaces its value in place", {{"IMDB", 7}, {"Rotten Tomatoes", 60}, {"IMDB", 8}},
         R"({"imdb:score":{"min_scoring_value":8},"tomato:meter":{"min_scoring_value":60}})"},
        {"a huge whole number", {{"IMDB", 1e20}}, R"({"imdb:score":{"min_scoring_value":1e+20}})"},
        {"infinity", {{"IMDB", std::numeric_limits<double>::infinity()}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JustWatchRequestBody::scoringFilterTypes(c.filters), c.text);
    }
}

} // namespace
