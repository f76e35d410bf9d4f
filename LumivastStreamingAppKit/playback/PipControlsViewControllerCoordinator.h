#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace lumivast {

class PIPService;

// The window content coordinator, as the overlay controls reach it.
class PipControlsViewControllerCoordinatorDelegate
    : public platform::WeaklyReferenced<PipControlsViewControllerCoordinatorDelegate> {
public:
    virtual ~PipControlsViewControllerCoordinatorDelegate() = default;
    // Every window of the application goes out of sight.
    virtual void hideWindows() = 0;
    // The content settings panel, for the window the overlay is in.
    virtual void openContentSettings() = 0;
};

// Lays the overlay controls over a view (the content of a main window, which a
// picture-in-picture window borrows): a child of that view, centred horizontally and
// `bottomMargin` above its bottom edge, placed again whenever the view or the panel changes
// size, so the panel goes wherever the content goes. It answers the panel's questions and
// passes its requests up. Main thread only.
class PipControlsViewControllerCoordinator : public ViewControllerCoordinator, public PipControlsViewControllerDelegate {
public:
    static constexpr int bottomMargin = 12;

    // The panel gets `pipService`: the picture-in-picture service of the content's window.
    PipControlsViewControllerCoordinator(QWidget* rootViewController, std::shared_ptr<PIPService> pipService);
    ~PipControlsViewControllerCoordinator() override;

    PipControlsViewControllerCoordinatorDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<PipControlsViewControllerCoordinatorDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }

    // Makes the panel once and lays it over the root view; nothing once the root is gone.
    void start() override;

    QWidget* rootViewController() const { return m_rootViewController; }
    PipControlsViewController* pipControlsViewController() const;

    // ---- PipControlsViewControllerDelegate
    // Whether the pointer, read now, lies over the root view; none while the panel's window is
    // not on screen.
    std::optional<bool> isMouseInside() const override;
    void hideWindows() override;
    void openContentSettings() override;

private:
    void place();

    QPointer<QWidget> m_rootViewController;
    std::shared_ptr<PIPService> m_pipService;
    platform::WeakReference<PipControlsViewControllerCoordinatorDelegate> m_delegate;
    // Re-places the panel on the root's and the panel's resizes.
    std::unique_ptr<QObject> m_layoutWatcher;
};

} // namespace lumivast
