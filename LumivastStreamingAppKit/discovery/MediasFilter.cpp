/*
 * Builds the discovery grid's filter, turns it into JSON and back, and fits a stored one to the
 * catalogue in use. defaultFilter() makes the starting filter from a client's genres and scores,
 * and such a value also serves as the yardstick for fittedTo(). read() does not compare the values
 * with any range, so fittedTo() has to run before a stored filter is put to use. The functions
 * return new values and leave the filter they are called on unchanged.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilter.h"

#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"

#include <QDate>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace lumivast {

using tavrin::CodingPath;
using tavrin::ObjectReader;

MediaFilterGenre MediaFilterGenre::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return MediaFilterGenre{object.required<tavrin::MediaGenre>("genre"), object.required<bool>("isSelected")};
}

nlohmann::ordered_json MediaFilterGenre::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["genre"] = genre.toJson();
    object["isSelected"] = isSelected;
    return object;
}

// The year is a parameter, so the clock plays no part in the result. Chosen years and bounds start
// out equal, which leaves the whole range selected.
MediasFilter MediasFilter::defaultFilter(const tavrin::TavrinClient& client, qint64 currentYear)
{
    MediasFilter filter;
    filter.filterName = QString::fromLatin1(defaultMediasFilterName);
    filter.filterFetchType = DiscoverableMediaFetchType::popular;
    filter.releaseYearFrom = 1900;
    filter.minimumReleaseYear = 1900;
    filter.releaseYearUntil = currentYear;
    filter.maximumReleaseYear = currentYear;
    for (const tavrin::MediaGenre& genre : client.mediaGenres())
        filter.mediaGenres.append(MediaFilterGenre{genre, true});
    filter.scoringFilter = client.mediaScoringFilters();
    filter.mediaType = tavrin::MediaType::all;
    return filter;
}

MediasFilter MediasFilter::defaultFilter(const tavrin::TavrinClient& client)
{
    return defaultFilter(client, currentCalendarYear());
}

MediasFilter MediasFilter::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    MediasFilter filter;
    filter.filterName = object.required<QString>("filterName");
    filter.filterFetchType = object.required<DiscoverableMediaFetchType>("filterFetchType");
    filter.releaseYearFrom = object.required<qint64>("releaseYearFrom");
    filter.releaseYearUntil = object.required<qint64>("releaseYearUntil");
    filter.minimumReleaseYear = object.required<qint64>("minimumReleaseYear");
    filter.maximumReleaseYear = object.required<qint64>("maximumReleaseYear");
    filter.mediaGenres = object.required<QList<MediaFilterGenre>>("mediaGenres");
    filter.scoringFilter = object.required<QList<tavrin::MediaScoringFilter>>("scoringFilter");
    filter.mediaType = object.required<tavrin::MediaType>("mediaType");
    return filter;
}

std::optional<MediasFilter> MediasFilter::fittedTo(const MediasFilter& catalogue) const
{
    MediasFilter fitted = *this;

    // One chain checks both ends, and a single failure replaces both: with a catalogue of 1900 to
    // 2024, stored bounds of 1950 to 2030 become 1900 to 2024, not 1950 to 2024.
    const bool boundsInRange = catalogue.minimumReleaseYear <= minimumReleaseYear && minimumReleaseYear <= maximumReleaseYear
                               && maximumReleaseYear <= catalogue.maximumReleaseYear;
    if (!boundsInRange) {
        fitted.minimumReleaseYear = catalogue.minimumReleaseYear;
        fitted.maximumReleaseYear = catalogue.maximumReleaseYear;
    }
    const auto inBounds = [&](qint64 year) {
        // std::clamp is undefined when its upper limit is below the lower one. The inner std::max
        // rules that out should the catalogue's own bounds be reversed; every year then becomes
        // the minimum.
        return std::clamp(year, fitted.minimumReleaseYear, std::max(fitted.minimumReleaseYear, fitted.maximumReleaseYear));
    };
    // Both lines read the stored pair, not the fitted one, so the first assignment cannot disturb
    // the second. With bounds of 1900 to 2024, a stored 2030 to 1990 gives 1990 to 2024.
    fitted.releaseYearFrom = inBounds(std::min(releaseYearFrom, releaseYearUntil));
    fitted.releaseYearUntil = inBounds(std::max(releaseYearFrom, releaseYearUntil));

    // One pass over the stored genres whatever their number: a list of thousands is read once.
    QHash<qint64, bool> storedSelection;
    for (const MediaFilterGenre& entry : mediaGenres) {
        // QHash::insert() overwrites an existing key, so without this test the last duplicate
        // would win instead of the first.
        if (!storedSelection.contains(entry.genre.id))
            storedSelection.insert(entry.genre.id, entry.isSelected);
    }
    fitted.mediaGenres.clear();
    bool anyKnown = false;
    for (const MediaFilterGenre& known : catalogue.mediaGenres) {
        const auto stored = storedSelection.constFind(known.genre.id);
        anyKnown = anyKnown || stored != storedSelection.constEnd();
        fitted.mediaGenres.append(MediaFilterGenre{known.genre, stored != storedSelection.constEnd() ? *stored : true});
    }
    // An empty stored list is accepted and yields every catalogue genre selected; only a list with
    // entries that all miss is refused.
    if (!mediaGenres.isEmpty() && !anyKnown)
        return std::nullopt;

    fitted.scoringFilter.clear();
    for (const tavrin::MediaScoringFilter& source : catalogue.scoringFilter) {
        const auto stored = std::find_if(scoringFilter.begin(), scoringFilter.end(),
                                         [&](const tavrin::MediaScoringFilter& entry) { return entry.name == source.name; });
        // A stored 45 becomes 10 for "IMDB" but stays 45 for another source. The limit also holds
        // for the catalogue's own minimum when that is the fallback.
        const double maximum = source.name == QLatin1String(imdbScoringName) ? imdbScoringMaximum : otherScoringMaximum;
        const double value = stored != scoringFilter.end() ? stored->minimumScoringValue : source.minimumScoringValue;
        // Written so that a value that is no number becomes 0.
        fitted.scoringFilter.append({source.name, value > 0 ? std::min(value, maximum) : 0.0});
    }
    return fitted;
}

nlohmann::ordered_json MediasFilter::toJson() const
{
    // Created as an array outright, because a default JSON value is null and an empty genre list
    // has to be stored as an array to be read again.
    nlohmann::ordered_json genres = nlohmann::ordered_json::array();
    for (const MediaFilterGenre& genre : mediaGenres)
        genres.push_back(genre.toJson());
    nlohmann::ordered_json scores = nlohmann::ordered_json::array();
    for (const tavrin::MediaScoringFilter& score : scoringFilter)
        scores.push_back(score.toJson());

    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["filterName"] = filterName.toStdString();
    object["filterFetchType"] = tavrin::enumerationString(filterFetchType);
    object["releaseYearFrom"] = releaseYearFrom;
    object["releaseYearUntil"] = releaseYearUntil;
    object["minimumReleaseYear"] = minimumReleaseYear;
    object["maximumReleaseYear"] = maximumReleaseYear;
    object["mediaGenres"] = std::move(genres);
    object["scoringFilter"] = std::move(scores);
    object["mediaType"] = tavrin::enumerationString(mediaType);
    return object;
}

qint64 currentCalendarYear()
{
    return QDate::currentDate().year();
}

QString compactDescription(double value)
{
    // 2^63: the first magnitude a 64-bit integer cannot hold. A stored filter may carry any
    // number, so a huge or non-finite score must not reach the integer conversion.
    constexpr double integerLimit = 9223372036854775808.0;
    // A huge score such as 1e300 has no fraction and passes the first test, so only the limit
    // keeps it from the conversion. For infinity or NaN std::fmod gives NaN, which already fails
    // the comparison with 0.
    if (std::fmod(value, 1.0) == 0 && std::fabs(value) < integerLimit)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace lumivast
