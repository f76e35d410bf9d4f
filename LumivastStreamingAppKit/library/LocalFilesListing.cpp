/*
 * Turns a snapshot of the granted folders and the current position into the rows of the file
 * browser. listLocalFiles() lists the grants when no folder is selected; otherwise it starts
 * access to the root folder, reads one level of the current folder, sorts it and stops the access
 * again. Problems are collected as lines in the result instead of being thrown or printed here.
 * Icon names are looked up through a finder that lives for one call, so calls on different threads
 * share no cache.
 */
#include "LumivastStreamingAppKit/library/LocalFilesListing.h"

#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/FolderGrants.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace lumivast {

namespace {

struct IconNames {
    QString name;
    QString generic;
};

// One QMimeDatabase look-up per kind of entry: a folder of films asks for a few suffixes only.
class IconNameFinder {
public:
    IconNames folder()
    {
        if (!m_folder)
            m_folder = namesOf(m_database.mimeTypeForName(QStringLiteral("inode/directory")));
        return *m_folder;
    }

    // The first file seen with a suffix decides for the later ones: after "a.mp4" has been looked
    // up, "b.mp4" takes the stored names. MatchExtension goes by the name and does not open the
    // file.
    IconNames file(const QString& name, const QString& lowerSuffix)
    {
        const auto found = m_bySuffix.constFind(lowerSuffix);
        if (found != m_bySuffix.constEnd())
            return *found;
        const IconNames names = namesOf(m_database.mimeTypeForFile(name, QMimeDatabase::MatchExtension));
        m_bySuffix.insert(lowerSuffix, names);
        return names;
    }

private:
    static IconNames namesOf(const QMimeType& type) { return {type.iconName(), type.genericIconName()}; }

    QMimeDatabase m_database;
    std::optional<IconNames> m_folder;
    QHash<QString, IconNames> m_bySuffix;
};

// The last suffix of a name, lower-cased; "" for none ("film", "film.").
QString lowerSuffix(const QString& name)
{
    // "Film.MP4" gives "mp4" and "a.b.mkv" gives "mkv". For "film." the dot is the last character,
    // so mid() returns an empty string.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

struct FolderEntry {
    QString name;
    bool isDirectory = false;
    QString suffix;
    // The composed form's code points, computed once for the sort.
    QList<uint> sortKey;
};

// A strict order, as std::sort needs: two entries with equal keys come before each other in
// neither direction. Comparing code points differs from comparing QString's UTF-16 units: U+FF01
// sorts before U+1F600 here, while the latter's first unit, 0xD83D, is below 0xFF01.
bool comesBefore(const FolderEntry& a, const FolderEntry& b)
{
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    return std::lexicographical_compare(a.sortKey.begin(), a.sortKey.end(), b.sortKey.begin(), b.sortKey.end());
}

struct FolderRead {
    QList<FolderEntry> entries;
    std::optional<QString> error;
};

// One level of the folder: what the browser may show of it, unsorted.
FolderRead readFolder(const QString& path)
{
    namespace fs = std::filesystem;
    const QStringList& playable = playableMediaExtensions();
    FolderRead read;
    std::error_code error;
    // With an error code the iterator does not throw; a folder that cannot be opened sets `error`
    // and the loop below never runs.
    fs::directory_iterator entries(fs::path(QFile::encodeName(path).toStdString()), error);
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(entries->path().filename().native()));
        if (name.startsWith(u'.'))
            continue;
        // Follows links; an entry whose type cannot be read counts as no folder.
        std::error_code typeError;
        // The type has an error code of its own, because a failure put in `error` would end the
        // loop and lose the whole folder for one entry.
        const bool isDirectory = entries->is_directory(typeError);
        QString suffix = lowerSuffix(name);
        if (!isDirectory && !playable.contains(suffix))
            continue;
        // The key is composed but `name` keeps the spelling on disk, which the path of the row is
        // built from. An "é" stored as one code point or as "e" plus an accent thus gets the same
        // key.
        read.entries.append({name, isDirectory, std::move(suffix), name.normalized(QString::NormalizationForm_C).toUcs4()});
    }
    if (error) {
        // A read that fails part-way gives no entries at all, so a partial folder is never shown
        // as if it were complete.
        read.entries.clear();
        read.error = QStringLiteral("The folder %1 could not be read: %2")
                         .arg(platform::quotedForLog(path), QString::fromLocal8Bit(error.message()));
    }
    return read;
}

