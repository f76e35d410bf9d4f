/*
 * Carries a command from a menu entry to the window that is current at the moment of the call. The
 * registry is asked anew on each call and nothing is kept in between, so a command follows the
 * user from window to window. The two selection handlers read the value their entry carries, get a
 * URL from it and hand that to a navigation service; if the entry, the URL, the window or the
 * service is missing, they return without effect.
 */
#include "LumivastStreamingAppKit/lifecycle/CurrentWindowCommandRouter.h"

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/lifecycle/AppWindowRegistry.h"
#include "LumivastStreamingAppKit/platform/keys/MenuItems.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"

namespace lumivast {

std::shared_ptr<AppWindowContentViewControllerCoordinator> CurrentWindowCommandRouter::currentContentCoordinator() const
{
    const std::shared_ptr<ContentWindowCoordinator> current = m_registry.currentWindowCoordinator();
    return current ? current->contentCoordinator() : nullptr;
}

void CurrentWindowCommandRouter::openLocation() const
{
    if (const auto main = m_registry.currentAppWindowCoordinator())
        main->showSiteSelector();
}

void CurrentWindowCommandRouter::handleChannelSelection(const QAction* item) const
{
    const Channel* channel = platform::representedObject<Channel>(item);
    if (!channel)
        return;
    const auto content = currentContentCoordinator();
    if (!content)
        return;
    const std::optional<platform::Url> url = channel->channelURL.url();
    const std::shared_ptr<NavigationService> navigation = content->navigationService();
    if (url && navigation)
        navigation->requestNavigation(*url, true);
}

void CurrentWindowCommandRouter::handleRecentSelection(const QAction* item) const
{
    const HistoryEntry* entry = platform::representedObject<HistoryEntry>(item);
    const std::optional<platform::Url> url = entry ? entry->navigation.url() : std::nullopt;
    if (!url)
        return;
    const std::shared_ptr<ContentWindowCoordinator> current = m_registry.currentWindowCoordinator();
    std::shared_ptr<NavigationService> navigation;
    // A picture-in-picture window is asked for its own navigation service, another window for that
    // of its content. The cast gives null for a null pointer too, so having no current window
    // passes both branches and leaves `navigation` empty.
    if (auto* pip = dynamic_cast<PIPWindowControllerCoordinator*>(current.get())) {
        navigation = pip->navigationService();
    } else if (current) {
        const auto content = current->contentCoordinator();
        navigation = content ? content->navigationService() : nullptr;
    }
    if (navigation)
        navigation->requestNavigation(*url, true);
}

std::shared_ptr<SiteService> CurrentWindowCommandRouter::currentSiteService() const
{
    const std::shared_ptr<ContentWindowCoordinator> current = m_registry.currentWindowCoordinator();
    // Without a current window get() is null, both casts give null as well, and the method falls
    // through to the null result.
    if (auto* main = dynamic_cast<AppWindowControllerCoordinator*>(current.get()))
        return main->siteService();
    if (auto* pip = dynamic_cast<PIPWindowControllerCoordinator*>(current.get()))
        return pip->siteService();
    return nullptr;
}

} // namespace lumivast
