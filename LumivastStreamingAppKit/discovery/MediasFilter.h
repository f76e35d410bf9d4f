#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

namespace tavrin {
class TavrinClient;
}

// Which listing the discovery grid fetches: the popular titles (20 a page) or the new ones
// (10 a page). Stored as "popular" or "newMedias"; any other text does not read.
enum class DiscoverableMediaFetchType { popular, newMedias };

// One genre of a filter and whether the grid asks for it. Stored as
// {"genre": {"id", "name", "shortName"}, "isSelected": Boolean}, both required.
struct MediaFilterGenre {
    tavrin::MediaGenre genre;
    bool isSelected = false;

    bool operator==(const MediaFilterGenre&) const = default;

    static MediaFilterGenre read(const nlohmann::json& value, const tavrin::CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// The filter the user sets on the discovery grid. A plain value: copies share nothing.
//
// Stored as one JSON object with the nine members below, by their field names. Reading is all
// or nothing: every member must be there with its JSON type (years are integers, scores any
// number, 7 and 7.0 alike), both enumerations must hold exactly one of their strings, and one
// fault anywhere (in a genre or a score too) fails the whole filter; members it does not know
// are ignored.
//
// What reaches a catalogue request: the fetch type picks the listing; the selected genres (in
// list order), the two release years, the media type and every score are sent. The name, the
// two year bounds and the unselected genres are not.
struct MediasFilter {
    QString filterName;
    DiscoverableMediaFetchType filterFetchType = DiscoverableMediaFetchType::popular;
    qint64 releaseYearFrom = 0;  // inclusive
    qint64 releaseYearUntil = 0; // inclusive
    // The range the filter sheet offers. Copied from the default filter the filter was first made
    // from and kept with every copy and in the stored form, so the sheet never asks the clock.
    qint64 minimumReleaseYear = 0;
    qint64 maximumReleaseYear = 0;
    // Every genre the catalogue client knows, in its order, each with its selection.
    QList<MediaFilterGenre> mediaGenres;
    // The minimum score per rating source; the sheet edits only the first one named "IMDB".
    QList<tavrin::MediaScoringFilter> scoringFilter;
    tavrin::MediaType mediaType = tavrin::MediaType::all;

    // All nine fields, lists position by position (order counts), scores by exact value. The
    // discovery screen tells "a filter is in force" by comparing with its default filter.
    bool operator==(const MediasFilter&) const = default;

    // "defaultFilter": the popular listing of every media type from 1900 to `currentYear` (also
    // the bounds), every genre of the client selected, the client's scores unchanged. Reads the
    // client's genres and scores once each.
    static MediasFilter defaultFilter(const tavrin::TavrinClient& client, qint64 currentYear);
    // The same with the current calendar year.
    static MediasFilter defaultFilter(const tavrin::TavrinClient& client);

    static MediasFilter read(const nlohmann::json& value, const tavrin::CodingPath& path);
    nlohmann::ordered_json toJson() const;

    // A filter read from storage, held to what the filter sheet offers for `catalogue` (the
    // default filter of the catalogue in use): stored text may say anything, and what it says
    // reaches the catalogue's requests and the sheet's controls.
    // - Year bounds: kept when they lie within the catalogue's and in order, else the
    //   catalogue's. Both years are held within the bounds; a reversed pair is turned round.
    // - Genres: the catalogue's, in its order, each with the stored selection of its id (the
    //   first entry that names it), selected when not named; codes the catalogue does not know
    //   are dropped.
    // - Scores: the catalogue's sources, in its order, each with the stored minimum of its name
    //   (the first entry), held within 0 to 10 for "IMDB" and 0 to 100 for any other.
    // - Name, listing and media type as stored.
    // Nothing when the filter cannot be made sense of: it names genres and the catalogue knows
    // none of them (a filter of another catalogue). The caller then uses the default filter.
    std::optional<MediasFilter> fittedTo(const MediasFilter& catalogue) const;
};

inline constexpr const char* defaultMediasFilterName = "defaultFilter";
// The name of the only scoring entry the filter sheet edits.
inline constexpr const char* imdbScoringName = "IMDB";
// The highest minimum a score can have: IMDb rates out of 10, the other sources in percent.
inline constexpr double imdbScoringMaximum = 10;
inline constexpr double otherScoringMaximum = 100;

// Makes a filter the one in force of whatever implements it (the discovery grid's view model).
class MediasFilterUpdater {
public:
    virtual ~MediasFilterUpdater() = default;
    virtual void updateMediasFilter(const MediasFilter& filter) = 0;
};

// The year of now in the user's calendar.
qint64 currentCalendarYear();

// A number as short text: an integral value as an integer ("7", "0" for -0.0), any other value
// as the shortest text that reads back as it ("7.5"). Values too large for a 64-bit integer,
// infinities and NaN take the second form ("1e+300", "inf").
QString compactDescription(double value);

} // namespace lumivast

namespace lumivast::tavrin {

template <>
struct JsonEnumeration<DiscoverableMediaFetchType> {
    static constexpr std::string_view name = "DiscoverableMediaFetchType";
    static constexpr std::array<std::pair<DiscoverableMediaFetchType, std::string_view>, 2> cases{{
        {DiscoverableMediaFetchType::popular, "popular"},
        {DiscoverableMediaFetchType::newMedias, "newMedias"},
    }};
};

} // namespace lumivast::tavrin
