#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorToolbarViewController.h"

#include <QPointer>
#include <QWidget>

namespace lumivast {

class ToolbarItemProvider;

// What the channel selector's page coordinators use of the page container: the container to
// add their page to, the toolbar to refresh, and presenting a screen over a page.
class RouterProtocol {
public:
    virtual ~RouterProtocol() = default;

    // The page container; none once Qt has deleted it.
    virtual platform::TabViewController* tabViewController() const = 0;
    virtual void updateToolbar(const ToolbarItemProvider& provider) = 0;
    // Presents `viewController` over `from` on a dimmed background, inset by `insets`.
    virtual void present(QWidget* viewController, QWidget* from, const PresentationInsets& insets) = 0;
};

// Told by the page container which page it selected.
class ChannelSelectorTabViewDelegate : public platform::WeaklyReferenced<ChannelSelectorTabViewDelegate> {
public:
    virtual ~ChannelSelectorTabViewDelegate() = default;

    virtual void didSelectPage(QWidget* viewController) = 0;
};

// Appends the page to the router's page container; nothing once the container is gone.
void addSelectorPage(RouterProtocol& router, QWidget* page);

// The toolbar that serves `viewController`: the controller itself when it is the toolbar; else
// a toolbar added as a child controller of it (the selector root holds the toolbar so); else the
// one found from its parent controller, and failing that from the controller that presents it.
// None when the search ends without one.
ChannelSelectorToolbarViewController* channelSelectorToolbarViewController(QWidget* viewController);

// Connects the selector's page container with its toolbar: whenever the container selects a
// page, or a screen is presented over a page or dismissed from it, the toolbar shows the
// buttons of the controller now in front (when it lists any, that is, when it is a
// ToolbarItemProvider; another controller leaves the toolbar as it is). The toolbar is looked
// up from the container on first need and kept once found. Main thread only.
class Router : public RouterProtocol, public ChannelSelectorTabViewDelegate, public PresentationAnimatorDelegate {
public:
    explicit Router(platform::TabViewController* tabViewController);

    platform::TabViewController* tabViewController() const override { return m_tabViewController; }
    ChannelSelectorToolbarViewController* toolbarController() const { return m_toolbarController; }

    // Gives the toolbar the provider's scroll area, then its centre, left and right lists, each
    // followed by the toolbar's state update. Nothing while no toolbar can be found.
    void updateToolbar(const ToolbarItemProvider& provider) override;
    // An animator with exactly these insets and this router as its delegate.
    void present(QWidget* viewController, QWidget* from, const PresentationInsets& insets) override;

    void didSelectPage(QWidget* viewController) override;
    void presentationAnimatorDidPresent(QWidget* presentedController) override;
    void presentationAnimatorWillDismiss(QWidget* presentingController) override;

private:
    void refreshToolbar(QWidget* viewController);

    QPointer<platform::TabViewController> m_tabViewController;
    QPointer<ChannelSelectorToolbarViewController> m_toolbarController;
};

} // namespace lumivast
