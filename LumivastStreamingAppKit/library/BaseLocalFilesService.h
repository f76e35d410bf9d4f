#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"
#include "LumivastStreamingAppKit/library/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

namespace platform {
class UserDefaults;
}

// One folder the user granted, as kept under "folderBookmarks": the grant's bytes and the
// attributes stored with them.
struct BookmarkedFolder {
    // Where the grant leads; none until it is resolved.
    std::optional<platform::Url> url;
    QByteArray data;
    // Whether new grant bytes must be made from url at the next save.
    bool needsSave = true;
    QVariantMap attributes;

    // A stored entry: "data" holding at least one byte and "attributes" holding a dictionary;
    // none for anything else. It needs no save.
    static std::optional<BookmarkedFolder> fromDictionary(const QVariantMap& dictionary);
};

// The change carries nothing: observers read the service again.
using LocalFilesObservationCenter = ObservationCenter<LocalFilesService*, std::monostate>;

// The folders the user granted, kept in the user defaults, and the local-files browser's position
// among them. Main thread only.
class BaseLocalFilesService : public LocalFilesService {
public:
    static inline const QString folderBookmarksKey = QStringLiteral("folderBookmarks");

    // No folders and the top level until loadBookmarkedFolders(). The store must outlive the
    // service.
    explicit BaseLocalFilesService(platform::UserDefaults& userDefaults);
    BaseLocalFilesService(const BaseLocalFilesService&) = delete;
    BaseLocalFilesService& operator=(const BaseLocalFilesService&) = delete;

    LocalFilesObservationCenter& onChangeObservationCenter() { return m_onChangeObservationCenter; }
    // In stored order; shared with whoever holds one.
    const QList<std::shared_ptr<BookmarkedFolder>>& bookmarkedFolders() const { return m_bookmarkedFolders; }
    // The browser's position: empty at the top level, else the granted folder browsing started
    // in, then each folder chosen inside the one before.
    const QList<platform::Url>& selectedPath() const { return m_selectedPath; }

    // Replaces the folders by the stored ones: none when "folderBookmarks" is no array or holds
    // anything but dictionaries; entries that are no BookmarkedFolder are skipped. Reads only:
    // the stored value stays as it is, and no observer is told.
    void loadBookmarkedFolders();

private:
    platform::UserDefaults& m_userDefaults;
    LocalFilesObservationCenter m_onChangeObservationCenter;
    QList<std::shared_ptr<BookmarkedFolder>> m_bookmarkedFolders;
    QList<platform::Url> m_selectedPath;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseLocalFilesService)

} // namespace lumivast
