#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/windows/KeptOnTopWithMainWindows.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerFactory.h"

namespace lumivast {

GlobalPreferencesWindowControllerCoordinator::GlobalPreferencesWindowControllerCoordinator(
    std::shared_ptr<GlobalPreferencesWindowControllerFactory> factory)
    : m_factory(std::move(factory)), m_selectedTabObserver(m_factory->selectedTabObserver())
{
}

GlobalPreferencesWindowControllerCoordinator::~GlobalPreferencesWindowControllerCoordinator()
{
    platform::standardOutput(QStringLiteral("--- Deinit Global preference window controller coordinator"));
}

void GlobalPreferencesWindowControllerCoordinator::start()
{
    if (!windowController) {
        windowController = m_factory->windowController();
        startRootCoordinator();
        if (!windowController)
            return;
    }
    auto* controller = static_cast<GlobalPreferencesWindowController*>(windowController.get());
    QWidget* window = controller->window();
    if (!window)
        return;
    // Kept on top only beside main windows kept on top, in front of which it opens: otherwise a
    // window the user opens later (a main window's channel selector) comes in front of it.
    keepOnTopWithMainWindows(*window, OptionalRequirement<PreferencesService>().get());
    window->setPalette(style::vibrantDarkAppearance());
    window->setAutoFillBackground(true);
    // Centred once its content has given it a size, and again once shown: the window manager's
    // frame is known only then.
    window->adjustSize();
    platform::centreOnMainScreen(window);
    controller->showWindow();
    platform::centreOnMainScreen(window);
    controller->setDelegate(GlobalPreferencesWindowDelegate::weakReference());
}

void GlobalPreferencesWindowControllerCoordinator::startRootCoordinator()
{
    std::shared_ptr<GlobalPreferencesRootViewControllerCoordinator> root =
        childCoordinator<GlobalPreferencesRootViewControllerCoordinator>();
    if (!root) {
        root = GlobalPreferencesRootViewControllerCoordinator::create(m_factory->makeRootControllerFactory());
        childCoordinators.append(root);
    }
    root->start();
}

void GlobalPreferencesWindowControllerCoordinator::windowWillClose()
{
    stop();
}

void GlobalPreferencesWindowControllerCoordinator::stop()
{
    childCoordinators.clear();
    windowController.reset();
    // Last: the delegate may release this coordinator.
    if (GlobalPreferencesCoordinatorDelegate* delegate = m_delegate.get())
        delegate->globalPreferencesCoordinatorDidClose();
}

} // namespace lumivast
