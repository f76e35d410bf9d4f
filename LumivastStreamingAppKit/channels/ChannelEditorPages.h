#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"

#include <QList>

#include <memory>

namespace lumivast {

namespace platform {
class TabViewController;
}

// Closes the channel editors a tab controller shows: their pages leave the tabs (and are deleted
// once the event loop gets to them) and every editor coordinator leaves `children`, the other
// children keeping their order. Tabs may be none.
void removeChannelEditors(platform::TabViewController* tabs, QList<std::shared_ptr<ViewControllerCoordinator>>& children);

} // namespace lumivast
