/*
 * Makes the general preferences view controller under the name "GlobalPreferences" and passes its
 * ownership to the caller through the returned pointer.
 */
#include "LumivastStreamingAppKit/lifecycle/preferences/GeneralPreferencesControllerFactory.h"

#include "LumivastStreamingAppKit/lifecycle/preferences/GeneralGlobalPreferencesViewController.h"

namespace lumivast {

std::unique_ptr<GeneralGlobalPreferencesViewController> LVGeneralPreferencesControllerFactory::makeGeneralPreferencesViewController() const
{
    return GeneralGlobalPreferencesViewController::instantiate(QStringLiteral("GlobalPreferences"));
}

} // namespace lumivast
