#include "LumivastStreamingAppKit/channels/ChannelSelectorWindowControllerCoordinator.h"

namespace lumivast {

ChannelSelectorWindowControllerCoordinator::ChannelSelectorWindowControllerCoordinator(
    std::shared_ptr<ChannelSelectorWindowControllerFactory> factory)
    : m_factory(std::move(factory)), m_channelSelectorContext(m_factory->channelSelectorContext())
{
}

void ChannelSelectorWindowControllerCoordinator::start()
{
    m_isOpen = true;
}

void ChannelSelectorWindowControllerCoordinator::stop()
{
    if (!m_isOpen)
        return;
    m_isOpen = false;
    // Last: the delegate may drop this coordinator.
    if (SiteSelectorWindowCoordinatorDelegate* delegate = m_delegate.get())
        delegate->hideSiteSelector();
}

} // namespace lumivast
