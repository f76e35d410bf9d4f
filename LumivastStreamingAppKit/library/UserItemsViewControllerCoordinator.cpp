/*
 * Builds the page of recent visits and saved titles, and coordinates the screens that open over
 * it. The factory creates the model and the page once, in its constructor, and passes that same
 * page to the child factories it makes. The coordinator registers as the model's delegate in
 * start(), hands the page to the router, and opens the history or a title's detail as a child
 * coordinator. The childCoordinators list both keeps a child alive and stops a second one of its
 * type from being made, until the child's closing callback removes it. Opening a visit or a link
 * requests the navigation first and asks the delegate to close the selector last.
 */
#include "LumivastStreamingAppKit/library/UserItemsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/library/UserItemsViewController.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/Router.h"

namespace lumivast {

// ---- LVUserItemsControllerFactory

LVUserItemsControllerFactory::LVUserItemsControllerFactory(std::shared_ptr<Router> router,
                                                           std::shared_ptr<PersistenceService> persistenceService,
                                                           std::shared_ptr<NavigationService> navigationService,
                                                           std::shared_ptr<tavrin::TavrinClient> client,
                                                           std::shared_ptr<SiteService> siteService,
                                                           std::shared_ptr<di::Resolver> resolver)
    : m_router(std::move(router)),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService)),
      m_client(std::move(client)),
      m_siteService(std::move(siteService)),
      m_resolver(std::move(resolver)),
      m_viewModel(std::make_shared<UserItemsViewControllerViewModel>(m_persistenceService, m_siteService, m_resolver)),
      m_userItemsViewController(new UserItemsViewController(m_viewModel))
{
}

LVUserItemsControllerFactory::~LVUserItemsControllerFactory() = default;

std::shared_ptr<RecentsControllerFactory> LVUserItemsControllerFactory::makeRecentsControllerFactory() const
{
    // The child factory gets a plain pointer while this factory keeps holding the page, so the
    // pointer is good only as long as this factory keeps it.
    return std::make_shared<LVRecentControllerFactory>(m_userItemsViewController.get(), m_router, m_navigationService, m_resolver);
}

std::shared_ptr<RecentsViewControllerCoordinator> LVUserItemsControllerFactory::makeRecentsViewControllerCoordinator() const
{
    return std::make_shared<RecentsViewControllerCoordinator>(makeRecentsControllerFactory());
}

std::shared_ptr<MediaDetailControllerCoordinator>
LVUserItemsControllerFactory::makeMediaDetailControllerCoordinator(const SavedMediaItem& item) const
{
    // Stays empty when there is no router; the detail factory is still made.
    platform::WeakReference<PresentationAnimatorDelegate> router;
    if (m_router)
        router = m_router->PresentationAnimatorDelegate::weakReference();
    auto factory = std::make_shared<LVMediaDetailControllerFactory>(m_userItemsViewController.get(), router, m_client,
                                                                    MediaDetailItem::savedMedia(item), m_persistenceService);
    return std::make_shared<MediaDetailControllerCoordinator>(std::move(factory));
}

// ---- UserItemsViewControllerCoordinator

UserItemsViewControllerCoordinator::UserItemsViewControllerCoordinator(std::shared_ptr<UserItemsControllerFactory> factory)
    : m_factory(std::move(factory)), m_navigationService(m_factory->navigationService()), m_router(m_factory->router())
{
}

UserItemsViewControllerCoordinator::~UserItemsViewControllerCoordinator() = default;

void UserItemsViewControllerCoordinator::start()
{
    if (!viewController()) {
        // Only the first start() wires the delegate and the page; later calls find
        // viewController() set and go straight to adding the page. The qualified weakReference()
        // picks one of the several delegate interfaces this class inherits.
        if (const std::shared_ptr<UserItemsViewControllerViewModel> model = m_factory->userItemsViewControllerViewModel())
            model->setDelegate(UserItemsViewControllerViewModelDelegate::weakReference());
        setViewController(m_factory->userItemsViewController());
    }
    if (m_router && viewController())
        addSelectorPage(*m_router, viewController());
    actOnContext();
}

// The context is kept after it is acted on, so a later start() acts on it again: after show() with
// allRecentHistory, start() opens the history once more.
void UserItemsViewControllerCoordinator::show(const UserItemsContext& context)
{
    m_context = context;
    actOnContext();
}

