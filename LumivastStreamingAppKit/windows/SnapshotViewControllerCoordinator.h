#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/windows/SnapShotViewController.h"

#include <QImage>

#include <memory>

namespace lumivast {

class SnapshotControllerCoordinatorDelegate : public platform::WeaklyReferenced<SnapshotControllerCoordinatorDelegate> {
public:
    virtual ~SnapshotControllerCoordinatorDelegate() = default;

    // The user clicked the snapshot away; the coordinator has no controller any more.
    virtual void snapshotDismissed() = 0;
};

// Shows a still picture over a window's content until the user clicks it away. Main thread only.
class SnapshotViewControllerCoordinator : public ViewControllerCoordinator, public SnapShotViewControllerDelegate {
public:
    SnapshotViewControllerCoordinator(std::shared_ptr<platform::WindowController> windowController, QImage snapshot);

    const std::shared_ptr<platform::WindowController>& windowController() const { return m_windowController; }

    // Held weakly; none at first.
    platform::WeakReference<SnapshotControllerCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<SnapshotControllerCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    // Makes the snapshot controller once, with the picture, and lays it over the window's
    // content, when the window controller has a window.
    void start() override;

    // Tells the delegate, then drops the controller.
    void snapShotViewControllerClicked() override;

private:
    std::shared_ptr<platform::WindowController> m_windowController;
    QImage m_snapshot;
    platform::WeakReference<SnapshotControllerCoordinatorDelegate> m_delegate;
};

} // namespace lumivast
