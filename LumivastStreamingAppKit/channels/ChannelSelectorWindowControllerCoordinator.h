#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <memory>

namespace lumivast {

// What the channel-selector coordinator needs of the main window coordinator.
class SiteSelectorWindowCoordinatorDelegate : public platform::WeaklyReferenced<SiteSelectorWindowCoordinatorDelegate> {
public:
    virtual ~SiteSelectorWindowCoordinatorDelegate() = default;

    // The selector has closed: the window clears its chrome service's site-selector flag and
    // announces the change, which makes it drop the selector's coordinator.
    virtual void hideSiteSelector() = 0;
};

// What a main window's channel selector is made from.
class ChannelSelectorWindowControllerFactory {
public:
    virtual ~ChannelSelectorWindowControllerFactory() = default;

    virtual ChannelSelectorContext channelSelectorContext() const = 0;
};

// Shows and hides one main window's channel selector. The main window coordinator keeps it
// among its child window coordinators from the first show until its chrome service says the
// selector is hidden. Main thread only.
class ChannelSelectorWindowControllerCoordinator {
public:
    // Takes the context from the factory, once.
    explicit ChannelSelectorWindowControllerCoordinator(std::shared_ptr<ChannelSelectorWindowControllerFactory> factory);
    virtual ~ChannelSelectorWindowControllerCoordinator() = default;
    ChannelSelectorWindowControllerCoordinator(const ChannelSelectorWindowControllerCoordinator&) = delete;
    ChannelSelectorWindowControllerCoordinator& operator=(const ChannelSelectorWindowControllerCoordinator&) = delete;

    const ChannelSelectorContext& channelSelectorContext() const { return m_channelSelectorContext; }
    const std::shared_ptr<ChannelSelectorWindowControllerFactory>& factory() const { return m_factory; }

    // Held weakly; none at first.
    platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isOpen() const { return m_isOpen; }

    // Opens the selector; again while open it only brings it forward. The context stays the
    // one the coordinator was made with.
    virtual void start();
    // Closes an open selector, then tells the delegate; nothing when it is not open.
    virtual void stop();

private:
    std::shared_ptr<ChannelSelectorWindowControllerFactory> m_factory;
    ChannelSelectorContext m_channelSelectorContext;
    platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> m_delegate;
    bool m_isOpen = false;
};

} // namespace lumivast
