/*
 * Connects page changes and presentations to the channel selector's toolbar. Page selection, a
 * completed presentation and a coming dismissal all lead to refreshToolbar(), which passes on
 * controllers that provide toolbar items. The toolbar is found by searching the controller
 * hierarchy from the tab controller.
 */
#include "LumivastStreamingAppKit/widgets/Router.h"

#include "LumivastStreamingAppKit/widgets/ChannelSelectorToolbarViewController.h"
#include "LumivastStreamingAppKit/widgets/ToolbarItemProvider.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

namespace lumivast {

void addSelectorPage(RouterProtocol& router, QWidget* page)
{
    if (platform::TabViewController* container = router.tabViewController())
        container->setTabViewItems(container->tabViewItems() << page);
}

// Tries the controller itself, its direct children, then its parent, and last its presenter. Each
// parent repeats the whole search, so a toolbar reachable through an ancestor's presenter wins
// over one reachable through this controller's own presenter. The recursion ends when there is no
// parent or presenter left.
ChannelSelectorToolbarViewController* channelSelectorToolbarViewController(QWidget* viewController)
{
    if (!viewController)
        return nullptr;
    if (auto* toolbar = qobject_cast<ChannelSelectorToolbarViewController*>(viewController))
        return toolbar;
    for (QWidget* child : childViewControllers(viewController)) {
        if (auto* toolbar = qobject_cast<ChannelSelectorToolbarViewController*>(child))
            return toolbar;
    }
    if (auto* toolbar = channelSelectorToolbarViewController(parentViewController(viewController)))
        return toolbar;
    return channelSelectorToolbarViewController(presentingViewController(viewController));
}

Router::Router(platform::TabViewController* tabViewController) : m_tabViewController(tabViewController) {}

void Router::updateToolbar(const ToolbarItemProvider& provider)
{
    // A failed search is not remembered: each later update searches again until a toolbar turns
    // up.
    if (!m_toolbarController)
        m_toolbarController = channelSelectorToolbarViewController(m_tabViewController);
    ChannelSelectorToolbarViewController* toolbar = m_toolbarController;
    if (!toolbar)
        return;
    // Each group of items is set before its update call, and the toolbar state is refreshed after
    // each group.
    toolbar->setContentScrollView(provider.contentScrollView());
    toolbar->setItems(provider.items());
    toolbar->updateItems();
    toolbar->updateToolbarState();
    toolbar->setLeftBarButtonItems(provider.leftBarButtonItems());
    toolbar->updateLeftBarButtonItems();
    toolbar->updateToolbarState();
    toolbar->setRightBarButtonItems(provider.rightBarButtonItems());
    toolbar->updateRightBarButtonItems();
    toolbar->updateToolbarState();
}

void Router::refreshToolbar(QWidget* viewController)
{
    // A null controller or one that provides no items fails the cast, and the toolbar keeps what
    // it shows.
    if (const auto* provider = dynamic_cast<const ToolbarItemProvider*>(viewController))
        updateToolbar(*provider);
}

void Router::present(QWidget* viewController, QWidget* from, const PresentationInsets& insets)
{
    // The animator gets this router as a weakly held delegate; its callbacks below refresh the
    // toolbar.
    presentViewController(viewController, from,
                          std::make_shared<ChannelSelectorPresentationAnimator>(
                              insets, PresentationAnimatorDelegate::weakReference()));
}

void Router::didSelectPage(QWidget* viewController)
{
    refreshToolbar(viewController);
}

void Router::presentationAnimatorDidPresent(QWidget* presentedController)
{
    refreshToolbar(presentedController);
}

// Takes the items of the controller underneath, which is about to be uncovered, not of the one
// being dismissed.
void Router::presentationAnimatorWillDismiss(QWidget* presentingController)
{
    refreshToolbar(presentingController);
}

} // namespace lumivast
