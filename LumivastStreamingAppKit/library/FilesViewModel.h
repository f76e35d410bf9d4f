#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/library/FilesBrowserViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <memory>
#include <optional>

namespace lumivast {

// Where the page sends a chosen file: its coordinator.
class FilesViewModelDelegate : public platform::WeaklyReferenced<FilesViewModelDelegate> {
public:
    virtual ~FilesViewModelDelegate() = default;

    virtual void didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder) = 0;
};

// The view model of the local files page: the edit mode it shares with its list, and the list's
// view model. Main thread only.
class FilesViewModel : public FilesBrowserViewModelDelegate {
public:
    // The list's service is looked up in `resolver` (the main container when none).
    explicit FilesViewModel(platform::Property<EditMode> editMode, std::shared_ptr<di::Resolver> resolver = nullptr);

    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    FilesViewModelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<FilesViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    // Made at the first call with the registered LocalFilesService, this page's edit mode and
    // this view model as its delegate, then kept; none while no LocalFilesService is registered.
    std::shared_ptr<FilesBrowserViewModel> filesBrowserViewModel();

    // ---- FilesBrowserViewModelDelegate: passed on to the delegate as it came.
    void didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder) override;

private:
    platform::Property<EditMode> m_editMode;
    std::shared_ptr<di::Resolver> m_resolver;
    platform::WeakReference<FilesViewModelDelegate> m_delegate;
    std::shared_ptr<FilesBrowserViewModel> m_filesBrowserViewModel;
};

} // namespace lumivast
