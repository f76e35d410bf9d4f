/*
 * Holds the genre list and the rating sources that requests and titles are named from. The lists
 * are built on the first call and returned by reference to the same constant object. One array of
 * type and name pairs feeds the default scoring filters and the look-ups in both directions, so a
 * name from the default list always finds its provider type.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchTables.h"

#include <array>
#include <utility>

namespace lumivast::tavrin {

namespace {

struct ScoringProvider {
    const char* providerType;
    const char* name;
};

// The count is written by hand: a third row without raising it does not compile, and a count above
// the number of rows leaves entries with null pointers at the end.
constexpr std::array<ScoringProvider, 2> kScoringProviders{{
    {"tomato:meter", "Rotten Tomatoes"},
    {"imdb:score", "IMDB"},
}};

} // namespace

const QList<MediaGenre>& justWatchGenres()
{
    static const QList<MediaGenre> genres{
        {1, "Action & Adventure", "act"}, {2, "Animation", "ani"},        {3, "Comedy", "cmy"},
        {4, "Crime", "crm"},              {5, "Documentary", "doc"},      {6, "Drama", "drm"},
        {7, "Fantasy", "fnt"},            {8, "History", "hst"},          {9, "Horror", "hrr"},
        {10, "Kids & Family", "fml"},     {11, "Music & Musical", "msc"}, {12, "Mystery & Thriller", "trl"},
        {13, "Romance", "rma"},           {14, "Science-Fiction", "scf"}, {15, "Sport", "spt"},
        {16, "War & Military", "war"},    {17, "Western", "wsn"},         {18, "Made in Europe", "eur"},
    };
    return genres;
}

const QList<MediaScoringFilter>& justWatchScoringFilters()
{
    static const QList<MediaScoringFilter> filters = [] {
        QList<MediaScoringFilter> list;
        for (const ScoringProvider& provider : kScoringProviders)
            list.append({QString::fromLatin1(provider.name), 0.0});
        return list;
    }();
    return filters;
}

std::optional<QString> scoringProviderName(const QString& providerType)
{
    for (const ScoringProvider& provider : kScoringProviders) {
        if (providerType == QLatin1String(provider.providerType))
            return QString::fromLatin1(provider.name);
    }
    return std::nullopt;
}

// A name that differs in case, such as "imdb", finds nothing, and scoringFilterTypes() then leaves
// that filter out of the request.
std::optional<QString> scoringProviderType(const QString& providerName)
{
    for (const ScoringProvider& provider : kScoringProviders) {
        if (providerName == QLatin1String(provider.name))
            return QString::fromLatin1(provider.providerType);
    }
    return std::nullopt;
}

} // namespace lumivast::tavrin
