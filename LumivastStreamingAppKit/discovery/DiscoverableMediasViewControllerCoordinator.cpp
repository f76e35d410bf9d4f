/*
 * Builds the home page's discovery strip and passes on what it asks for. start() reads the stored
 * filter, makes the model with it, gives the model to a new strip and puts the strip in its
 * container, with this coordinator as the delegate of both. Later a picked play address comes back
 * through openMediaURL() and a press of the filter button through showMediasFilter(), and the page
 * that holds the strip is told of each.
 */
#include "LumivastStreamingAppKit/discovery/DiscoverableMediasViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/discovery/TavrinViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/discovery/content-client/TavrinClient.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

namespace lumivast {

// A null store is replaced here by the standard one, so start() can use m_defaults unchecked. A
// null loader or resolver is handed on as it is.
DiscoverableMediasViewControllerCoordinator::DiscoverableMediasViewControllerCoordinator(
    QWidget* parentController, QWidget* containerView, std::shared_ptr<tavrin::TavrinClient> client,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<NavigationService> navigationService,
    platform::Property<DiscoverableMediasState> discoverableMediasState, platform::UserDefaults* defaults,
    const platform::ImageLoader* imageLoader, std::shared_ptr<di::Resolver> resolver)
    : m_parentController(parentController),
      m_containerView(containerView),
      m_client(std::move(client)),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService)),
      m_discoverableMediasState(std::move(discoverableMediasState)),
      m_defaults(defaults ? defaults : &platform::UserDefaults::standard()),
      m_imageLoader(imageLoader),
      m_resolver(std::move(resolver))
{
}

DiscoverableMediasViewControllerCoordinator::~DiscoverableMediasViewControllerCoordinator() = default;

DiscoverableMediasViewController* DiscoverableMediasViewControllerCoordinator::discoverableMediasViewController() const
{
    return qobject_cast<DiscoverableMediasViewController*>(viewController());
}

void DiscoverableMediasViewControllerCoordinator::start()
{
    // The view controller doubles as the mark of having started, so a second call keeps the model
    // and strip of the first. The client is dereferenced below for the default filter.
    if (viewController() || !m_client)
        return;
    const QList<MediasFilter> stored =
        mediasFiltersFromDefaultsValue(m_defaults->object(QString::fromLatin1(mediasFilterDefaultsKey)));
    const MediasFilter defaultFilter = MediasFilter::defaultFilter(*m_client);
    // Only the first stored entry counts: when it cannot be fitted, the default is taken and not
    // the second entry.
    MediasFilter filter = stored.isEmpty() ? defaultFilter : stored.first().fittedTo(defaultFilter).value_or(defaultFilter);
    m_viewModel = std::make_shared<DiscoverableMediasViewControllerViewModel>(
        m_client, std::move(filter), m_discoverableMediasState, m_persistenceService, SiteURLLocalization::current(), m_resolver);
    // Two bases each bring a weakReference(), so the call names the one meant.
    m_viewModel->setDelegate(DiscoverableMediasViewControllerViewModelDelegate::weakReference());

    std::unique_ptr<DiscoverableMediasViewController> made = DiscoverableMediasViewController::instantiate();
    DiscoverableMediasViewController* strip = made.get();
    strip->setImageLoader(m_imageLoader);
    // The model has to be in place before the strip is shown, because the first showing binds it
    // and starts the load.
    strip->setViewModel(m_viewModel);
    strip->setDelegate(DiscoverableMediasViewControllerDelegate::weakReference());
    setViewController(made.release());
    // Both pointers turn null when their widget is destroyed; the strip is then made but placed
    // nowhere.
    if (m_parentController && m_containerView)
        addChildViewController(m_parentController, strip, m_containerView);
}

void DiscoverableMediasViewControllerCoordinator::openMediaURL(const platform::Url& url)
{
    // Without a navigation service nothing was requested, so the delegate is not told of an opened
    // title.
    if (!m_navigationService)
        return;
    // The home page may be back in front of the window's page, after Back: the title follows
    // that page's history.
    m_navigationService->requestNavigationKeepingHistory(url, true);
    // The delegate may close the home page, and this coordinator with it: nothing after this.
    if (DiscoverableMediasViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->discoverableMediasDidOpenMedia();
}

void DiscoverableMediasViewControllerCoordinator::showMediasFilter(QWidget*)
{
    if (DiscoverableMediasViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->discoverableMediasDidRequestMediasFilter();
}

} // namespace lumivast
