#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/library/FilesViewModel.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class NavigationService;

// Hears that the page handed a file to the window: whoever shows the page closes it.
class FilesViewControllerCoordinatorDelegate : public platform::WeaklyReferenced<FilesViewControllerCoordinatorDelegate> {
public:
    virtual ~FilesViewControllerCoordinatorDelegate() = default;

    virtual void filesViewControllerCoordinatorDidOpenFile() = 0;
};

// The coordinator of the local files page: it shows the page inside a container and has a
// chosen file opened by the main window that hosts the page. Main thread only.
class FilesViewControllerCoordinator : public ViewControllerCoordinator, public FilesViewModelDelegate {
public:
    // `navigationService` is the hosting window's, held weakly: once the window is gone, a chosen
    // file opens nowhere. Services are looked up in `resolver` (the main container when none).
    FilesViewControllerCoordinator(QWidget* rootViewController, platform::Property<EditMode> editMode,
                                   std::weak_ptr<NavigationService> navigationService,
                                   std::shared_ptr<di::Resolver> resolver = nullptr);

    QWidget* rootViewController() const { return m_rootViewController; }
    const platform::Property<EditMode>& editMode() const { return m_editMode; }
    const std::shared_ptr<FilesViewModel>& filesViewModel() const { return m_filesViewModel; }
    FilesViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<FilesViewControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    // The first start makes the page, with a view model over this edit mode whose delegate is
    // this coordinator, and lays it out to fill the container; later starts do nothing.
    void start() override;

    // ---- FilesViewModelDelegate: the file is requested as a local-file navigation, through its
    // granted folder, on the hosting window; then the delegate hears of it. Without a registered
    // LocalFilesService nothing happens.
    void didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder) override;

private:
    QPointer<QWidget> m_rootViewController;
    platform::Property<EditMode> m_editMode;
    std::weak_ptr<NavigationService> m_navigationService;
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<FilesViewModel> m_filesViewModel;
    platform::WeakReference<FilesViewControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
