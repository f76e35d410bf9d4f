#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/JsonCodingTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The catalogue's answers as they come, before they become the discovery model: the popular and
// search page (JWItemCollection), the new-releases page (JWItemSearchResult) and one title
// (JWItem). Members are named and keyed exactly as the answers have them. Reading follows
// JsonCoding.h: one bad offer, clip, score or identifier in one title fails the whole page, with
// the path to it ("items[3].offers[0].urls: no member \"standard_web\"").
namespace lumivast::tavrin {

// The links of an offer.
struct Urls {
    QString standardWeb; // "standard_web": the offer's page at the provider, as text

    static Urls read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// One way of watching a title.
struct Offer {
    QString monetizationType; // "monetization_type": "flatrate", "buy", "rent", ...
    Urls urls;                // "urls"
    QString presentationType; // "presentation_type": "hd", "sd", ...
    qint64 providerId = 0;    // "provider_id": a JustWatchProvider::id

    static Offer read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// One score of a title.
struct JustWatchScoring {
    QString provider_type; // "tomato:meter", "imdb:score", ...
    double value = 0;      // any JSON number

    static JustWatchScoring read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// One clip of a title.
struct JustWatchMediaClip {
    QString type;
    QString provider;
    QString externalId; // "external_id"

    static JustWatchMediaClip read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// The title's identifier at another service.
struct JustWatchExternalId {
    QString provider;   // "imdb" for the ratings site
    QString externalId; // "external_id"

    static JustWatchExternalId read(const nlohmann::json& value, const CodingPath& path);
    nlohmann::ordered_json toJson() const;
};

// One title, in a page or as the whole detail answer. Required: id, title, full_path,
// object_type; everything else is optional.
struct JWItem {
    std::optional<QString> jw_entity_id;
    qint64 id = 0;
    QString title;
    std::optional<QString> show_title;
    QString full_path; // the title's page on the service's web site
    std::optional<QString> poster; // an image path holding "{profile}" where the size goes
    QString object_type;
    std::optional<qint64> original_release_year;
    std::optional<QList<Offer>> offers;
    std::optional<QString> short_description;
    std::optional<QString> age_certification;
    std::optional<QList<qint64>> genre_ids;
    std::optional<QList<JustWatchExternalId>> external_ids;
    std::optional<QList<JustWatchScoring>> scoring;
    std::optional<QList<JustWatchMediaClip>> clips;

    static JWItem read(const nlohmann::json& value, const CodingPath& path);
    static Decoded<JWItem> decode(const QByteArray& json);
};

// One page of the popular listing or of a search.
struct JWItemCollection {
    std::optional<qint64> page;
    qint64 page_size = 0;
    std::optional<qint64> total_pages;
    QList<JWItem> items;

    static JWItemCollection read(const nlohmann::json& value, const CodingPath& path);
    static Decoded<JWItemCollection> decode(const QByteArray& json);
};

// The titles of one provider on one day.
struct JWProvidedItems {
    QList<JWItem> items;
    qint64 provider_id = 0;
    qint64 total = 0;

    static JWProvidedItems read(const nlohmann::json& value, const CodingPath& path);
};

// The releases of one day.
struct JWTimedCollection {
    QString date; // as the service writes the day
    QList<JWProvidedItems> providers;

    static JWTimedCollection read(const nlohmann::json& value, const CodingPath& path);
};

// One page of the new-releases listing; every member required.
struct JWItemSearchResult {
    QList<JWTimedCollection> days;
    qint64 page = 0;
    qint64 page_size = 0;
    qint64 skip_count = 0;

    static JWItemSearchResult read(const nlohmann::json& value, const CodingPath& path);
    static Decoded<JWItemSearchResult> decode(const QByteArray& json);
};

} // namespace lumivast::tavrin
