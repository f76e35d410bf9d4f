#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"

#include <QPointer>

#include <memory>

namespace lumivast {

class MainViewControllerFactory;

// Embeds the window's main view controller into a parent controller (the browser view
// controller). It has no children. Main thread only.
class MainViewControllerCoordinator : public ViewControllerCoordinator {
public:
    MainViewControllerCoordinator(QWidget* parentController, std::shared_ptr<MainViewControllerFactory> mainControllerFactory);

    // None once Qt has deleted it.
    QWidget* parentController() const { return m_parentController; }
    const std::shared_ptr<MainViewControllerFactory>& mainControllerFactory() const { return m_mainControllerFactory; }

    // The first start makes the controller, places it into the parent, filling it, and loads
    // it (which opens the first page); later starts do nothing. Without a parent the controller
    // is made and loaded but placed nowhere.
    void start() override;

private:
    QPointer<QWidget> m_parentController;
    std::shared_ptr<MainViewControllerFactory> m_mainControllerFactory;
};

} // namespace lumivast
