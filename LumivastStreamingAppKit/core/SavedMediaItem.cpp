/*
 * Reads the catalogue reference back out of a saved item's id, which is itself a URL whose query
 * holds the two values.
 */
#include "LumivastStreamingAppKit/core/SavedMediaItem.h"

namespace lumivast {

namespace {

std::optional<QString> firstValue(const QList<platform::QueryItem>& items, QLatin1String name)
{
    for (const platform::QueryItem& item : items) {
        // Only the item's name is lowered, so callers must pass a lower-case one. With duplicate
        // names the first wins.
        if (item.name.toLower() == name)
            return item.value;
    }
    return std::nullopt;
}

} // namespace

std::optional<JustWatchReference> SavedMediaItem::justWatchReference() const
{
    const std::optional<platform::Url> url = platform::Url::fromString(id);
    if (!url || url->scheme() != QLatin1String("justwatch"))
        return std::nullopt;
    const QList<platform::QueryItem> items = url->queryItems();
    std::optional<QString> identifier = firstValue(items, QLatin1String("identifier"));
    std::optional<QString> mediaType = firstValue(items, QLatin1String("mediatype"));
    // A reference needs both values; one alone is dropped.
    if (!identifier || !mediaType)
        return std::nullopt;
    return JustWatchReference{std::move(*identifier), std::move(*mediaType)};
}

} // namespace lumivast
