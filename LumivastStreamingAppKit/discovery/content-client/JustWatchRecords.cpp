/*
 * Turns the catalogue service's JSON answers into plain records, without interpreting them. Bytes
 * enter at a decode function for a single title, a listing page or a new-releases page, and that
 * record's read pulls in the nested ones, down from days through providers and titles to offers.
 * Each read fills its struct by position, so the order of the member reads must follow the
 * declaration in the header. The small records inside a title can also be written back; titles and
 * pages are only read.
 */
#include "LumivastStreamingAppKit/discovery/content-client/JustWatchRecords.h"

#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

namespace lumivast::tavrin {

Urls Urls::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return Urls{object.required<QString>("standard_web")};
}

nlohmann::ordered_json Urls::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["standard_web"] = standardWeb.toStdString();
    return object;
}

Offer Offer::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // Both types are kept as text and not matched against the MonetizationType names used for
    // provider entries, so an unfamiliar word in an offer doesn't fail the page. The two strings
    // could be swapped without a compile error.
    return Offer{object.required<QString>("monetization_type"), object.required<Urls>("urls"),
                 object.required<QString>("presentation_type"), object.required<qint64>("provider_id")};
}

nlohmann::ordered_json Offer::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["monetization_type"] = monetizationType.toStdString();
    object["urls"] = urls.toJson();
    object["presentation_type"] = presentationType.toStdString();
    // Written as received. Nothing here checks that the catalogue has such a provider, so a
    // look-up by this id can find none.
    object["provider_id"] = providerId;
    return object;
}

JustWatchScoring JustWatchScoring::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // An integer is accepted too: 87 is read as 87.0, and is written back as 87.0.
    return JustWatchScoring{object.required<QString>("provider_type"), object.required<double>("value")};
}

nlohmann::ordered_json JustWatchScoring::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["provider_type"] = provider_type.toStdString();
    // Here value is the score itself; in read the same name is the JSON parameter.
    object["value"] = value;
    return object;
}

JustWatchMediaClip JustWatchMediaClip::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // Three strings in a row: only the order ties each key to its member.
    return JustWatchMediaClip{object.required<QString>("type"), object.required<QString>("provider"),
                              object.required<QString>("external_id")};
}

nlohmann::ordered_json JustWatchMediaClip::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["type"] = type.toStdString();
    object["provider"] = provider.toStdString();
    object["external_id"] = externalId.toStdString();
    return object;
}

JustWatchExternalId JustWatchExternalId::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return JustWatchExternalId{object.required<QString>("provider"), object.required<QString>("external_id")};
}

nlohmann::ordered_json JustWatchExternalId::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["provider"] = provider.toStdString();
    object["external_id"] = externalId.toStdString();
    return object;
}

JWItem JWItem::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // Four members are required and eleven optional, so {"id": 7, "title": "A", "full_path": "/a",
    // "object_type": "movie"} is a complete title. A missing list is absent while [] is a present,
    // empty list, so users of the record must allow for both. A plain string also converts to an
    // optional one, so a misplaced line can compile unnoticed.
    return JWItem{
        object.optional<QString>("jw_entity_id"),
        object.required<qint64>("id"),
        object.required<QString>("title"),
        object.optional<QString>("show_title"),
        object.required<QString>("full_path"),
        object.optional<QString>("poster"),
        object.required<QString>("object_type"),
        object.optional<qint64>("original_release_year"),
        object.optional<QList<Offer>>("offers"),
        object.optional<QString>("short_description"),
        object.optional<QString>("age_certification"),
        object.optional<QList<qint64>>("genre_ids"),
        object.optional<QList<JustWatchExternalId>>("external_ids"),
        object.optional<QList<JustWatchScoring>>("scoring"),
        object.optional<QList<JustWatchMediaClip>>("clips"),
    };
}

Decoded<JWItem> JWItem::decode(const QByteArray& json)
{
    // Uses the same read as the titles inside pages, so making a member required for the detail
    // answer makes it required in every listing as well.
    return decodeJson<JWItem>(json);
}

JWItemCollection JWItemCollection::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // An empty "items" array is a valid page, but a missing one fails. The page number and page
    // total may be absent, so code that works out a next page must test both before comparing
    // them.
    return JWItemCollection{object.optional<qint64>("page"), object.required<qint64>("page_size"),
                            object.optional<qint64>("total_pages"), object.required<QList<JWItem>>("items")};
}

Decoded<JWItemCollection> JWItemCollection::decode(const QByteArray& json)
{
    return decodeJson<JWItemCollection>(json);
}

JWProvidedItems JWProvidedItems::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // The total is carried as sent and not compared with the number of items, so don't use it as a
    // bound for the list.
    return JWProvidedItems{object.required<QList<JWItem>>("items"), object.required<qint64>("provider_id"),
                           object.required<qint64>("total")};
}

JWTimedCollection JWTimedCollection::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // The date stays text here, so a day written in an unexpected form still reads and is left for
    // the later conversion to handle.
    return JWTimedCollection{object.required<QString>("date"), object.required<QList<JWProvidedItems>>("providers")};
}

JWItemSearchResult JWItemSearchResult::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    // Unlike in JWItemCollection, the page number is required. An empty "days" array reads
    // successfully, which matters because a page without days is what ends the paging.
    return JWItemSearchResult{object.required<QList<JWTimedCollection>>("days"), object.required<qint64>("page"),
                              object.required<qint64>("page_size"), object.required<qint64>("skip_count")};
}

Decoded<JWItemSearchResult> JWItemSearchResult::decode(const QByteArray& json)
{
    return decodeJson<JWItemSearchResult>(json);
}

} // namespace lumivast::tavrin
