/*
 * Keeps the folders the user granted, stores them in the user defaults and lists the files at the
 * selected position. A load puts the stored folders in place unresolved, resolves their grants on
 * a separate thread, then returns through the main queue to fill in the urls and save. A count of
 * unfinished loads holds asynchronous listings back until the last one lands. Adding and removing
 * replace the whole list, which saves it, and then reset the selected path, which is what notifies
 * observers. Members are touched on the main thread only; work elsewhere runs on copies.
 */
#include "LumivastStreamingAppKit/library/BaseLocalFilesService.h"

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QApplication>
#include <QWidget>

#include <thread>

namespace lumivast {

namespace {

void print(const QString& line)
{
    platform::standardOutput(line);
}

} // namespace

QList<platform::Url> BaseLocalFilesService::chooseFolderInDialog()
{
    // An open modal dialog comes first, since it blocks input to the windows behind it. With
    // neither kind of window the panel gets no parent.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    return platform::runFolderOpenPanel(parent, QStringLiteral("Choose your directory"), QStringLiteral("Choose"));
}

// Calling an empty std::function throws, so missing ones are replaced here and later calls need no
// check.
BaseLocalFilesService::BaseLocalFilesService(platform::UserDefaults& userDefaults, FolderChooser chooser,
                                             GrantResolver resolver)
    : m_userDefaults(userDefaults),
      m_chooser(chooser ? std::move(chooser) : FolderChooser(&chooseFolderInDialog)),
      m_resolver(resolver ? std::move(resolver) : GrantResolver(&platform::FolderGrants::resolve))
{
}

void BaseLocalFilesService::setBookmarkedFolders(QList<std::shared_ptr<BookmarkedFolder>> folders)
{
    m_bookmarkedFolders = std::move(folders);
    saveBookmarkedFolders();
}

void BaseLocalFilesService::setSelectedPath(const QList<platform::Url>& path)
{
    // Observers are told even if the path is unchanged. addFolder() and removeWhere() rely on this
    // to announce a changed folder list while already at the top level.
    m_selectedPath = path;
    m_onChangeObservationCenter.notify({}, this);
}

void BaseLocalFilesService::saveBookmarkedFolders()
{
    QVariantList stored;
    stored.reserve(m_bookmarkedFolders.size());
    for (const std::shared_ptr<BookmarkedFolder>& folder : std::as_const(m_bookmarkedFolders)) {
        // Without a url there is no path to make a grant from, so an unresolved folder passes
        // through with its stored bytes and survives the save.
        if (folder->url && folder->needsSave) {
            const std::variant<QByteArray, platform::FolderGrants::Failure> grant =
                platform::FolderGrants::make(folder->url->localPath());
            if (const QByteArray* data = std::get_if<QByteArray>(&grant))
                folder->data = *data;
            else
                print(QStringLiteral("Failed to save bookmark data for ") + folder->url->absoluteString());
        }
        stored << folder->dictionary();
    }
    // Written a moment later, off the main thread; quitting writes it at once.
    m_userDefaults.set(folderBookmarksKey, stored);
}

void BaseLocalFilesService::loadBookmarkedFolders()
{
    QList<std::shared_ptr<BookmarkedFolder>> folders;
    const std::optional<QVariantList> stored = m_userDefaults.list(folderBookmarksKey);
    for (const QVariant& value : stored.value_or(QVariantList())) {
        // One foreign element must not cost the user every other grant.
        const std::optional<QVariantMap> entry = platform::exactValue<QVariantMap>(value);
        if (!entry)
            continue;
        if (std::optional<BookmarkedFolder> folder = BookmarkedFolder::fromDictionary(*entry))
            folders << std::make_shared<BookmarkedFolder>(std::move(*folder));
    }
    // Unresolved, they are kept as they are stored until the resolution below lands.
    m_bookmarkedFolders = folders;
    // A count rather than a flag, because loads can overlap: a second load started before the
    // first lands raises it to 2, and both must finish before listings go ahead.
    ++m_resolving;

    using Resolution = std::variant<platform::FolderGrants::Resolved, platform::FolderGrants::Failure>;
    // The bytes are copied out here so that the thread never reads the folder objects, which the
    // main thread may change meanwhile. The folders themselves only travel through the thread to
    // be updated afterwards.
    QList<QByteArray> grants;
    grants.reserve(folders.size());
    for (const std::shared_ptr<BookmarkedFolder>& folder : std::as_const(folders))
        grants << folder->data;
    // A thread of its own rather than the pool: a folder on an offline network mount holds it
    // as long as the mount does, and must hold nothing else up meanwhile.
    std::thread([resolver = m_resolver, grants = std::move(grants), folders = std::move(folders),
                 alive = std::weak_ptr<bool>(m_lifetime), this]() mutable {
        // On this thread only the captured copies are used. The service may already be gone, so
        // `this` is handed on but not followed.
        QList<Resolution> resolutions;
        resolutions.reserve(grants.size());
        // A stale grant is made anew here too, while the folder was just found.
        QList<std::optional<std::variant<QByteArray, platform::FolderGrants::Failure>>> renewed;
        // Both result lists get exactly one element per grant, which keeps their indexes in step
        // with the folders.
        for (const QByteArray& grant : std::as_const(grants)) {
            resolutions << resolver(grant);
            const auto* found = std::get_if<platform::FolderGrants::Resolved>(&resolutions.last());
            renewed << (found && found->isStale ? std::optional(platform::FolderGrants::make(found->path)) : std::nullopt);
        }
        platform::MainQueue::async([this, alive, folders = std::move(folders), resolutions = std::move(resolutions),
                                    renewed = std::move(renewed)] {
            // The service's lifetime marker expires with it. Check and use both happen on the main
            // thread, where the service also lives, so it cannot vanish between them.
            if (alive.expired())
                return;
            for (qsizetype index = 0; index < folders.size(); ++index) {
                BookmarkedFolder& folder = *folders[index];
                // These are the objects this load created. One removed from the list meanwhile is
                // still updated, but no longer being in the list it is not saved back.
                takeResolution(folder, resolutions[index]);
                if (!folder.needsSave || !renewed[index])
                    continue;
                if (const QByteArray* data = std::get_if<QByteArray>(&*renewed[index])) {
                    folder.data = *data;
                    // Cleared so that the save in finishResolving() does not make the same grant
                    // again on the main thread. If the renewal failed the mark stays, and that
                    // save tries once more.
                    folder.needsSave = false;
                }
            }
            finishResolving();
        });
    }).detach();
}

void BaseLocalFilesService::finishResolving()
{
    // Saved whatever changed meanwhile: folders added or removed since are in the list as they are.
    saveBookmarkedFolders();
    // With two loads running, the first to land takes the count from 2 to 1 and stops here; the
    // second reaches 0 and releases the listings.
    if (--m_resolving > 0)
        return;
    // The member is emptied before anything runs, so a listing that queues itself again goes into
    // the new list and not the one being walked.
    for (std::function<void()>& listing : std::exchange(m_listingsAfterResolving, {}))
        listing();
}

void BaseLocalFilesService::resolveBookmark(BookmarkedFolder& folder)
{
    // Only the folder object changes: nothing is saved, and a stale grant is marked but not
    // renewed here.
    takeResolution(folder, m_resolver(folder.data));
}

void BaseLocalFilesService::takeResolution(
    BookmarkedFolder& folder, const std::variant<platform::FolderGrants::Resolved, platform::FolderGrants::Failure>& resolved)
{
    // A failure leaves the folder's url and save mark exactly as they were.
    if (const auto* failure = std::get_if<platform::FolderGrants::Failure>(&resolved)) {
        print(QStringLiteral("Error resolving bookmark:") + QString::fromStdString(di::typeNamesOf<BookmarkedFolder>().qualified())
              + u' ' + failure->description);
        return;
    }
    const auto& found = std::get<platform::FolderGrants::Resolved>(resolved);
    folder.url = platform::Url::fileUrl(found.path, true);
    // Set either way, so a grant that resolves cleanly also clears an earlier mark.
    folder.needsSave = found.isStale;
    if (found.isStale)
        print(QStringLiteral("Bookmark is stale, need to save a new one"));
}

std::optional<platform::Url> BaseLocalFilesService::chooseFolder()
{
    const QList<platform::Url> chosen = m_chooser();
    print(describeUrls(chosen));
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.first();
}

void BaseLocalFilesService::addFolder()
{
    print(QStringLiteral("Should add Folder"));
    const std::optional<platform::Url> url = chooseFolder();
    if (!url)
        return;
    print(QStringLiteral("Selected folder to add ") + url->absoluteString());
    QList<std::shared_ptr<BookmarkedFolder>> folders = m_bookmarkedFolders;
    // A url, no bytes yet and the save mark set: the combination that makes the next save create
    // the grant.
    folders << std::make_shared<BookmarkedFolder>(BookmarkedFolder{*url, {}, true, {}});
    setBookmarkedFolders(std::move(folders));
    saveBookmarkedFolders();
    setSelectedPath({});
}

void BaseLocalFilesService::remove(const FileNode& node)
{
    if (const FileNode::Item* item = node.asItem()) {
        // An item that is its own root is a granted folder: /a/b under root /a/b is removed, while
        // /a/b/c under the same root is only reported.
        if (item->item == item->root)
            removeFolder(item->item);
        else
            print(QStringLiteral("Can't remove url ") + item->item.absoluteString());
    } else if (const FileNode::Missing* missing = node.asMissing()) {
        // Matched by address, because unresolved folders have no url and would all compare equal.
        // The shared pointer keeps the entry alive while the list drops it.
        const std::shared_ptr<const BookmarkedFolder> entry = missing->folder;
        removeWhere([&entry](const BookmarkedFolder& folder) { return &folder == entry.get(); });
    }
}

void BaseLocalFilesService::removeFolder(const platform::Url& url)
{
    // A folder without a url never equals a given one, so unresolved entries are left alone.
    removeWhere([&url](const BookmarkedFolder& folder) { return folder.url == url; });
}

void BaseLocalFilesService::removeWhere(const std::function<bool(const BookmarkedFolder&)>& matches)
{
    QList<std::shared_ptr<BookmarkedFolder>> kept;
    for (const std::shared_ptr<BookmarkedFolder>& folder : std::as_const(m_bookmarkedFolders)) {
        if (!matches(*folder))
            kept << folder;
    }
    // Saving and notifying happen even when nothing matched.
    setBookmarkedFolders(std::move(kept));
    saveBookmarkedFolders();
    setSelectedPath({});
}

LocalFilesSnapshot BaseLocalFilesService::snapshot() const
{
    // Url and bytes are copied beside the folder pointer, so a later change to the folder does not
    // reach a listing already under way.
    LocalFilesSnapshot snapshot{m_selectedPath, {}};
    snapshot.grants.reserve(m_bookmarkedFolders.size());
    for (const std::shared_ptr<BookmarkedFolder>& folder : m_bookmarkedFolders)
        snapshot.grants.append({folder, folder->url, folder->data});
    return snapshot;
}

QList<FileNode> BaseLocalFilesService::itemsInCurrentFolder()
{
    // Reads on the calling thread and, unlike listCurrentFolder(), does not wait for a running
    // resolution.
    const LocalFilesListingResult result = listLocalFiles(snapshot(), false);
    for (const QString& line : result.printedLines)
        print(line);
    QList<FileNode> nodes;
    nodes.reserve(result.entries.size());
    for (const FileListingEntry& entry : result.entries)
        nodes << entry.node;
    return nodes;
}

void BaseLocalFilesService::listCurrentFolder(std::function<void(FolderListing)> completion)
{
    if (!completion)
        return;
    // Listed now, the granted folders would show as missing.
    if (m_resolving > 0) {
        // Goes through listCurrentFolder() again rather than listing directly, so the count is
        // checked afresh and the snapshot shows the position at that later time. The queue is a
        // member, so a waiting listing is dropped along with the service.
        m_listingsAfterResolving.append([this, completion = std::move(completion)]() mutable {
            listCurrentFolder(std::move(completion));
        });
        return;
    }
    // The snapshot is taken now, on the main thread. The job does not capture the service, so the
    // completion can still run after the service is gone.
    platform::BackgroundQueue::async([snapshot = snapshot(), completion = std::move(completion)]() mutable {
        LocalFilesListingResult result = listLocalFiles(snapshot, true);
        // The path travels back with the entries because the selection may have moved on by then;
        // the receiver can tell which position was listed.
        platform::MainQueue::async([path = std::move(snapshot.selectedPath), result = std::move(result),
                                    completion = std::move(completion)]() mutable {
            for (const QString& line : std::as_const(result.printedLines))
                print(line);
            completion(FolderListing{std::move(path), std::move(result.entries)});
        });
    });
}

} // namespace lumivast
