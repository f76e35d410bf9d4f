/*
 * Builds the history screen, lays it over the root page and takes it down again. start() has the
 * factory make the screen the first time, then presents it with an animator made for that
 * presentation. The screen reports back through the delegate reference it was built with. A close
 * request and a disappearance both end in close(), where m_presented lets only the first one
 * through to the dismissal and the owner's delegate.
 */
#include "LumivastStreamingAppKit/library/RecentsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/library/RecentsViewControllerViewModel.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"
#include "LumivastStreamingAppKit/widgets/Router.h"

namespace lumivast {

LVRecentControllerFactory::LVRecentControllerFactory(QWidget* rootViewController, std::shared_ptr<Router> router,
                                                     std::shared_ptr<NavigationService> navigationService,
                                                     std::shared_ptr<di::Resolver> resolver)
    : m_rootViewController(rootViewController),
      m_router(std::move(router)),
      m_navigationService(std::move(navigationService)),
      m_resolver(std::move(resolver))
{
}

RecentsViewController* LVRecentControllerFactory::makeRecentsViewController(platform::WeakReference<RecentsViewControllerDelegate> delegate) const
{
    std::unique_ptr<RecentsViewController> controller = RecentsViewController::instantiate(QStringLiteral("SiteSelector"));
    controller->setViewModel(std::make_shared<RecentsViewControllerViewModel>(m_navigationService, m_resolver));
    controller->setDelegate(std::move(delegate));
    // The raw pointer carries ownership out of the factory, so the caller has to take charge of
    // the screen.
    return controller.release();
}

// The factory must not be null, as it is asked for the root page and the router at once. m_factory
// is declared before both members, so it is already set when their initialisers read it.
RecentsViewControllerCoordinator::RecentsViewControllerCoordinator(std::shared_ptr<RecentsControllerFactory> factory)
    : m_factory(std::move(factory)), m_rootViewController(m_factory->rootViewController()), m_router(m_factory->router())
{
}

RecentsViewControllerCoordinator::~RecentsViewControllerCoordinator()
{
    // The screen goes with its coordinator; its hiding then is no close to report.
    if (RecentsViewController* controller = recentsViewController())
        controller->setDelegate({});
}

RecentsViewController* RecentsViewControllerCoordinator::recentsViewController() const
{
    return qobject_cast<RecentsViewController*>(viewController());
}

void RecentsViewControllerCoordinator::start()
{
    if (!viewController())
        setViewController(m_factory->makeRecentsViewController(RecentsViewControllerDelegate::weakReference()));
    QWidget* screen = viewController();
    if (!screen || !m_rootViewController)
        return;
    // A new animator here would replace the one that close() needs to dismiss the screen now
    // showing.
    if (m_presented && m_animator)
        return;
    platform::WeakReference<PresentationAnimatorDelegate> router;
    if (m_router)
        router = m_router->PresentationAnimatorDelegate::weakReference();
    m_animator = std::make_unique<ChannelSelectorPresentationAnimator>(PresentationInsets{}, router);
    m_animator->animatePresentation(screen, m_rootViewController);
    m_presented = true;
}

void RecentsViewControllerCoordinator::recentsViewControllerDidOpenHistoryEntry()
{
    if (RecentsViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->recentsCoordinatorDidOpenHistoryEntry();
}

void RecentsViewControllerCoordinator::recentsViewControllerDidRequestClose()
{
    close();
}

void RecentsViewControllerCoordinator::recentsViewControllerWillDisappear()
{
    close();
}

void RecentsViewControllerCoordinator::close()
{
    if (!m_presented)
        return;
    // Cleared before the dismissal: if hiding the screen makes it report its disappearance, that
    // nested close() stops at the check above and the owner hears of one close, not two.
    m_presented = false;
    if (QWidget* screen = viewController(); screen && m_animator)
        m_animator->animateDismissal(screen, m_rootViewController);
    // The owner may drop its last reference to this coordinator in the call.
    if (RecentsViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->recentsCoordinatorDidClose();
}

} // namespace lumivast
