#include "LumivastStreamingAppKit/windows/AppCoordinator.h"

#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

namespace lumivast {

std::shared_ptr<AppWindowContentViewControllerCoordinator> AppCoordinator::currentContentCoordinator()
{
    const std::shared_ptr<AppWindowControllerCoordinator> window = currentAppWindowCoordinator();
    return window ? window->contentCoordinator() : nullptr;
}

std::shared_ptr<PageCommands> AppCoordinator::currentPage()
{
    const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = currentContentCoordinator();
    return content ? std::shared_ptr<PageCommands>(content, &content->pageCommands()) : nullptr;
}

void AppCoordinator::releaseAllWindows()
{
    childCoordinators().clear();
}

} // namespace lumivast
