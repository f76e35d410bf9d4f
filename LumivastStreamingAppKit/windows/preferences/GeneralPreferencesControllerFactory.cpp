/*
 * Each call makes another general pane from its storyboard and hands it to the caller, who owns it
 * through the returned pointer.
 */
#include "LumivastStreamingAppKit/windows/preferences/GeneralPreferencesControllerFactory.h"

#include "LumivastStreamingAppKit/windows/preferences/GeneralGlobalPreferencesViewController.h"

namespace lumivast {

std::unique_ptr<GeneralGlobalPreferencesViewController> LVGeneralPreferencesControllerFactory::makeGeneralPreferencesViewController() const
{
    return GeneralGlobalPreferencesViewController::instantiate(QStringLiteral("GlobalPreferences"));
}

} // namespace lumivast
