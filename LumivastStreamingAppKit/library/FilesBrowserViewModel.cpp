/*
 * Serves the rows of the local files list from a cached listing of the service's selected path.
 * Choosing a folder or the back row just sets that path on the service; the new rows come round
 * through the service's change notice, which drops the cache, starts a listing and ends in a
 * reload of the list. The cache, the generation and the pending flag belong together: code that
 * drops the cache has to raise the generation before it asks again.
 */
#include "LumivastStreamingAppKit/library/FilesBrowserViewModel.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

std::shared_ptr<FilesBrowserViewModel> FilesBrowserViewModel::make(std::shared_ptr<LocalFilesService> localFilesService,
                                                                   platform::Property<EditMode> editMode)
{
    // The constructor is private, out of reach of std::make_shared, hence the plain new. Observing
    // has to wait until the shared_ptr exists, since the observer is registered through it.
    std::shared_ptr<FilesBrowserViewModel> viewModel(new FilesBrowserViewModel(std::move(localFilesService), std::move(editMode)));
    viewModel->m_serviceObservation = viewModel->m_localFilesService->onChangeObservationCenter().addObserver(
        viewModel, [](FilesBrowserViewModel& self, LocalFilesService*, std::monostate) { self.localFilesServiceDidChange(); });
    return viewModel;
}

FilesBrowserViewModel::FilesBrowserViewModel(std::shared_ptr<LocalFilesService> localFilesService,
                                             platform::Property<EditMode> editMode)
    : m_localFilesService(std::move(localFilesService)), m_editMode(std::move(editMode))
{
}

void FilesBrowserViewModel::setModernViewController(platform::WeakReference<FilesBrowserList> list)
{
    m_modernViewController = std::move(list);
    reloadModernViewController();
}

QList<FileListingEntry> FilesBrowserViewModel::items()
{
    if (m_memoizedItemsInCurrentFolder)
        return *m_memoizedItemsInCurrentFolder;
    // Without this check, each call made while a listing is being read would start another one.
    if (!m_isRequestPending)
        requestItems();
    return {};
}

std::shared_ptr<FileCollectionViewItemViewModel> FilesBrowserViewModel::cellViewModel(int index)
{
    if (!m_memoizedItemsInCurrentFolder || index < 0 || index >= m_memoizedItemsInCurrentFolder->size())
        return nullptr;
    return std::make_shared<FileCollectionViewItemViewModel>(m_memoizedItemsInCurrentFolder->at(index), m_editMode,
                                                             weakReference());
}

void FilesBrowserViewModel::didSelectItem(int index)
{
    if (!m_memoizedItemsInCurrentFolder || index < 0 || index >= m_memoizedItemsInCurrentFolder->size())
        return;
    // Taken as a copy because setting the path can lead to localFilesServiceDidChange(), which
    // destroys the list a reference would point into.
    const FileListingEntry entry = m_memoizedItemsInCurrentFolder->at(index);
    if (entry.node.asParent()) {
        QList<platform::Url> path = m_localFilesService->selectedPath();
        // removeLast() must not be called on an empty list. Otherwise it drops the innermost
        // folder: a path of A, B becomes A.
        if (!path.isEmpty()) {
            path.removeLast();
            m_localFilesService->setSelectedPath(path);
        }
    } else if (entry.node.isAddFolder()) {
        platform::standardOutput(QStringLiteral("Add folder"));
        platform::standardOutput(QStringLiteral("Should add Folder"));
        m_localFilesService->addFolder();
    } else if (const FileNode::Item* item = entry.node.asItem()) {
        if (entry.isDirectory) {
            QList<platform::Url> path = m_localFilesService->selectedPath();
            path.append(item->item);
            m_localFilesService->setSelectedPath(path);
        } else if (FilesBrowserViewModelDelegate* delegate = m_delegate.get()) {
            delegate->didSelectFile(item->item, item->root);
        }
    }
}

void FilesBrowserViewModel::localFilesServiceDidChange()
{
    platform::standardOutput(QStringLiteral("local files service changed-> ") + describeUrls(m_localFilesService->selectedPath()));
    m_memoizedItemsInCurrentFolder.reset();
    // Raised before the request, which captures the new value. If the request of generation 0 is
    // still being read when this makes it 1, the answer for 0 is ignored and the one for 1 is
    // kept.
    ++m_generation;
    requestItems();
}

void FilesBrowserViewModel::removeNode(const FileNode& node)
{
    m_localFilesService->remove(node);
}

void FilesBrowserViewModel::requestItems()
{
    m_isRequestPending = true;
    const std::uint64_t generation = m_generation;
    // Held weakly so that a listing still being read does not keep a closed page's view model
    // alive.
    const std::weak_ptr<FilesBrowserViewModel> weakSelf = weak_from_this();
    m_localFilesService->listCurrentFolder([weakSelf, generation](FolderListing listing) {
        const std::shared_ptr<FilesBrowserViewModel> self = weakSelf.lock();
        // An answer for a position left meanwhile: the latest request's answer follows.
        if (!self || generation != self->m_generation)
            return;
        // An ignored answer leaves the flag set, as a newer request is still open. Flag and rows
        // are updated before the reload, so that items() called from it returns the new rows.
        self->m_isRequestPending = false;
        self->m_memoizedItemsInCurrentFolder = std::move(listing.entries);
        self->reloadModernViewController();
    });
}

void FilesBrowserViewModel::reloadModernViewController()
{
    if (FilesBrowserList* controller = modernViewController())
        controller->reloadData();
}

} // namespace lumivast
