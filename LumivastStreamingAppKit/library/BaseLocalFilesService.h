#pragma once

#include "LumivastStreamingAppKit/core/BookmarkedFolder.h"
#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/library/LocalFilesListing.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

namespace platform {
class UserDefaults;
}

// The folders the user granted, kept in the user defaults, and the local-files browser's position
// among them. Main thread only, but for listCurrentFolder()'s reading.
//
// What it prints (standard output), one line each:
//   "Error resolving bookmark:LumivastStreamingAppKit.BookmarkedFolder <why>"  a grant does not resolve
//   "Bookmark is stale, need to save a new one"   a grant resolved to another folder at its path
//   "Failed to save bookmark data for <url>"      a grant could not be made at a save
//   "Should add Folder", the chooser's list, "Selected folder to add <url>"   adding
//   "Can't remove url <url>"                      removing a row inside a granted folder
// and what listLocalFiles() prints.
class BaseLocalFilesService : public LocalFilesService {
public:
    static inline const QString folderBookmarksKey = QStringLiteral("folderBookmarks");

    // Asks the user for folders; an empty list when the user cancels.
    using FolderChooser = std::function<QList<platform::Url>()>;
    // The desktop's folder dialog over the active window: directories only, titled
    // "Choose your directory", its button "Choose".
    static QList<platform::Url> chooseFolderInDialog();

    // Finds where a grant leads on disk (FolderGrants::resolve unless a test says otherwise). A
    // folder on a network mount that is offline may keep it waiting for minutes: it runs on a
    // thread of its own, never on the main thread.
    using GrantResolver =
        std::function<std::variant<platform::FolderGrants::Resolved, platform::FolderGrants::Failure>(const QByteArray&)>;

    // No folders and the top level until loadBookmarkedFolders(). The store must outlive the
    // service. No chooser means chooseFolderInDialog().
    explicit BaseLocalFilesService(platform::UserDefaults& userDefaults, FolderChooser chooser = {},
                                   GrantResolver resolver = {});
    BaseLocalFilesService(const BaseLocalFilesService&) = delete;
    BaseLocalFilesService& operator=(const BaseLocalFilesService&) = delete;

    LocalFilesObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

    // In stored order; shared with whoever holds one.
    const QList<std::shared_ptr<BookmarkedFolder>>& bookmarkedFolders() const { return m_bookmarkedFolders; }
    // Every assignment saves the whole list.
    void setBookmarkedFolders(QList<std::shared_ptr<BookmarkedFolder>> folders);

    const QList<platform::Url>& selectedPath() const override { return m_selectedPath; }
    void setSelectedPath(const QList<platform::Url>& path) override;

    // Makes grant bytes for every resolved folder that needs them (one that fails keeps its old
    // bytes), then stores every folder in order, unresolved ones and empty bytes included (the
    // store writes its file soon after, off the main thread).
    void saveBookmarkedFolders() override;
    // Replaces the folders by the stored ones, unresolved, and returns; each is resolved off the
    // main thread, and then, on the main queue, the folders take their urls and are saved (so
    // stale grants are made anew and entries that are no folder are gone from the store); tells
    // no observer. A missing or non-array value gives no folders; an element that is no
    // dictionary, or no BookmarkedFolder, is skipped and the others are kept.
    void loadBookmarkedFolders() override;
    // While the folders of the last load are being resolved. A listing asked for meanwhile
    // (listCurrentFolder()) waits for them.
    bool isResolvingFolders() const { return m_resolving > 0; }
    // Asks the chooser; on a choice, appends its first folder (granted at the save this makes),
    // saves once more and goes to the top level. A cancel changes nothing and tells nobody. The
    // same folder may be added twice.
    void addFolder() override;
    // A granted folder at the top level removes every entry of its URL; a missing row removes
    // its own entry only. Both save twice and go to the top level. Other rows remove nothing.
    void remove(const FileNode& node) override;
    QList<FileNode> itemsInCurrentFolder() override;
    void listCurrentFolder(std::function<void(FolderListing)> completion) override;

    // Sets the folder's url, or leaves it unresolved (and needing no save) when its grant does
    // not resolve; a stale grant needs a save. Starts no access. Reads the disk on the calling
    // thread.
    void resolveBookmark(BookmarkedFolder& folder);
    // The chooser's first folder; none when it gave none.
    std::optional<platform::Url> chooseFolder();
    // Drops every folder whose url is `url`, saves twice and goes to the top level.
    void removeFolder(const platform::Url& url);

    // What a listing of the current position reads, copied.
    LocalFilesSnapshot snapshot() const;

private:
    void removeWhere(const std::function<bool(const BookmarkedFolder&)>& matches);
    // What a resolution found, applied on the main thread as resolveBookmark() applies it.
    static void takeResolution(BookmarkedFolder& folder,
                               const std::variant<platform::FolderGrants::Resolved, platform::FolderGrants::Failure>& resolved);
    void finishResolving();

    platform::UserDefaults& m_userDefaults;
    FolderChooser m_chooser;
    GrantResolver m_resolver;
    // Loads whose folders are still being resolved.
    int m_resolving = 0;
    // Listings that wait for them.
    QList<std::function<void()>> m_listingsAfterResolving;
    // Lets a resolution that ends after the service is gone find that out.
    std::shared_ptr<bool> m_lifetime = std::make_shared<bool>(true);
    LocalFilesObservationCenter m_onChangeObservationCenter;
    QList<std::shared_ptr<BookmarkedFolder>> m_bookmarkedFolders;
    QList<platform::Url> m_selectedPath;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseLocalFilesService)

} // namespace lumivast