void UserItemsViewControllerCoordinator::actOnContext()
{
    switch (m_context.kind()) {
    case UserItemsContext::Kind::normal:
        break;
    case UserItemsContext::Kind::allRecentHistory:
        showAllRecentHistory();
        break;
    case UserItemsContext::Kind::mediaDetail:
        // UserItemsContext::mediaDetail() always fills the item; the check keeps the dereference
        // of the optional valid.
        if (m_context.item())
            showMediaDetail(*m_context.item());
        break;
    }
}

void UserItemsViewControllerCoordinator::showAllRecentHistory()
{
    // A history coordinator still in the list is reused and merely started again; the delegate is
    // set only when one is made.
    std::shared_ptr<RecentsViewControllerCoordinator> recents = childCoordinator<RecentsViewControllerCoordinator>();
    if (!recents) {
        recents = m_factory->makeRecentsViewControllerCoordinator();
        recents->setDelegate(RecentsViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(recents);
    }
    recents->start();
}

void UserItemsViewControllerCoordinator::showMediaDetail(const SavedMediaItem& item)
{
    std::shared_ptr<MediaDetailControllerCoordinator> detail = childCoordinator<MediaDetailControllerCoordinator>();
    if (!detail) {
        detail = m_factory->makeMediaDetailControllerCoordinator(item);
        detail->setDelegate(MediaDetailControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(detail);
    }
    detail->start();
}

void UserItemsViewControllerCoordinator::openHistoryEntry(const HistoryEntry& entry)
{
    // Requested before the selector closes, because closing may release this coordinator and its
    // members.
    if (m_navigationService)
        m_navigationService->requestNavigation(entry.navigation);
    dismissChannelSelector();
}

// Requests no navigation itself, unlike openHistoryEntry(); the history's factory was given the
// navigation service.
void UserItemsViewControllerCoordinator::recentsCoordinatorDidOpenHistoryEntry()
{
    dismissChannelSelector();
}

void UserItemsViewControllerCoordinator::recentsCoordinatorDidClose()
{
    dropChildren<RecentsViewControllerCoordinator>();
    // The history screen cleared or deleted through the container's site service, which this
    // page does not hear: what it lists may be gone.
    if (const std::shared_ptr<UserItemsViewControllerViewModel> model = m_factory->userItemsViewControllerViewModel())
        model->reloadRecents();
}

void UserItemsViewControllerCoordinator::mediaDetailDidRequestNavigation(const platform::Url& url)
{
    // Any other kind of URL is ignored and the selector stays open.
    if (!url.isWebAddress())
        return;
    if (m_navigationService)
        m_navigationService->requestNavigation(url, true);
    dismissChannelSelector();
}

void UserItemsViewControllerCoordinator::mediaDetailDidFinish()
{
    dropChildren<MediaDetailControllerCoordinator>();
}

// Takes every child of the given type out of the list at once, so a new one can be made right
// away, but delays its release. The matches are copied into a second list before removal, and the
// empty lambda exists only to hold that copy until the timer has run. The delay is in seconds: a
// fade of 200 ms would give 200 / 1000.0 + 0.05 = 0.25. Dividing by 1000.0 keeps the fraction that
// integer division would lose.
template <class Child>
void UserItemsViewControllerCoordinator::dropChildren()
{
    QList<std::shared_ptr<ViewControllerCoordinator>> dropped;
    childCoordinators.removeIf([&dropped](const std::shared_ptr<ViewControllerCoordinator>& child) {
        // A null cast means another type of child, which stays in the list.
        if (!std::dynamic_pointer_cast<Child>(child))
            return false;
        dropped.append(child);
        return true;
    });
    // With no match there is nothing to keep alive, so no timer is started.
    if (dropped.isEmpty())
        return;
    // The child is the caller, and its screen is still fading out: it goes once both are over.
    platform::MainQueue::asyncAfter(ChannelSelectorPresentationAnimator::fadeMilliseconds / 1000.0 + 0.05, [dropped] {});
}

void UserItemsViewControllerCoordinator::dismissChannelSelector()
{
    // Closing the selector may release this coordinator: nothing follows the call.
    if (UserItemsViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->dismissChannelSelector();
}

} // namespace lumivast
