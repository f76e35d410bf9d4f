/*
 * Asks the current main window for its content coordinator, passing on null when there is no such
 * window, and releases windows by emptying the list of child coordinators.
 */
#include "LumivastStreamingAppKit/lifecycle/AppCoordinator.h"

#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/WindowOverlayView.h"

namespace lumivast {

std::shared_ptr<AppWindowContentViewControllerCoordinator> AppCoordinator::currentContentCoordinator()
{
    const std::shared_ptr<AppWindowControllerCoordinator> window = currentAppWindowCoordinator();
    return window ? window->contentCoordinator() : nullptr;
}

void AppCoordinator::releaseAllWindows()
{
    childCoordinators().clear();
}

} // namespace lumivast
