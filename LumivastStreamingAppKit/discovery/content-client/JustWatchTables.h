#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"

#include <QList>
#include <QString>

#include <optional>

// The catalogue's fixed tables. A catalogue client's genre and rating-source lists start as
// these; a title names its genres and scores from these, never from a list assigned to a client.
namespace lumivast::tavrin {

// The eighteen genres, from 1 "Action & Adventure" ("act") to 18 "Made in Europe" ("eur").
const QList<MediaGenre>& justWatchGenres();
// "Rotten Tomatoes" and "IMDB", both with the minimum 0.0.
const QList<MediaScoringFilter>& justWatchScoringFilters();

// The rating-source name of a score's provider type: "tomato:meter" is "Rotten Tomatoes",
// "imdb:score" is "IMDB" (exact, case-sensitive); none for any other.
std::optional<QString> scoringProviderName(const QString& providerType);
// The other way: the provider type a scoring filter of that name is sent under.
std::optional<QString> scoringProviderType(const QString& providerName);

} // namespace lumivast::tavrin
