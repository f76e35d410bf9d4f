#pragma once

#include "LumivastStreamingAppKit/playback/PIPService.h"

#include <memory>
#include <optional>

namespace lumivast {

class AppCoordinator;
class MainMenu;
class PersistenceService;

// Rebuilds the main menu's "Channels" menu from the stored channels (see channelMenuEntries()):
// its entries open their channel in the current window through the app coordinator's
// handleChannelSelection(). Beyond ten channels it ends with " Show All" (the coordinator's
// openLocation()), but only while there is a current main window and it is not in
// picture-in-picture: `currentMainWindowPIPState` is that window's state, none without one.
// Without entries the menu is disabled, enabled again with its first entry. Nothing changes
// without a "Channels" menu or without a persistence service. The entries hold
// the coordinator weakly. Main thread only.
void rebuildChannelsMenu(MainMenu& mainMenu, const std::shared_ptr<PersistenceService>& persistenceService,
                         const std::optional<PIPState>& currentMainWindowPIPState,
                         const std::weak_ptr<AppCoordinator>& appCoordinator);

} // namespace lumivast
