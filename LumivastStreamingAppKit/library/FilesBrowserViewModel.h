#pragma once

#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationToken.h"
#include "LumivastStreamingAppKit/library/FileCollectionViewItemViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <optional>

namespace lumivast {


// Where the list sends a chosen file: the page's view model.
// The list that shows the rows, told to take them again when they change.
class FilesBrowserList : public platform::WeaklyReferenced<FilesBrowserList> {
public:
    virtual ~FilesBrowserList() = default;
    virtual void reloadData() = 0;
};

class FilesBrowserViewModelDelegate : public platform::WeaklyReferenced<FilesBrowserViewModelDelegate> {
public:
    virtual ~FilesBrowserViewModelDelegate() = default;

    // The file and the granted folder it was reached through.
    virtual void didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder) = 0;
};

// The view model of the local files list. Its position is the service's; it keeps only the
// listing of that position, which it has the service read away from the main thread: after each
// change of the service it prints "local files service changed-> <path>", drops its listing and
// asks for a new one; the answer reloads the list unless the position changed again meanwhile
// (each request has a generation, and only the latest one's answer is kept). Until the answer is
// there, the list shows what it showed and selecting does nothing. Main thread only.
class FilesBrowserViewModel : public FileCollectionViewItemViewModelDelegate,
                              public std::enable_shared_from_this<FilesBrowserViewModel> {
public:
    // Observes the service (weakly) from now on.
    static std::shared_ptr<FilesBrowserViewModel> make(std::shared_ptr<LocalFilesService> localFilesService,
                                                       platform::Property<EditMode> editMode);
    FilesBrowserViewModel(const FilesBrowserViewModel&) = delete;
    FilesBrowserViewModel& operator=(const FilesBrowserViewModel&) = delete;

    const std::shared_ptr<LocalFilesService>& localFilesService() const { return m_localFilesService; }
    const platform::Property<EditMode>& editMode() const { return m_editMode; }

    FilesBrowserViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<FilesBrowserViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // The list it reloads; setting one reloads it.
    FilesBrowserList* modernViewController() const { return m_modernViewController.get(); }
    void setModernViewController(platform::WeakReference<FilesBrowserList> list);

    // The rows of the current position; empty while they are being read (the first call asks
    // for them).
    QList<FileListingEntry> items();
    // Whether the rows of the current position are there.
    bool hasItems() const { return m_memoizedItemsInCurrentFolder.has_value(); }
    // A new view model for the row; none past the end or while the rows are being read.
    std::shared_ptr<FileCollectionViewItemViewModel> cellViewModel(int index);
    // The back row goes up one level, the add row adds a folder, a folder is entered, a file goes
    // to the delegate with its granted folder; a missing folder does nothing.
    void didSelectItem(int index);
    void localFilesServiceDidChange();

    // ---- FileCollectionViewItemViewModelDelegate
    void removeNode(const FileNode& node) override;

private:
    FilesBrowserViewModel(std::shared_ptr<LocalFilesService> localFilesService, platform::Property<EditMode> editMode);
    void requestItems();
    void reloadModernViewController();

    std::shared_ptr<LocalFilesService> m_localFilesService;
    platform::Property<EditMode> m_editMode;
    platform::WeakReference<FilesBrowserViewModelDelegate> m_delegate;
    platform::WeakReference<FilesBrowserList> m_modernViewController;
    std::optional<QList<FileListingEntry>> m_memoizedItemsInCurrentFolder;
    std::uint64_t m_generation = 0;
    bool m_isRequestPending = false;
    ObservationToken m_serviceObservation;
};

} // namespace lumivast
