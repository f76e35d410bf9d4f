#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The discovery model: the plain values that carry titles, pages, offers, clips, scores, genres
// and filters from the catalogue client to the screens. The screens read them and build only
// TavrinFilter; the client makes everything else. All are values: copies share nothing mutable.
namespace lumivast::tavrin {

class MediaItem;

// One page of search or listing results.
struct MediaCollection {
    QList<std::shared_ptr<const MediaItem>> items; // in the order the service gave them
    std::optional<qint64> page;                    // as the service reported it
    bool hasNextPage = false;
    // The request did not come through (no address, no answer, an answer too large or unreadable):
    // an empty page that is not the catalogue's answer. A readable empty answer is not failed.
    bool failed = false;

    // No items, page 0 (present), no next page, not failed.
    static MediaCollection emptyCollection();
    // The empty page of a request that did not come through.
    static MediaCollection failedCollection();
};

// Listing pages are numbered from 1. The page to ask for after `page`, 1 after none; none when
// no such number exists: after a page below 1 (which an answer may still name) and after the
// largest number.
std::optional<qint64> pageAfter(std::optional<qint64> page);

// Where a listing's paging stands after an answer.
struct ListingPaging {
    std::optional<qint64> currentPage;
    bool hasNextPage = false;
};
// From `current`, after an answer naming `page` and announcing a next page or not: the answer's
// page becomes current, with a next page as announced while pageAfter() gives one. A page below
// 1 is none a listing has, and as the current page it would become the next request's: then the
// page asked for stays current and the paging ends.
ListingPaging pagingAfterAnswer(std::optional<qint64> current, std::optional<qint64> page, bool hasNextPage);

// The titles that became available on one day.
struct TimedMedia {
    QDateTime date;
    MediaCollection collection;
};

// One page of the new-releases listing.
struct TimedMediaCollection {
    QList<TimedMedia> timedCollection; // in the order the service gave them
    qint64 page = 0;
    bool hasNextPage = false;
    bool failed = false; // as MediaCollection::failed

    // No day groups, page 0, no next page.
    static TimedMediaCollection emptyCollection();
    static TimedMediaCollection failedCollection();
};

// A trailer or another clip of a title.
struct MediaClip {
    QString type;       // the kind, as the service names it
    QString provider;   // the video platform that hosts it
    QString externalId; // its identifier there

    bool operator==(const MediaClip&) const = default;
};

// One rating of a title.
struct Scoring {
    QString providerName; // the rating source, named as MediaScoringFilter::name
    double value = 0;     // on that source's own scale

    bool operator==(const Scoring&) const = default;
};

enum class OfferType {
    rentBuy,  // pay per title
    flatrate, // included in a subscription
};

// One way of watching a title.
struct OfferProvider {
    qint64 id = 0; // the service's provider number
    QString providerName;
    platform::Url url; // where the title is watched, rented or bought; always http or https
    OfferType offerType = OfferType::flatrate;

    bool operator==(const OfferProvider&) const = default;
};

// Content kinds. Stored in the saved discovery filter as the raw value string.
enum class MediaType { movie, tvshows, all };

template <>
struct JsonEnumeration<MediaType> {
    static constexpr std::string_view name = "MediaType";
    static constexpr std::array<std::pair<MediaType, std::string_view>, 3> cases{{
        {MediaType::movie, "movie"},
        {MediaType::tvshows, "tvshows"},
        {MediaType::all, "all"},
    }};
};

// "movie", "tvshows", "all".
QString rawValue(MediaType type);
// Exactly one of the raw values (case-sensitive), else none.
std::optional<MediaType> mediaTypeFromRawValue(const QString& rawValue);
// The hash of the raw value.
size_t qHash(MediaType type, size_t seed = 0);

// A genre the service can filter on. Stored in the saved discovery filter as
// {"id": integer, "name": string, "shortName": string}, all required, written in that order.
struct MediaGenre {
    qint64 id = 0;
    QString name;      // shown to the user
    QString shortName; // the service's code, sent in requests

    bool operator==(const MediaGenre&) const = default;

    static MediaGenre read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// A minimum rating for one rating source. Stored in the saved discovery filter as
// {"name": string, "minimumScoringValue": number}, both required, written in that order.
struct MediaScoringFilter {
    QString name;
    double minimumScoringValue = 0; // the one field the screens change

    // Names equal and minimums exactly equal.
    bool operator==(const MediaScoringFilter&) const = default;

    static MediaScoringFilter read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// What a listing request asks for. Only the client reads it; it is made whole, with all nine
// values, and never changed.
class TavrinFilter {
public:
    TavrinFilter(QString localeCode, QString countryCode, QList<platform::Url> preferedDomains, MediaType preferedType,
                 QList<MediaGenre> preferedGenres, qint64 releaseYearFrom, qint64 releaseYearUntil, qint64 page,
                 QList<MediaScoringFilter> scoringFilters)
        : m_localeCode(std::move(localeCode))
        , m_countryCode(std::move(countryCode))
        , m_preferedDomains(std::move(preferedDomains))
        , m_preferedType(preferedType)
        , m_preferedGenres(std::move(preferedGenres))
        , m_releaseYearFrom(releaseYearFrom)
        , m_releaseYearUntil(releaseYearUntil)
        , m_page(page)
        , m_scoringFilters(std::move(scoringFilters))
    {
    }

    // The catalogue locale ("en_US"), part of the listing path.
    const QString& localeCode() const { return m_localeCode; }
    // The catalogue country ("US"); the catalogue client sends it nowhere.
    const QString& countryCode() const { return m_countryCode; }
    // Streaming sites to limit the results to, as the client maps them to provider codes.
    const QList<platform::Url>& preferedDomains() const { return m_preferedDomains; }
    MediaType preferedType() const { return m_preferedType; }
    // Sent by their short names, all of them: the filter carries only the genres to send.
    const QList<MediaGenre>& preferedGenres() const { return m_preferedGenres; }
    qint64 releaseYearFrom() const { return m_releaseYearFrom; }
    qint64 releaseYearUntil() const { return m_releaseYearUntil; }
    // From 1; popular and new-releases requests only (a search always asks for page 1).
    qint64 page() const { return m_page; }
    const QList<MediaScoringFilter>& scoringFilters() const { return m_scoringFilters; }

private:
    QString m_localeCode;
    QString m_countryCode;
    QList<platform::Url> m_preferedDomains;
    MediaType m_preferedType;
    QList<MediaGenre> m_preferedGenres;
    qint64 m_releaseYearFrom;
    qint64 m_releaseYearUntil;
    qint64 m_page;
    QList<MediaScoringFilter> m_scoringFilters;
};

} // namespace lumivast::tavrin
