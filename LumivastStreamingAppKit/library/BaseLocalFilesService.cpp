#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"

#include "LumivastStreamingAppKit/platform/PropertyList.h"
#include "LumivastStreamingAppKit/platform/UserDefaults.h"

namespace lumivast {

std::optional<BookmarkedFolder> BookmarkedFolder::fromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QByteArray> data = platform::exactValue<QByteArray>(dictionary.value(QStringLiteral("data")));
    if (!data || data->isEmpty())
        return std::nullopt;
    const std::optional<QVariantMap> attributes =
        platform::exactValue<QVariantMap>(dictionary.value(QStringLiteral("attributes")));
    if (!attributes)
        return std::nullopt;
    return BookmarkedFolder{std::nullopt, *data, false, *attributes};
}

BaseLocalFilesService::BaseLocalFilesService(platform::UserDefaults& userDefaults) : m_userDefaults(userDefaults) {}

void BaseLocalFilesService::loadBookmarkedFolders()
{
    QList<QVariantMap> entries;
    const std::optional<QVariantList> stored = m_userDefaults.list(folderBookmarksKey);
    for (const QVariant& value : stored.value_or(QVariantList())) {
        const std::optional<QVariantMap> entry = platform::exactValue<QVariantMap>(value);
        // One entry of another kind makes the whole value something else than the folder list.
        if (!entry) {
            entries.clear();
            break;
        }
        entries << *entry;
    }
    QList<std::shared_ptr<BookmarkedFolder>> folders;
    for (const QVariantMap& entry : entries) {
        if (std::optional<BookmarkedFolder> folder = BookmarkedFolder::fromDictionary(entry))
            folders << std::make_shared<BookmarkedFolder>(std::move(*folder));
    }
    m_bookmarkedFolders = std::move(folders);
}

} // namespace lumivast
