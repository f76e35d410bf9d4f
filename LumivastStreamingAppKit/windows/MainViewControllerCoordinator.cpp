/*
 * Creates the window's main view controller through a factory, hands it to the coordinator base,
 * and embeds it in the parent widget when there is one.
 */
#include "LumivastStreamingAppKit/windows/MainViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"

namespace lumivast {

MainViewControllerCoordinator::MainViewControllerCoordinator(QWidget* parentController,
                                                             std::shared_ptr<MainViewControllerFactory> mainControllerFactory)
    : m_parentController(parentController), m_mainControllerFactory(std::move(mainControllerFactory))
{
}

void MainViewControllerCoordinator::start()
{
    if (viewController())
        return;
    MainViewController* controller = m_mainControllerFactory->makeMainViewController().release();
    setViewController(controller);
    if (m_parentController) {
        // Parenting comes first: the edges are pinned to the parent, and Qt then deletes the
        // controller with it.
        controller->setParent(m_parentController);
        platform::pinToSuperviewEdges(controller);
        controller->show();
    }
    controller->loadViewIfNeeded();
}

} // namespace lumivast
