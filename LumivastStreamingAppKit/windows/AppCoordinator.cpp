#include "LumivastStreamingAppKit/windows/AppCoordinator.h"

#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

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
