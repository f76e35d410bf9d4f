/*
 * Builds the local files page on start and carries a chosen file out of it. A choice arrives from
 * the page's view model, is wrapped with its granted folder into an accessor by the service, and
 * goes to the window's navigation service. The page and its view model do not exist before
 * start().
 */
#include "LumivastStreamingAppKit/library/FilesViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/library/FilesViewController.h"

#include <QVBoxLayout>

namespace lumivast {

FilesViewControllerCoordinator::FilesViewControllerCoordinator(QWidget* rootViewController, platform::Property<EditMode> editMode,
                                                               std::weak_ptr<NavigationService> navigationService,
                                                               std::shared_ptr<di::Resolver> resolver)
    : m_rootViewController(rootViewController),
      m_editMode(std::move(editMode)),
      m_navigationService(std::move(navigationService)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

void FilesViewControllerCoordinator::start()
{
    // The page itself marks the coordinator as started, so a repeated call cannot add a second one
    // to the container.
    if (viewController())
        return;
    m_filesViewModel = std::make_shared<FilesViewModel>(m_editMode, m_resolver);
    m_filesViewModel->setDelegate(FilesViewModelDelegate::weakReference());
    auto* page = new FilesViewController(m_filesViewModel);
    setViewController(page);
    // The QPointer is null once the container has been destroyed; the page is then made but placed
    // nowhere.
    if (QWidget* root = m_rootViewController) {
        QLayout* layout = root->layout();
        // A layout the container already has is used with its own margins; just a newly made one
        // gets zero margins.
        if (!layout) {
            layout = new QVBoxLayout(root);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(page);
    }
}

void FilesViewControllerCoordinator::didSelectFile(const platform::Url& file, const std::optional<platform::Url>& folder)
{
    const std::shared_ptr<LocalFilesService> localFilesService = m_resolver->require<LocalFilesService>();
    if (!localFilesService)
        return;
    const std::shared_ptr<LocalFileAccessor> accessor = localFilesService->makeFileAccessor(file, folder);
    if (const std::shared_ptr<NavigationService> navigationService = m_navigationService.lock())
        navigationService->requestNavigation(Navigation::localFile(accessor));
    // Told last, since it may close the page in response, and told even when the window is gone
    // and no navigation was requested.
    if (FilesViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->filesViewControllerCoordinatorDidOpenFile();
}

} // namespace lumivast
