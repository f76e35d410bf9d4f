/*
 * Builds the JSON text of listing and search requests by joining strings. Both body methods fill a
 * Members value with fragments that are already JSON, and body() strings them together without
 * looking inside them. Caller text becomes JSON in jsonFragment(), which refuses a lone surrogate;
 * its callers turn that refusal into null or leave the string out of the list. Provider codes come
 * from matching hosts against a pattern list that is parsed once and then shared by later calls,
 * scoring members from the fixed rating-source table.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRequestBody.h"

#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace lumivast::tavrin {

namespace {

const QString kNull = QStringLiteral("null");

// A row needs either site or pattern: site wins when both are set, and a row with neither would go
// on with a null string as its pattern.
struct ProviderCodeRow {
    std::optional<SiteIdentifier::Site> site; // the site's own host pattern
    const char* pattern;                     // else this one
    const char* code;                        // null: the address is recognised and gets no code
};

// Tried in order, the first match winning. Sites the application knows take their host
// pattern from SiteIdentifier, so the two never disagree on what a site's address is.
const ProviderCodeRow kProviderCodeRows[] = {
    {SiteIdentifier::netflix, nullptr, "nfx"},
    {SiteIdentifier::disneyPlus, nullptr, "dnp"},
    {SiteIdentifier::youtube, nullptr, "yot"},
    {std::nullopt, "hbonow.*", "ahb"},
    {std::nullopt, "hbogo.*", "hbg"},
    {SiteIdentifier::hulu, nullptr, "hlu"},
    // The stand-alone service has no code of its own; it must not fall through to another row.
    {SiteIdentifier::showtimeAnytime, nullptr, nullptr},
    {SiteIdentifier::showtime, nullptr, "sho"},
    {SiteIdentifier::amazonPrime, nullptr, "amp"},
    {SiteIdentifier::hbomax, nullptr, "hbm"},
    {SiteIdentifier::starz, nullptr, "stz"},
};

struct ProviderCodePattern {
    BaseDomain domain;
    const char* code;
};

// Parses the rows on the first call and hands out the same list afterwards; C++ runs the
// initialisation of a local static once even when several threads arrive together.
const std::vector<ProviderCodePattern>& providerCodePatterns()
{
    static const std::vector<ProviderCodePattern> patterns = [] {
        std::vector<ProviderCodePattern> list;
        for (const ProviderCodeRow& row : kProviderCodeRows) {
            const std::optional<QString> pattern =
                row.site ? siteHostPattern(*row.site) : std::optional<QString>(QString::fromLatin1(row.pattern));
            // A pattern that gives no BaseDomain drops its row silently, and the addresses it was
            // meant for go on to the later rows. The others keep their order, which the
            // first-match rule in providerCodes() relies on.
            if (std::optional<BaseDomain> domain = BaseDomain::fromHost(pattern))
                list.push_back({std::move(*domain), row.code});
        }
        return list;
    }();
    return patterns;
}

// ["a", "b"]; strings that cannot be written are left out.
QString stringList(const QStringList& strings)
{
    QStringList written;
    for (const QString& string : strings) {
        if (std::optional<QString> fragment = JustWatchRequestBody::jsonFragment(string))
            written << *fragment;
    }
    // Joined after the filtering, so a string left out leaves no stray comma behind.
    return u'[' + written.join(QStringLiteral(", ")) + u']';
}

// 7.0 gives "7", 7.5 gives "7.5" and -0.0 gives "0". Infinity and NaN give none, because JSON has
// no number for them.
std::optional<QString> decimalNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // Whole numbers as integers ("0", not "0.0"), as far as a double counts every unit.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // with a point in every locale. The longest such text has 24 characters, so 32 suffice. No
    // terminating null is written, hence the explicit length below.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return std::nullopt;
    return QString::fromLatin1(buffer, end - buffer);
}

// Each string here holds finished JSON, not raw text: a plain word stored in one would reach the
// request without quotes. The defaults are what searchBody() sends for whatever it does not set,
// so changing one changes that body too.
struct Members {
    QString contentTypes = QStringLiteral("[]");
    QString genres = QStringLiteral("[]");
    QString releaseYearFrom = kNull;
    QString releaseYearUntil = kNull;
    QString scoringFilterTypes = kNull;
    QString providers = kNull;
    QString query = kNull;
    qint64 page = 1;
    qint64 pageSize = 0;
};

// Writes all twenty members whatever their values; absence is shown by null or [], not by leaving
// a key out. Keys are not escaped, so they must stay plain literals. The caller's search text goes
// under "query", while "q" is always null.
QString body(const Members& members)
{
    const std::pair<const char*, QString> entries[] = {
        {"age_certifications", QStringLiteral("[]")},
        {"content_types", members.contentTypes},
        {"genres", members.genres},
        {"languages", kNull},
        {"min_price", kNull},
        {"max_price", kNull},
        {"presentation_types", QStringLiteral("[]")},
        {"release_year_from", members.releaseYearFrom},
        {"release_year_until", members.releaseYearUntil},
        {"scoring_filter_types", members.scoringFilterTypes},
        {"timeline_type", kNull},
        {"q", kNull},
        {"person_id", kNull},
        {"sort_by", kNull},
        {"sort_asc", kNull},
        {"providers", members.providers},
        {"query", members.query},
        {"monetization_types", QStringLiteral("[\"flatrate\"]")},
        {"page", QString::number(members.page)},
        {"page_size", QString::number(members.pageSize)},
    };
    QStringList written;
    for (const auto& [key, value] : entries)
        written << u'"' + QLatin1String(key) + QStringLiteral("\":") + value;
    return u'{' + written.join(u',') + u'}';
}

// An absent query and one that cannot be written both end as null, but a present, empty query is
// written as "".
QString queryMember(const std::optional<QString>& query)
{
    if (!query)
        return kNull;
    return JustWatchRequestBody::jsonFragment(*query).value_or(kNull);
}

QStringList contentTypes(MediaType type)
{
    switch (type) {
    case MediaType::movie: return {QStringLiteral("movie")};
    case MediaType::tvshows: return {QStringLiteral("show")};
    case MediaType::all: return {QStringLiteral("movie"), QStringLiteral("show")};
    }
    // Reached only by a value outside the three enumerators; the content types then come out as
    // [].
    return {};
}

} // namespace

QString JustWatchRequestBody::filterBody(const TavrinFilter& filter, qint64 pageSize, const std::optional<QString>& query)
{
    Members members;
    members.providers = stringList(providerCodes(filter.preferedDomains()));
    members.query = queryMember(query);
    QStringList genres;
    for (const MediaGenre& genre : filter.preferedGenres())
        genres << genre.shortName;
    members.genres = stringList(genres);
    // Two outcomes without any rating limit differ here: no filter of a known source gives {},
    // while a minimum that is no finite number gives null for the whole member.
    members.scoringFilterTypes = scoringFilterTypes(filter.scoringFilters()).value_or(kNull);
    members.contentTypes = stringList(contentTypes(filter.preferedType()));
    members.releaseYearFrom = QString::number(filter.releaseYearFrom());
    members.releaseYearUntil = QString::number(filter.releaseYearUntil());
    members.page = filter.page();
    members.pageSize = pageSize;
    return body(members);
}

QString JustWatchRequestBody::searchBody(const std::optional<QString>& query, qint64 pageSize)
{
    Members members;
    members.query = queryMember(query);
    members.page = 1;
    members.pageSize = pageSize;
    return body(members);
}

QStringList JustWatchRequestBody::providerCodes(const QList<platform::Url>& domains)
{
    QStringList codes;
    for (const platform::Url& url : domains) {
        // Addresses without a usable host are skipped, so the codes can be fewer than the
        // addresses and their positions need not correspond.
        const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
        if (!domain)
            continue;
        for (const ProviderCodePattern& pattern : providerCodePatterns()) {
            if (!domain->matches(pattern.domain, BaseDomainLabels::lastTwo))
                continue;
            if (pattern.code)
                codes << QString::fromLatin1(pattern.code);
            // Ends the search at the first match even when that row has no code: a showtimeAnytime
            // address must stop here with nothing instead of being tried against the showtime row
            // after it.
            break;
        }
    }
    // The JSON form is only for the printed line; the codes are returned raw, and filterBody()
    // writes them as a list itself.
    platform::standardOutput(QStringLiteral("*** provider: ") + stringList(codes));
    return codes;
}

// IMDB 7.5, Rotten Tomatoes 60, IMDB 8 give
// {"imdb:score":{"min_scoring_value":8},"tomato:meter":{"min_scoring_value":60}}: the second IMDB
// filter replaces the value but keeps the first one's place.
std::optional<QString> JustWatchRequestBody::scoringFilterTypes(const QList<MediaScoringFilter>& scoringFilters)
{
    QList<std::pair<QString, QString>> members; // first-seen order
    for (const MediaScoringFilter& filter : scoringFilters) {
        const std::optional<QString> key = scoringProviderType(filter.name);
        if (!key)
            continue;
        const std::optional<QString> minimum = decimalNumber(filter.minimumScoringValue);
        // One such minimum gives up the whole object, even if a later filter of the same source
        // would have replaced it. Filters of unknown sources were skipped above, so their minimums
        // do not matter.
        if (!minimum)
            return std::nullopt;
        const QString value = QStringLiteral("{\"min_scoring_value\":") + *minimum + u'}';
        const auto existing = std::find_if(members.begin(), members.end(), [&](const auto& member) { return member.first == *key; });
        if (existing != members.end())
            existing->second = value;
        else
            members.append({*key, value});
    }
    QStringList written;
    // The keys come from the rating-source table and are plain ASCII, so jsonFragment() always has
    // a result to dereference.
    for (const auto& [key, value] : members)
        written << *jsonFragment(key) + u':' + value;
    return u'{' + written.join(u',') + u'}';
}

std::optional<QString> JustWatchRequestBody::jsonFragment(const QString& text)
{
    QString fragment;
    fragment.reserve(text.size() + 2);
    fragment += u'"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A pair is copied whole and the index moved past its second half; otherwise the next
        // round would meet that half as a lone low surrogate and refuse valid text.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return std::nullopt;
            fragment += c;
            fragment += text.at(++i);
            continue;
        }
        if (c.isLowSurrogate())
            return std::nullopt;
        switch (c.unicode()) {
        case u'"': fragment += QStringLiteral("\\\""); break;
        case u'\\': fragment += QStringLiteral("\\\\"); break;
        case u'/': fragment += QStringLiteral("\\/"); break;
        case u'\n': fragment += QStringLiteral("\\n"); break;
        case u'\r': fragment += QStringLiteral("\\r"); break;
        case u'\t': fragment += QStringLiteral("\\t"); break;
        case u'\b': fragment += QStringLiteral("\\b"); break;
        case u'\f': fragment += QStringLiteral("\\f"); break;
        default:
            if (c.unicode() < 0x20)
                fragment += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                fragment += c;
        }
    }
    fragment += u'"';
    return fragment;
}

} // namespace lumivast::tavrin
