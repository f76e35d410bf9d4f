#pragma once

#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QList>
#include <QWidget>

#include <memory>

namespace lumivast {

// The first coordinator of the list, in list order, that is a T (a subclass of T counts);
// none when no element is.
template <class T, class Coordinator>
std::shared_ptr<T> firstCoordinatorOfType(const QList<std::shared_ptr<Coordinator>>& coordinators)
{
    for (const std::shared_ptr<Coordinator>& coordinator : coordinators) {
        if (auto match = std::dynamic_pointer_cast<T>(coordinator))
            return match;
    }
    return nullptr;
}

// Drives one screen: makes its view controller (a widget), keeps the coordinators of the
// screens inside it, and starts them. An owner finds a child with childCoordinator<T>(); when
// there is none it makes one, appends it and starts it; to remove a screen it drops every child
// of that class from the list, which releases them. Main thread only.
class ViewControllerCoordinator {
public:
    // The view controller still there is deleted (see platform::OwnedWidget).
    virtual ~ViewControllerCoordinator() = default;

    // Makes the view controller (as a rule once, through a factory) and shows, embeds or
    // presents it.
    virtual void start() = 0;

    // None until start() has made it, and once Qt has deleted it.
    QWidget* viewController() const { return m_viewController.get(); }
    // Takes ownership of the controller, even after it was given a Qt parent, and deletes the
    // previous one.
    void setViewController(QWidget* controller) { m_viewController.reset(controller); }

    template <class T>
    std::shared_ptr<T> childCoordinator() const
    {
        return firstCoordinatorOfType<T>(childCoordinators);
    }

    // The coordinators of the screens embedded in or presented from this one; it owns them.
    QList<std::shared_ptr<ViewControllerCoordinator>> childCoordinators;

private:
    platform::OwnedWidget<QWidget> m_viewController;
};

} // namespace lumivast
