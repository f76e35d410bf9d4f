#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/core/WindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/WeakReference.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lumivast {

class NavigationService;
class SiteService;

namespace di {
class Resolver;
}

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
    // The selector's window, closed through the handler; none by default.
    virtual QWidget* makeChannelSelectorView(std::function<void()> close)
    {
        (void)close;
        return nullptr;
    }
};

// The factory of a main window's channel selector: the main window (the selector's parent), the
// window's site and navigation services, and what the selector opens on.
class LVChannelSelectorWindowControllerFactory : public ChannelSelectorWindowControllerFactory {
public:
    LVChannelSelectorWindowControllerFactory(std::shared_ptr<platform::WindowController> parentWindowController,
                                             std::shared_ptr<SiteService> siteService,
                                             std::shared_ptr<NavigationService> navigationService, ChannelSelectorContext context,
                                             std::shared_ptr<di::Resolver> resolver = nullptr);

    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    // Over the main window: the address bar and its suggestion list, on the application's
    // saved channels.
    QWidget* makeChannelSelectorView(std::function<void()> close) override;
    const std::shared_ptr<platform::WindowController>& parentWindowController() const { return m_parentWindowController; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }

private:
    std::shared_ptr<platform::WindowController> m_parentWindowController;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<NavigationService> m_navigationService;
    ChannelSelectorContext m_context;
    std::shared_ptr<di::Resolver> m_resolver;
};

// Shows and hides one main window's channel selector. The main window coordinator keeps it
// among its child window coordinators from the first show until its chrome service says the
// selector is hidden. Main thread only.
class ChannelSelectorWindowControllerCoordinator : public WindowCoordinator {
public:
    // Takes the context from the factory, once.
    explicit ChannelSelectorWindowControllerCoordinator(std::shared_ptr<ChannelSelectorWindowControllerFactory> factory);
    ~ChannelSelectorWindowControllerCoordinator() override;
    ChannelSelectorWindowControllerCoordinator(const ChannelSelectorWindowControllerCoordinator&) = delete;
    ChannelSelectorWindowControllerCoordinator& operator=(const ChannelSelectorWindowControllerCoordinator&) = delete;

    const ChannelSelectorContext& channelSelectorContext() const { return m_channelSelectorContext; }
    const std::shared_ptr<ChannelSelectorWindowControllerFactory>& factory() const { return m_factory; }

    // Held weakly; none at first.
    platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isOpen() const { return m_isOpen; }

    // The selector's window while it is open; none from a factory that makes none.
    QWidget* selectorView() const { return m_selectorView; }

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
    QPointer<QWidget> m_selectorView;
    // Handlers made for the selector's window hold it weakly.
    std::shared_ptr<ChannelSelectorWindowControllerCoordinator*> m_self =
        std::make_shared<ChannelSelectorWindowControllerCoordinator*>(this);
};

} // namespace lumivast
