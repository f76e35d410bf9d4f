/*
 * Puts the filter sheet on screen over a root widget and takes it down again. The factory holds
 * the filter state and builds a view model and a sheet from it; the coordinator passes itself to
 * the factory as the view model's delegate. start presents the sheet through an animator, and
 * dismissMediasFilter uses that same animator before reporting to the coordinator's own delegate
 * that it is done.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilterViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/discovery/MediasFilterViewController.h"
#include "LumivastStreamingAppKit/widgets/ChannelSelectorPresentationAnimator.h"

namespace lumivast {

LVMediasFilterControllerFactory::LVMediasFilterControllerFactory(QWidget* rootViewController,
                                                                 platform::WeakReference<PresentationAnimatorDelegate> router,
                                                                 MediasFilter mediasFilter,
                                                                 platform::Property<bool> userChannelsResultsOnly,
                                                                 std::shared_ptr<MediasFilterUpdater> mediasFilterUpdater)
    : m_rootViewController(rootViewController),
      m_router(std::move(router)),
      m_mediasFilter(std::move(mediasFilter)),
      m_userChannelsResultsOnly(std::move(userChannelsResultsOnly)),
      m_mediasFilterUpdater(std::move(mediasFilterUpdater))
{
}

MediasFilterViewController* LVMediasFilterControllerFactory::makeMediasFilterViewController(
    platform::WeakReference<MediasFilterViewControllerViewModelDelegate> delegate)
{
    auto viewModel = std::make_shared<MediasFilterViewControllerViewModel>(m_mediasFilter, m_userChannelsResultsOnly,
                                                                           m_mediasFilterUpdater);
    // The delegate is in place before the sheet is built, so it is there for anything the sheet's
    // constructor sets off. The sheet is returned without a parent and, after the move, holds the
    // only reference made here to the view model.
    viewModel->setDelegate(std::move(delegate));
    return new MediasFilterViewController(std::move(viewModel));
}

// The factory must not be null. The root and the router are read from the member because the
// parameter has been moved from, which requires the factory to be declared before them in the
// class.
MediasFilterViewControllerCoordinator::MediasFilterViewControllerCoordinator(std::shared_ptr<MediasFilterControllerFactory> factory)
    : m_mediasFilterControllerFactory(std::move(factory)),
      m_rootViewController(m_mediasFilterControllerFactory->rootViewController()),
      m_router(m_mediasFilterControllerFactory->router())
{
}

MediasFilterViewControllerCoordinator::~MediasFilterViewControllerCoordinator() = default;

void MediasFilterViewControllerCoordinator::start()
{
    // A sheet already made is shown again with its view model; the animator is new at each start.
    if (!viewController())
        setViewController(m_mediasFilterControllerFactory->makeMediasFilterViewController(
            MediasFilterViewControllerViewModelDelegate::weakReference()));
    m_animator = std::make_unique<ChannelSelectorPresentationAnimator>(std::nullopt, m_router);
    m_animator->animatePresentation(viewController(), m_rootViewController);
}

std::optional<MediasFilter> MediasFilterViewControllerCoordinator::defaultMediasFilter()
{
    // Without a delegate there is no default filter, and the caller gets an empty optional.
    if (MediasFilterViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        return delegate->defaultMediasFilter();
    return std::nullopt;
}

void MediasFilterViewControllerCoordinator::dismissMediasFilter()
{
    // Before the first start there is no animator; the delegate is still told.
    if (m_animator)
        m_animator->animateDismissal(viewController(), m_rootViewController);
    // The delegate may drop this coordinator here: nothing of it is touched afterwards.
    if (MediasFilterViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->mediasFilterCoordinatorDidFinish(this);
}

} // namespace lumivast
