/*
 * Builds the icon picker, presents it as a sheet and carries its outcome to whoever opened it. The
 * factory supplies the root widget and a view model fed with the favicon service from the
 * resolver. start() makes the coordinator the view model's weak delegate, so a pick or a cancel
 * comes back here, where the sheet is dismissed and the coordinator's own delegate is told.
 */
#include "LumivastStreamingAppKit/channels/IconPickerViewControllerCoordinator.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"

namespace lumivast {

LVIconPickerControllerFactory::LVIconPickerControllerFactory(QWidget* rootViewController, platform::Url iconUrl,
                                                             std::shared_ptr<di::Resolver> resolver)
    : m_rootViewController(rootViewController),
      m_iconUrl(std::move(iconUrl)),
      m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
}

std::shared_ptr<FavIconDownloadService> LVIconPickerControllerFactory::favIconDownloadService() const
{
    return Requirement<FavIconDownloadService>(m_resolver).get();
}

// Each call makes a fresh view model, whose constructor starts a favicon lookup at once.
std::shared_ptr<IconPickerViewControllerViewModel> LVIconPickerControllerFactory::makeViewModel() const
{
    return std::make_shared<IconPickerViewControllerViewModel>(m_iconUrl, favIconDownloadService());
}

// The root is read through m_factory, since the parameter has been moved from by then. This relies
// on m_factory being declared before m_rootViewController, and the factory must not be null.
IconPickerViewControllerCoordinator::IconPickerViewControllerCoordinator(std::shared_ptr<IconPickerControllerFactory> factory)
    : m_factory(std::move(factory)), m_rootViewController(m_factory->rootViewController())
{
}

IconPickerViewControllerCoordinator::~IconPickerViewControllerCoordinator()
{
    if (QWidget* sheet = viewController())
        platform::dismissSheet(sheet);
}

void IconPickerViewControllerCoordinator::start()
{
    // A repeated start() presents the existing sheet with its view model, so the favicons are not
    // looked up again.
    if (!viewController()) {
        std::unique_ptr<IconPickerViewController> controller = IconPickerViewController::instantiate(QStringLiteral("SiteSelector"));
        std::shared_ptr<IconPickerViewControllerViewModel> model = m_factory->makeViewModel();
        model->setDelegate(IconPickerControllerViewModelDelegate::weakReference());
        controller->setViewModel(std::move(model));
        // The raw pointer is handed over with release(); otherwise the unique_ptr would delete the
        // sheet at the end of this block.
        setViewController(controller.release());
    }
    platform::presentAsSheet(viewController(), m_rootViewController);
}

void IconPickerViewControllerCoordinator::iconPickerViewModelDidCancel()
{
    if (QWidget* sheet = viewController())
        platform::dismissSheet(sheet);
    // Telling the delegate comes last, as nothing of the coordinator is touched after it.
    if (IconPickerControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->iconPickerCoordinatorDidFinish();
}

void IconPickerViewControllerCoordinator::iconPickerViewModelDidSelect(const QImage& image)
{
    // The delegate may drop this coordinator on either call.
    const platform::WeakReference<IconPickerControllerCoordinatorDelegate> delegate = m_delegate;
    // Local copies of the sheet and the delegate reference are used from here on, so no member is
    // read once the first call has been made. The QPointer turns null if the sheet is deleted
    // meanwhile.
    QPointer<QWidget> sheet = viewController();
    if (IconPickerControllerCoordinatorDelegate* owner = delegate.get())
        owner->iconPickerCoordinatorDidSelect(image);
    if (sheet)
        platform::dismissSheet(sheet);
    // The weak reference is resolved again because its target may have gone during the first call.
    if (IconPickerControllerCoordinatorDelegate* owner = delegate.get())
        owner->iconPickerCoordinatorDidFinish();
}

} // namespace lumivast
