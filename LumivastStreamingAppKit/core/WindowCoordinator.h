#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QList>

#include <memory>

namespace lumivast {

// Drives one window: keeps its window controller, the coordinators of its content and those of
// the windows that belong to it (such as a main window's channel selector). A coordinator owns
// everything it keeps; its delegate, toward its parent, is held weakly. Each class has a start
// operation of its own. Main thread only.
class WindowCoordinator {
public:
    virtual ~WindowCoordinator() = default;

    template <class T>
    std::shared_ptr<T> childCoordinator() const
    {
        return firstCoordinatorOfType<T>(childCoordinators);
    }

    // None until the coordinator has made it.
    std::shared_ptr<platform::WindowController> windowController;
    QList<std::shared_ptr<ViewControllerCoordinator>> childCoordinators;
    QList<std::shared_ptr<WindowCoordinator>> childWindowCoordinators;
};

} // namespace lumivast