QString joinedPath(const QString& folder, const QString& name)
{
    // The root folder already ends with a slash: "/" and "films" give "/films", not "//films".
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void listTopLevel(const LocalFilesSnapshot& snapshot, IconNameFinder* icons, LocalFilesListingResult& result)
{
    // Kept apart during the single pass over the grants and appended afterwards, which puts them
    // below the readable folders with both groups in stored order.
    QList<FileListingEntry> missing;
    for (const LocalFilesSnapshot::Grant& grant : snapshot.grants) {
        if (grant.url && platform::FolderGrants::canAccess(grant.url->localPath())) {
            const IconNames names = icons ? icons->folder() : IconNames();
            // A granted folder is its own root, hence the same URL twice; the rows inside it carry
            // the granted folder as the second one.
            result.entries.append({FileNode::url(*grant.url, *grant.url), true, names.name, names.generic});
        } else {
            missing.append({FileNode::missing(grant.folder, lastKnownFolderName(grant)), true, {}, {}});
        }
    }
    result.entries.append(missing);
    result.entries.append({FileNode::addFolder(), false, {}, {}});
}

void listFolder(const LocalFilesSnapshot& snapshot, IconNameFinder* icons, LocalFilesListingResult& result)
{
    // Needs a non-empty selectedPath. The first URL is the granted folder and the last the one
    // shown; they are the same directly inside the granted folder.
    const platform::Url& root = snapshot.selectedPath.first();
    const platform::Url& current = snapshot.selectedPath.last();
    const QString rootPath = root.localPath();
    // A failed start takes no count: stopping then would end another user's access to the root.
    const bool accessing = platform::FolderGrants::startAccessing(rootPath);
    if (!accessing)
        result.printedLines << QStringLiteral("Could not start accessing bookmark ") + current.absoluteString();

    const QString currentPath = current.localPath();
    // An error does not return early: the steps below then work on an empty list, and the access
    // started above is still stopped at the end.
    FolderRead read = readFolder(currentPath);
    if (read.error)
        result.printedLines << *read.error;
    std::sort(read.entries.begin(), read.entries.end(), comesBefore);

    result.entries.reserve(read.entries.size() + 1);
    result.entries.append({FileNode::parent(current), false, {}, {}});
    for (const FolderEntry& entry : std::as_const(read.entries)) {
        const IconNames names = !icons ? IconNames() : entry.isDirectory ? icons->folder() : icons->file(entry.name, entry.suffix);
        result.entries.append({FileNode::url(platform::Url::fileUrl(joinedPath(currentPath, entry.name), entry.isDirectory), root),
                               entry.isDirectory, names.name, names.generic});
    }

    if (accessing)
        platform::FolderGrants::stopAccessing(rootPath);
}

} // namespace

QString lastKnownFolderName(const LocalFilesSnapshot::Grant& grant)
{
    // The resolved location wins over the path recorded in the grant's data.
    if (grant.url)
        return grant.url->lastPathComponent();
    const std::optional<QString> path = platform::FolderGrants::recordedPath(grant.data);
    if (!path)
        return {};
    // fileName() is empty for a path that ends with a slash, such as "/"; the whole path is shown
    // then.
    const QString name = QFileInfo(*path).fileName();
    return name.isEmpty() ? *path : name;
}

LocalFilesListingResult listLocalFiles(const LocalFilesSnapshot& snapshot, bool withIconNames)
{
    LocalFilesListingResult result;
    // Stays empty when no icon names are wanted, so no MIME database is set up; the helpers get a
    // null pointer and leave the names empty.
    std::optional<IconNameFinder> icons;
    if (withIconNames)
        icons.emplace();
    if (snapshot.selectedPath.isEmpty())
        listTopLevel(snapshot, icons ? &*icons : nullptr, result);
    else
        listFolder(snapshot, icons ? &*icons : nullptr, result);
    return result;
}

} // namespace lumivast
