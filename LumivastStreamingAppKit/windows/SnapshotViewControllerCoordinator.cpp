/*
 * Keeps one snapshot controller and attaches it to the window on start(). A click comes back
 * through the delegate call, is passed on, and ends with the controller being dropped.
 */
#include "LumivastStreamingAppKit/windows/SnapshotViewControllerCoordinator.h"

namespace lumivast {

SnapshotViewControllerCoordinator::SnapshotViewControllerCoordinator(
    std::shared_ptr<platform::WindowController> windowController, QImage snapshot)
    : m_windowController(std::move(windowController)), m_snapshot(std::move(snapshot))
{
}

void SnapshotViewControllerCoordinator::start()
{
    auto* controller = qobject_cast<SnapShotViewController*>(viewController());
    // A repeated start() reuses the existing controller and only attaches and shows it again.
    if (!controller) {
        std::unique_ptr<SnapShotViewController> made = SnapShotViewController::instantiate();
        made->setDelegate(weakReference());
        if (!m_snapshot.isNull())
            made->setSnapshot(m_snapshot);
        controller = made.release();
        setViewController(controller);
    }
    if (QWidget* window = m_windowController ? m_windowController->window() : nullptr) {
        controller->setParent(window);
        // Qt hides a widget when its parent changes, so it has to be shown explicitly.
        controller->show();
    }
}

void SnapshotViewControllerCoordinator::snapShotViewControllerClicked()
{
    // The delegate may let go of this coordinator, whose end drops the controller too.
    const platform::WeakReference<SnapShotViewControllerDelegate> self = weakReference();
    if (SnapshotControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->snapshotDismissed();
    // Empty when the delegate destroyed this coordinator, in which case no member may be touched.
    if (self)
        setViewController(nullptr);
}

} // namespace lumivast
