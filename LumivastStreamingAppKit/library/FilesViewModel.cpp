/*
 * Stands between the files list and the page's delegate: it makes the list's view model on demand,
 * gives it the shared edit mode and hands file choices on.
 */
#include "LumivastStreamingAppKit/library/FilesViewModel.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"

namespace lumivast {

FilesViewModel::FilesViewModel(platform::Property<EditMode> editMode, std::shared_ptr<di::Resolver> resolver)
    : m_editMode(std::move(editMode)), m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

std::shared_ptr<FilesBrowserViewModel> FilesViewModel::filesBrowserViewModel()
{
    if (m_filesBrowserViewModel)
        return m_filesBrowserViewModel;
    std::shared_ptr<LocalFilesService> localFilesService = m_resolver->require<LocalFilesService>();
    // A failed lookup is not remembered, so a later call tries again and can succeed once the
    // service is registered.
    if (!localFilesService)
        return nullptr;
    m_filesBrowserViewModel = FilesBrowserViewModel::make(std::move(localFilesService), m_editMode);
    m_filesBrowserViewModel->setDelegate(FilesBrowserViewModelDelegate::weakReference());
    return m_filesBrowserViewModel;
}

void FilesViewModel::didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder)
{
    if (FilesViewModelDelegate* delegate = m_delegate.get())
        delegate->didSelectFile(file, folder);
}

} // namespace lumivast
