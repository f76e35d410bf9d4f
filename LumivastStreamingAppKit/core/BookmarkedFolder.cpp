/*
 * Converts a folder grant between its stored dictionary and BookmarkedFolder, checking the entry's
 * types on the way in.
 */
#include "LumivastStreamingAppKit/core/BookmarkedFolder.h"

#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

namespace lumivast {

namespace {

const QString dataKey = QStringLiteral("data");
const QString attributesKey = QStringLiteral("attributes");

} // namespace

std::optional<BookmarkedFolder> BookmarkedFolder::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QByteArray> data = platform::exactValue<QByteArray>(dictionary.value(dataKey));
    if (!data || data->isEmpty())
        return std::nullopt;
    const std::optional<QVariantMap> attributes = platform::exactValue<QVariantMap>(dictionary.value(attributesKey));
    if (!attributes)
        return std::nullopt;
    // The URL stays empty because reading does not resolve the grant; an empty attributes
    // dictionary is accepted.
    return BookmarkedFolder{std::nullopt, *data, false, *attributes};
}

QVariantMap BookmarkedFolder::dictionary() const
{
    // url and needsSave are not stored. An entry written while data is still empty is refused by
    // fromDictionary.
    return {{dataKey, data}, {attributesKey, attributes}};
}

} // namespace lumivast
