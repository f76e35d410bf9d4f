/*
 * Builds the preferences window controller and the selected-tab property once, in the constructor,
 * and hands that same pair to each root controller factory it makes, so content built through
 * different factories still works on one window and one tab selection.
 */
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerFactory.h"

#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesRootControllerFactory.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowController.h"

namespace lumivast {

LVGlobalPreferencesWindowControllerFactory::LVGlobalPreferencesWindowControllerFactory(GlobalPreferenceTab selectedTab)
    : m_windowController(GlobalPreferencesWindowController::instantiate(QStringLiteral("GlobalPreferences"))),
      m_selectedTabObserver(selectedTab)
{
}

std::shared_ptr<GlobalPreferencesRootControllerFactory> LVGlobalPreferencesWindowControllerFactory::makeRootControllerFactory() const
{
    return std::make_shared<LVGlobalPreferencesRootControllerFactory>(m_windowController, m_selectedTabObserver);
}

} // namespace lumivast
