/*
 * Builds the empty and failed pages, steps listing page numbers, and converts media types, genres
 * and scoring filters to and from their saved form. Paging rests on pageAfter():
 * pagingAfterAnswer() announces a next page only when that function can number it.
 */
#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"

#include "LumivastStreamingAppKit/discovery/content-client/JsonCoding.h"

#include <QHashFunctions>

#include <limits>

namespace lumivast::tavrin {

MediaCollection MediaCollection::emptyCollection()
{
    return MediaCollection{{}, qint64(0), false, false};
}

MediaCollection MediaCollection::failedCollection()
{
    MediaCollection collection = emptyCollection();
    collection.failed = true;
    return collection;
}

std::optional<qint64> pageAfter(std::optional<qint64> page)
{
    if (!page)
        return 1;
    // The largest number is ruled out before the addition, because signed overflow is undefined
    // behaviour.
    if (*page < 1 || *page == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return *page + 1;
}

ListingPaging pagingAfterAnswer(std::optional<qint64> current, std::optional<qint64> page, bool hasNextPage)
{
    // From page 3, an answer naming page 0 gives {3, false}, whatever it announces; one naming
    // page 4 with a next page gives {4, true}.
    if (page && *page < 1)
        return {current, false};
    return {page, hasNextPage && pageAfter(page).has_value()};
}

TimedMediaCollection TimedMediaCollection::emptyCollection()
{
    return TimedMediaCollection{};
}

TimedMediaCollection TimedMediaCollection::failedCollection()
{
    TimedMediaCollection collection;
    collection.failed = true;
    return collection;
}

QString rawValue(MediaType type)
{
    return QString::fromStdString(enumerationString(type));
}

std::optional<MediaType> mediaTypeFromRawValue(const QString& rawValue)
{
    const std::string text = rawValue.toStdString();
    for (const auto& [type, string] : JsonEnumeration<MediaType>::cases) {
        if (text == string)
            return type;
    }
    return std::nullopt;
}

size_t qHash(MediaType type, size_t seed)
{
    // Hashing the text rather than the enumerator's position keeps the result the same if the
    // enumerators are reordered.
    return ::qHash(rawValue(type), seed);
}

MediaGenre MediaGenre::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return MediaGenre{object.required<qint64>("id"), object.required<QString>("name"),
                      object.required<QString>("shortName")};
}

nlohmann::ordered_json MediaGenre::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = id;
    object["name"] = name.toStdString();
    object["shortName"] = shortName.toStdString();
    return object;
}

MediaScoringFilter MediaScoringFilter::read(const nlohmann::json& value, const CodingPath& path)
{
    const ObjectReader object(value, path);
    return MediaScoringFilter{object.required<QString>("name"), object.required<double>("minimumScoringValue")};
}

nlohmann::ordered_json MediaScoringFilter::toJson() const
{
    // ordered_json keeps the order of assignment. A plain nlohmann::json would sort the members
    // and put "minimumScoringValue" before "name", so the order of these lines is the saved order.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["name"] = name.toStdString();
    object["minimumScoringValue"] = minimumScoringValue;
    return object;
}

} // namespace lumivast::tavrin
