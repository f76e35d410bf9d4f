/*
 * Drops the list's shared ownership of each window coordinator; other holders keep theirs.
 */
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"

#include "LumivastStreamingAppKit/core/WindowCoordinator.h"

namespace lumivast {

void AppCoordinator::releaseAllWindows()
{
    childCoordinators().clear();
}

} // namespace lumivast
