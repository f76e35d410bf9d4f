#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/core/WindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorRootTabViewController.h"
#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowController.h"

#include <QPointer>

#include <memory>

namespace lumivast {

namespace di {
class Resolver;
}

class NavigationService;
class SiteService;

// What the channel-selector coordinator needs of the main window coordinator.
class SiteSelectorWindowCoordinatorDelegate : public platform::WeaklyReferenced<SiteSelectorWindowCoordinatorDelegate> {
public:
    virtual ~SiteSelectorWindowCoordinatorDelegate() = default;

    // The selector has closed: the window clears its chrome service's site-selector flag and
    // announces the change, which makes it drop the selector's coordinator.
    virtual void hideSiteSelector() = 0;
};

// What a main window's channel selector is made from. A factory that makes no window or
// content opens a selector that shows nothing.
class ChannelSelectorWindowControllerFactory {
public:
    virtual ~ChannelSelectorWindowControllerFactory() = default;

    virtual ChannelSelectorContext channelSelectorContext() const = 0;
    // The main window's controller: the window the selector belongs to and is placed on.
    virtual std::shared_ptr<platform::WindowController> parentWindowController() const { return nullptr; }
    // The same controller every time.
    virtual std::shared_ptr<platform::WindowController> makeWindowController() { return nullptr; }
    virtual std::shared_ptr<ChannelSelectorRootTabControllerFactory> makeRootTabControllerFactory() const { return nullptr; }
};

// The factory of a main window's channel selector: the main window (the selector's parent), the
// window's site and navigation services, and what the selector opens on.
class LVChannelSelectorWindowControllerFactory : public ChannelSelectorWindowControllerFactory {
public:
    // The persistence service comes from `resolver` (the main container when none).
    LVChannelSelectorWindowControllerFactory(std::shared_ptr<platform::WindowController> parentWindowController,
                                             std::shared_ptr<SiteService> siteService,
                                             std::shared_ptr<NavigationService> navigationService, ChannelSelectorContext context,
                                             std::shared_ptr<di::Resolver> resolver = nullptr);

    ChannelSelectorContext channelSelectorContext() const override { return m_context; }
    std::shared_ptr<platform::WindowController> parentWindowController() const override { return m_parentWindowController; }
    const std::shared_ptr<SiteService>& siteService() const { return m_siteService; }
    const std::shared_ptr<NavigationService>& navigationService() const { return m_navigationService; }

    // A ChannelSelectorWindowController of the main window, made on the first call.
    std::shared_ptr<platform::WindowController> makeWindowController() override;
    std::shared_ptr<ChannelSelectorRootTabControllerFactory> makeRootTabControllerFactory() const override;

private:
    std::shared_ptr<di::Resolver> m_resolver;
    std::shared_ptr<platform::WindowController> m_parentWindowController;
    std::shared_ptr<platform::WindowController> m_windowController;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<NavigationService> m_navigationService;
    ChannelSelectorContext m_context;
};

// Shows and hides one main window's channel selector: its window under the main window's
// toolbar, over a veil on the main window's content. A press of any mouse button in the main
// window, Escape in the selector with nothing presented over its pages, and a pick in a page
// close it, always through stop(). The
// main window coordinator keeps it among its child window coordinators from the first show
// until its chrome service says the selector is hidden; one dropped while still open takes its
// window and veil away without telling the delegate. Main thread only.
class ChannelSelectorWindowControllerCoordinator : public WindowCoordinator,
                                                   public ChannelSelectorWindowControllerDelegate,
                                                   public ChannelSelectorRootTabViewControllerCoordinatorDelegate {
public:
    // Takes the context from the factory, once.
    explicit ChannelSelectorWindowControllerCoordinator(std::shared_ptr<ChannelSelectorWindowControllerFactory> factory);
    ~ChannelSelectorWindowControllerCoordinator() override;
    ChannelSelectorWindowControllerCoordinator(const ChannelSelectorWindowControllerCoordinator&) = delete;
    ChannelSelectorWindowControllerCoordinator& operator=(const ChannelSelectorWindowControllerCoordinator&) = delete;

    const ChannelSelectorContext& channelSelectorContext() const { return m_channelSelectorContext; }
    const std::shared_ptr<ChannelSelectorWindowControllerFactory>& factory() const { return m_factory; }
    std::shared_ptr<ChannelSelectorRootTabViewControllerCoordinator> rootTabCoordinator() const
    {
        return childCoordinator<ChannelSelectorRootTabViewControllerCoordinator>();
    }
    SiteSelectorWindow* selectorWindow() const;
    WindowOverlayView* clickOverlay() const { return m_clickOverlay; }

    // Held weakly; none at first.
    platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate() const { return m_delegate; }
    void setDelegate(platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isOpen() const { return m_isOpen; }

    // Opens the selector: its window and content and the veil, once; then, on every call,
    // places it on the main window, raises and focuses it. The context stays the one the
    // coordinator was made with.
    virtual void start();
    // Closes an open selector (the veil fades, the content goes, the window closes), then tells
    // the delegate; nothing when it is not open.
    virtual void stop();

    // Closes what is in front: the screen presented last over a page (a sheet, a title's page)
    // as its own Cancel or Close does, else the selector.
    void escapePressed() override;
    void keyDown(QKeyEvent* event) override;
    void closeChannelSelector() override { stop(); }

private:
    class MainWindowFollower;

    void layClickOverlay();
    void place();
    // As a part of the main window (Wayland): the same frame, measured in the window.
    static void placeInside(QWidget& mainWindow, QWidget& selector);
    void tearDown();

    std::shared_ptr<ChannelSelectorWindowControllerFactory> m_factory;
    std::shared_ptr<platform::WindowController> m_parentWindowController;
    ChannelSelectorContext m_channelSelectorContext;
    QPointer<WindowOverlayView> m_clickOverlay;
    std::unique_ptr<MainWindowFollower> m_follower;
    platform::WeakReference<SiteSelectorWindowCoordinatorDelegate> m_delegate;
    bool m_isOpen = false;
};

} // namespace lumivast
