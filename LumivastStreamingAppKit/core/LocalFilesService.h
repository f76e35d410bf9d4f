#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/FileNode.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace lumivast {

class LocalFilesService;

// The change carries nothing: observers read the service again.
using LocalFilesObservationCenter = ObservationCenter<LocalFilesService*, std::monostate>;

// One row of a listing with what showing it needs, found while listing so that drawing the row
// asks nothing of the disk.
struct FileListingEntry {
    FileNode node;
    // A folder, or a link to one.
    bool isDirectory = false;
    // The icon theme's names for the entry's type, the exact one and the generic one; empty for
    // the rows that have images of their own (back, add, missing).
    QString iconName;
    QString genericIconName;
};

// A listing made away from the main thread, for the position it was asked at.
struct FolderListing {
    QList<platform::Url> selectedPath;
    QList<FileListingEntry> entries;
};

// The keeper of the folders the user granted and of the local-files browser's position among
// them. A navigation to a local file needs one to be registered in the container. Main thread
// only, except where said.
class LocalFilesService {
public:
    virtual ~LocalFilesService() = default;

    // Told after every assignment of the position and after a folder was added or removed.
    virtual LocalFilesObservationCenter& onChangeObservationCenter() = 0;

    // The browser's position: empty at the top level, else the granted folder browsing started
    // in, then each folder chosen inside the one before.
    virtual const QList<platform::Url>& selectedPath() const = 0;
    // Every assignment tells the observers once, equal or not.
    virtual void setSelectedPath(const QList<platform::Url>& path) = 0;

    virtual void saveBookmarkedFolders() = 0;
    virtual void loadBookmarkedFolders() = 0;
    // Asks the user for a folder and grants it.
    virtual void addFolder() = 0;
    // Removes the granted folder the row stands for; other rows remove nothing.
    virtual void remove(const FileNode& node) = 0;
    // The rows of the current position, read now on the calling thread.
    virtual QList<FileNode> itemsInCurrentFolder() = 0;
    // The rows of the current position, read on the background pool; `completion` gets them on
    // the main thread, with the position they were read for.
    virtual void listCurrentFolder(std::function<void(FolderListing)> completion) = 0;

    // A new accessor for the file, reached through `folder` when given. Touches no file.
    std::shared_ptr<LocalFileAccessor> makeFileAccessor(const platform::Url& url,
                                                        const std::optional<platform::Url>& folder) const
    {
        return std::make_shared<SecuredLocalFileAccessor>(url, folder);
    }
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, LocalFilesService)

// A list of URLs as the local-files code prints it: "[file:///a/, file:///b/]".
QString describeUrls(const QList<platform::Url>& urls);

} // namespace lumivast
