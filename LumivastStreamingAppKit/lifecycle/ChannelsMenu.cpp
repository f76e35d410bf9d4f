#include "LumivastStreamingAppKit/lifecycle/ChannelsMenu.h"

#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

namespace lumivast {

void rebuildChannelsMenu(MainMenu& mainMenu, const std::shared_ptr<PersistenceService>& persistenceService,
                         const std::optional<PIPState>& currentMainWindowPIPState,
                         const std::weak_ptr<AppCoordinator>& appCoordinator)
{
    QMenu* menu = mainMenu.menu(QStringLiteral("Channels"));
    if (!menu || !persistenceService)
        return;
    const QList<Channel> channels = persistenceService->getChannels();

    platform::MenuItems entries = channelMenuEntries(channels, [appCoordinator](QAction* item) {
        if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator.lock())
            coordinator->handleChannelSelection(item);
    });
    if (channelsMenuOffersShowAll(channels.size()) && currentMainWindowPIPState && currentMainWindowPIPState->isOff()) {
        entries.push_back(showAllChannelsEntry([appCoordinator](QAction*) {
            if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator.lock())
                coordinator->openLocation();
        }));
    }
    // The menu itself stays, so the menu bars that show it need no update: only its entries are
    // new. The old ones go later, as one of them may be running its own action.
    for (QAction* old : menu->actions()) {
        menu->removeAction(old);
        if (old->parent() == menu)
            old->deleteLater();
    }
    // A menu bar still pops up a menu without entries, and under X11 that menu's popup window
    // then never shows again, whatever it is given later: without channels the menu is only
    // greyed out, so its title says there is nothing to choose yet.
    menu->setEnabled(!entries.empty());
    platform::addMenuItems(*menu, std::move(entries));
}

} // namespace lumivast
