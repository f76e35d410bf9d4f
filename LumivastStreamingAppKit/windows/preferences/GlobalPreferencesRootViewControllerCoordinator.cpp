/*
 * Ties the shared tab property, the tab controller and the window together. create() subscribes to
 * the property; start() takes the tab controller, has a child coordinator add the general pane,
 * selects the current tab and fills the window. Later changes of the property reach the tabs
 * through selectTab().
 */
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootControllerFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesTabViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowController.h"

namespace lumivast {

std::shared_ptr<GlobalPreferencesRootViewControllerCoordinator> GlobalPreferencesRootViewControllerCoordinator::create(
    std::shared_ptr<GlobalPreferencesRootControllerFactory> factory)
{
    // The constructor is private, out of reach of std::make_shared, hence the plain new.
    std::shared_ptr<GlobalPreferencesRootViewControllerCoordinator> coordinator(
        new GlobalPreferencesRootViewControllerCoordinator(std::move(factory)));
    // A strong pointer in the subscription would keep the coordinator alive through its own
    // m_disposeBag.
    const std::weak_ptr<GlobalPreferencesRootViewControllerCoordinator> weak = coordinator;
    // The current tab arrives at once, while there is no tab controller yet: no effect.
    coordinator->m_disposeBag.add(coordinator->m_selectedTabObserver.observe([weak](const GlobalPreferenceTab& tab) {
        if (const auto self = weak.lock())
            self->selectTab(tab);
    }));
    return coordinator;
}

// The other members are read through m_factory, which must stay declared before them.
GlobalPreferencesRootViewControllerCoordinator::GlobalPreferencesRootViewControllerCoordinator(
    std::shared_ptr<GlobalPreferencesRootControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_selectedTabObserver(m_factory->selectedTabObserver()),
      m_windowController(m_factory->windowController())
{
}

GlobalPreferencesRootViewControllerCoordinator::~GlobalPreferencesRootViewControllerCoordinator()
{
    platform::standardOutput(QStringLiteral("--- Deinit preferences root coordinator"));
}

void GlobalPreferencesRootViewControllerCoordinator::selectTab(GlobalPreferenceTab tab)
{
    // The tab's raw value serves as the index, so panes have to be added in the order of those
    // values.
    if (auto* tabs = qobject_cast<GlobalPreferencesTabViewController*>(viewController()))
        tabs->setSelectedTabViewItemIndex(rawValue(tab));
}

void GlobalPreferencesRootViewControllerCoordinator::start()
{
    if (!viewController()) {
        setViewController(m_factory->preferencesTabController());
        // Comes before the selection below, which needs the tab to be there.
        startGeneralTab();
    }
    if (auto* tabs = qobject_cast<AnimatedFrameTabViewController*>(viewController()))
        tabs->setSelectedTabViewItemIndex(rawValue(m_selectedTabObserver.value()));
    // Repeated at every start, but the window controller ignores content it already holds.
    if (m_windowController)
        m_windowController->setContentViewController(viewController());
}

void GlobalPreferencesRootViewControllerCoordinator::startGeneralTab()
{
    std::shared_ptr<GeneralPreferencesViewControllerCoordinator> general =
        childCoordinator<GeneralPreferencesViewControllerCoordinator>();
    // A child from an earlier call is used again, and its start() does nothing once its pane
    // exists.
    if (!general) {
        general = m_factory->makeGeneralPreferencesCoordinator();
        childCoordinators.append(general);
    }
    general->start();
}

} // namespace lumivast
