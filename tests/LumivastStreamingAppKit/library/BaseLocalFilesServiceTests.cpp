#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"

#include "LumivastStreamingAppKit/platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumivast;

namespace {

QVariantMap entry(const QVariant& data, const QVariant& attributes)
{
    QVariantMap entry;
    if (data.isValid())
        entry.insert("data", data);
    if (attributes.isValid())
        entry.insert("attributes", attributes);
    return entry;
}

TEST(BaseLocalFilesService, loadsTheStoredFoldersItCanReadAndLeavesTheStoredValueAlone)
{
    const QVariantMap films{{"name", "Films"}};
    const QVariantMap valid = entry(QByteArray("grant-a"), films);
    const struct {
        const char* stored;
        QVariant value;
        QList<QByteArray> loaded;
    } cases[] = {
        {"nothing", QVariant(), {}},
        {"no array", QStringLiteral("grant-a"), {}},
        {"an array with an entry that is no dictionary", QVariantList{valid, QStringLiteral("grant-b")}, {}},
        {"entries without data, empty or of another type, or without dictionary attributes",
         QVariantList{valid, entry(QVariant(), films), entry(QByteArray(), films), entry(QStringLiteral("grant"), films),
                      entry(QByteArray("grant-x"), QVariant()), entry(QByteArray("grant-y"), QStringLiteral("Films")),
                      entry(QByteArray("grant-b"), QVariantMap())},
         {"grant-a", "grant-b"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stored);
        QTemporaryDir folder;
        platform::UserDefaults defaults(folder.filePath("defaults.plist"));
        if (row.value.isValid())
            defaults.set(BaseLocalFilesService::folderBookmarksKey, row.value);
        const QVariant stored = defaults.object(BaseLocalFilesService::folderBookmarksKey);

        BaseLocalFilesService service(defaults);
        EXPECT_TRUE(service.bookmarkedFolders().isEmpty());
        service.loadBookmarkedFolders();

        QList<QByteArray> loaded;
        for (const std::shared_ptr<BookmarkedFolder>& folder : service.bookmarkedFolders()) {
            loaded << folder->data;
            // Read from storage: nothing to save, and not resolved yet.
            EXPECT_FALSE(folder->needsSave);
            EXPECT_FALSE(folder->url);
        }
        EXPECT_EQ(loaded, row.loaded);
        EXPECT_TRUE(service.selectedPath().isEmpty());
        EXPECT_EQ(defaults.object(BaseLocalFilesService::folderBookmarksKey), stored);
    }
}

TEST(BaseLocalFilesService, aLoadedFolderKeepsItsAttributesAndALoadReplacesTheFolders)
{
    QTemporaryDir folder;
    platform::UserDefaults defaults(folder.filePath("defaults.plist"));
    const QVariantMap attributes{{"name", "Films"}, {"order", 2}};
    defaults.set(BaseLocalFilesService::folderBookmarksKey, QVariantList{entry(QByteArray("grant-a"), attributes)});
    BaseLocalFilesService service(defaults);
    service.loadBookmarkedFolders();
    ASSERT_EQ(service.bookmarkedFolders().size(), 1);
    EXPECT_EQ(service.bookmarkedFolders()[0]->attributes, attributes);

    defaults.remove(BaseLocalFilesService::folderBookmarksKey);
    service.loadBookmarkedFolders();
    EXPECT_TRUE(service.bookmarkedFolders().isEmpty());
}

} // namespace
