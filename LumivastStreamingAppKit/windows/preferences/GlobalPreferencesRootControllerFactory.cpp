/*
 * Makes the tab controller once, at construction, and gives the same one to the root coordinator
 * and to the general pane's factory, so the pane lands in the tabs that the window shows. The
 * factory keeps the tab controller; callers get plain pointers to it.
 */
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootControllerFactory.h"

#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesControllerFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesTabViewController.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowController.h"

namespace lumivast {

LVGlobalPreferencesRootControllerFactory::LVGlobalPreferencesRootControllerFactory(
    std::shared_ptr<GlobalPreferencesWindowController> windowController,
    platform::Property<GlobalPreferenceTab> selectedTabObserver)
    : m_preferencesTabController(
          GlobalPreferencesTabViewController::instantiate(QStringLiteral("GlobalPreferences")).release()),
      m_windowController(std::move(windowController)),
      m_selectedTabObserver(std::move(selectedTabObserver))
{
}

// Defined where the tab controller's type is complete; the header only forward declares it.
LVGlobalPreferencesRootControllerFactory::~LVGlobalPreferencesRootControllerFactory() = default;

GlobalPreferencesTabViewController* LVGlobalPreferencesRootControllerFactory::preferencesTabController() const
{
    return m_preferencesTabController.get();
}

std::shared_ptr<GeneralPreferencesViewControllerCoordinator>
LVGlobalPreferencesRootControllerFactory::makeGeneralPreferencesCoordinator() const
{
    // Nothing here remembers the result, so a second call would lead to a second pane in the same
    // tabs; startGeneralTab() looks for an existing child first.
    return std::make_shared<GeneralPreferencesViewControllerCoordinator>(
        std::make_shared<LVGeneralPreferencesControllerFactory>(m_preferencesTabController.get()));
}

} // namespace lumivast
