/*
 * Creates the channel grid page, puts it where the display context says and carries out what the
 * page and its model ask for. Opening a channel goes to the navigation service, moving and
 * deleting go to the persistence service, and editors, dismissal and size changes go to the
 * delegate. The delegate is held weakly and looked up at each use, so requests to it lapse once it
 * is gone. The factory supplies the services as well as the page, and start() has to run before
 * there is a page to return.
 */
#include "LumivastStreamingAppKit/channels/ChannelSelectorViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/widgets/Router.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

namespace lumivast {

bool requestChannelNavigation(NavigationService& navigationService, const Channel& channel)
{
    // A stored channel address may not yield a URL. Nothing is requested then, and false lets the
    // caller keep the selector open.
    const std::optional<platform::Url> url = channel.channelURL.url();
    if (!url)
        return false;
    navigationService.requestNavigation(Navigation::site(*url, true));
    return true;
}

LVChannelSelectorControllerFactory::LVChannelSelectorControllerFactory(ViewControllerDisplayContext displayContext,
                                                                       std::shared_ptr<PersistenceService> persistenceService,
                                                                       std::shared_ptr<NavigationService> navigationService,
                                                                       std::shared_ptr<RouterProtocol> router,
                                                                       platform::Property<EditMode> editMode)
    : m_displayContext(std::move(displayContext)),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService)),
      m_router(std::move(router)),
      m_editMode(std::move(editMode))
{
}

std::unique_ptr<ChannelSelectorViewController> LVChannelSelectorControllerFactory::makeChannelSelectorViewController(
    platform::WeakReference<ChannelSelectorViewModelDelegate> delegate) const
{
    std::unique_ptr<ChannelSelectorViewController> page = ChannelSelectorViewController::instantiate(QStringLiteral("SiteSelector"));
    auto model = std::make_shared<ChannelSelectorViewControllerViewModel>(m_editMode, *m_persistenceService);
    // The delegate is set before bindViewModel(), because binding fetches the channels at once and
    // the model may need its delegate for that. The persistence service is dereferenced above, so
    // it must not be null.
    model->setDelegate(std::move(delegate));
    page->setViewModel(std::move(model));
    page->bindViewModel();
    return page;
}

// The other members are read through m_factory because the parameter has been moved from and is
// empty by then. This relies on m_factory being declared before them, and on a factory that is not
// null.
ChannelSelectorViewControllerCoordinator::ChannelSelectorViewControllerCoordinator(
    std::shared_ptr<ChannelSelectorControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_displayContext(m_factory->displayContext()),
      m_persistenceService(m_factory->persistenceService()),
      m_navigationService(m_factory->navigationService()),
      m_router(m_factory->router())
{
}

ChannelSelectorViewControllerCoordinator::~ChannelSelectorViewControllerCoordinator() = default;

ChannelSelectorViewController* ChannelSelectorViewControllerCoordinator::channelSelectorViewController() const
{
    // Null before start() has made the page, and also if the held widget is of another type.
    return qobject_cast<ChannelSelectorViewController*>(viewController());
}

void ChannelSelectorViewControllerCoordinator::start()
{
    // The page is made on the first start only; a later one reuses it, with its model and edit
    // mode.
    if (!viewController()) {
        std::unique_ptr<ChannelSelectorViewController> page =
            m_factory->makeChannelSelectorViewController(ChannelSelectorViewModelDelegate::weakReference());
        page->setDelegate(ChannelSelectorViewControllerDelegate::weakReference());
        // release() gives up the unique_ptr's ownership, so the page is not deleted when this
        // block ends.
        setViewController(page.release());
    }
    QWidget* page = viewController();
    if (m_displayContext.asTabViewController()) {
        // Without a router, or while the router has no tab container, the page exists but is not
        // placed anywhere.
        platform::TabViewController* container = m_router ? m_router->tabViewController() : nullptr;
        // The page is appended to the tabs already there: with two tabs present, it becomes the
        // third.
        if (container)
            container->setTabViewItems(container->tabViewItems() << page);
    } else if (const auto* container = m_displayContext.asContainerView()) {
        addChildViewController(container->parent, page, container->containerView);
    }
}

void ChannelSelectorViewControllerCoordinator::loadChannels(std::function<void(const QList<Channel>&)> completion)
{
    m_persistenceService->getChannels(completion);
}

void ChannelSelectorViewControllerCoordinator::openItem(const ChannelCollectionViewItem& item)
{
    const Channel* channel = item.asChannel();
    // A tile without a channel is the add tile, so opening it means starting a new channel.
    if (!channel) {
        if (ChannelSelectorControllerCoordinatorDelegate* delegate = m_delegate.get())
            delegate->showEmptyChannelEditor();
        return;
    }
    if (!requestChannelNavigation(*m_navigationService, *channel))
        return;
    // Dismissed only after navigation was requested; a channel without a usable URL leaves the
    // selector as it is.
    if (ChannelSelectorControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->dismissChannelSelector();
}

void ChannelSelectorViewControllerCoordinator::editItem(const ChannelCollectionViewItem& item)
{
    const Channel* channel = item.asChannel();
    if (!channel) {
        // Taking the same path as a plain click makes the add tile open the empty editor in either
        // edit mode.
        openItem(item);
        return;
    }
    if (ChannelSelectorControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(*channel);
}

void ChannelSelectorViewControllerCoordinator::moveItem(const ChannelCollectionViewItem& item, int to)
{
    // The add tile has no stored counterpart, so a request to move it is ignored. The target
    // position is passed on unchanged.
    if (const Channel* channel = item.asChannel())
        m_persistenceService->move(*channel, to);
}

void ChannelSelectorViewControllerCoordinator::deleteItem(const ChannelCollectionViewItem& item)
{
    // As with moving, a tile without a channel has nothing stored to delete.
    if (const Channel* channel = item.asChannel())
        m_persistenceService->deleteChannel(*channel);
}

void ChannelSelectorViewControllerCoordinator::contentSizeDidChange()
{
    // Second step of a relay: the page's reload() calls this, and the coordinator's own delegate
    // hears of it in turn.
    if (ChannelSelectorControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->contentSizeDidChange();
}

} // namespace lumivast
