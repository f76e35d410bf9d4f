/*
 * Keeps a picture-in-picture state and announces toggles through the default notification centre.
 * togglePIP() stores the new state before it posts, so a handler run by the post reads the new
 * one. observe() registers for the same name and the same PIPService pointer, which ties a handler
 * to this one service.
 */
#include "LumivastStreamingAppKit/playback/PIPService.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/playback/PIPWindowManagerService.h"

namespace lumivast {

BasePIPService::BasePIPService(std::shared_ptr<di::Resolver> resolver) : m_pipWindowManagerService(std::move(resolver))
{
}

std::shared_ptr<PIPWindowManagerService> BasePIPService::pipWindowManagerService() const
{
    return m_pipWindowManagerService.get();
}

void BasePIPService::togglePIP(PIPMode mode)
{
    m_pipState = m_pipState.isOff() ? PIPState::on(mode) : PIPState::off();
    platform::NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(), static_cast<PIPService*>(this));
}

platform::NotificationToken BasePIPService::observe(std::function<void(const PIPState&)> handler)
{
    // Calling an empty std::function would throw, so none is registered.
    if (!handler)
        return {};
    std::weak_ptr<BasePIPService*> weakSelf = m_self;
    return platform::NotificationCenter::defaultCenter().addObserver(
        NotificationName::pipServiceChange(), static_cast<PIPService*>(this),
        [weakSelf, handler = std::move(handler)](const platform::Notification&) {
            // The state is read when the handler runs, not saved at the post.
            if (const std::shared_ptr<BasePIPService*> self = weakSelf.lock())
                handler((*self)->pipState());
        },
        platform::NotificationCenter::Delivery::mainQueue);
}

} // namespace lumivast
