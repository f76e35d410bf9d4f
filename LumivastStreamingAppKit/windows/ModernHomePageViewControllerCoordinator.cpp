/*
 * Builds a main window's home page on the first start, fills its container views with the search,
 * channel and discovery coordinators, and turns their reports into calls on one delegate. The page
 * has to exist before its children, because each child is given the page and one of its
 * containers. The edit mode and the discovery state live here as properties that are handed to
 * both the page and a strip. Children are found again by type in the inherited child list, so that
 * list decides what start() makes and what it reuses.
 */
#include "LumivastStreamingAppKit/windows/ModernHomePageViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/discovery/content-client/JustWatchDiscoveryClient.h"

namespace lumivast {

// Only the catalogue client gets a fallback here; null defaults, image loader or resolver are
// stored as they are and passed on to the discovery strip.
ModernHomePageViewControllerCoordinator::ModernHomePageViewControllerCoordinator(
    QStackedWidget* rootViewController, QList<std::shared_ptr<ViewControllerCoordinator>> children,
    std::shared_ptr<PersistenceService> persistenceService, std::shared_ptr<NavigationService> navigationService,
    std::shared_ptr<tavrin::TavrinClient> mediasClient, platform::UserDefaults* defaults, const platform::ImageLoader* imageLoader,
    std::shared_ptr<di::Resolver> resolver)
    : m_rootViewController(rootViewController),
      m_persistenceService(std::move(persistenceService)),
      m_navigationService(std::move(navigationService)),
      m_mediasClient(mediasClient ? std::move(mediasClient) : std::make_shared<tavrin::JustWatchDiscoveryClient>()),
      m_defaults(defaults),
      m_imageLoader(imageLoader),
      m_resolver(std::move(resolver))
{
    // Assigned in the body because the list belongs to the base class and cannot appear in this
    // constructor's initializer list.
    childCoordinators = std::move(children);
}

ModernHomePageViewControllerCoordinator::~ModernHomePageViewControllerCoordinator() = default;

DiscoverableHomePageRootViewController* ModernHomePageViewControllerCoordinator::homePageViewController() const
{
    // Null before start(), when there is no view controller to cast.
    return qobject_cast<DiscoverableHomePageRootViewController*>(viewController());
}

std::shared_ptr<ChannelSelectorRootTabViewControllerCoordinator> ModernHomePageViewControllerCoordinator::rootTabCoordinator() const
{
    // start() makes no such coordinator itself, so the result is null unless one was put among the
    // children.
    return childCoordinator<ChannelSelectorRootTabViewControllerCoordinator>();
}

std::shared_ptr<SearchTextFieldViewControllerCoordinator> ModernHomePageViewControllerCoordinator::searchTextFieldCoordinator() const
{
    return childCoordinator<SearchTextFieldViewControllerCoordinator>();
}

std::shared_ptr<HomePageChannelSelectorControllerCoordinator> ModernHomePageViewControllerCoordinator::channelStripCoordinator() const
{
    return childCoordinator<HomePageChannelSelectorControllerCoordinator>();
}

std::shared_ptr<DiscoverableMediasViewControllerCoordinator> ModernHomePageViewControllerCoordinator::discoveryStripCoordinator() const
{
    return childCoordinator<DiscoverableMediasViewControllerCoordinator>();
}

void ModernHomePageViewControllerCoordinator::start()
{
    // A start without a root also sets the view controller, so a later start returns here and adds
    // no strips.
    if (viewController())
        return;
    std::unique_ptr<DiscoverableHomePageRootViewController> made = DiscoverableHomePageRootViewController::instantiate();
    DiscoverableHomePageRootViewController* page = made.get();
    page->setEditMode(m_editMode);
    page->setDiscoverableMediasState(m_discoverableMediasState);
    // Several delegate bases each have a weakReference(); the qualified name picks the one of the
    // matching type.
    page->setDelegate(DiscoverableHomePageRootViewControllerDelegate::weakReference());
    setViewController(made.release());
    // The QPointer also turns null when the tab view has been destroyed, not just when none was
    // given.
    if (!m_rootViewController)
        return;
    // The stacked widget becomes the page's Qt parent and deletes it with itself.
    m_rootViewController->addWidget(page);

    // A search coordinator supplied by the caller is kept with its own delegate and merely
    // started; one is made only when the lookup by type finds none. The two strips below follow
    // the same rule.
    if (!searchTextFieldCoordinator()) {
        // The field's searches share the page's catalogue client, which keeps no state between
        // requests: a client of its own would download the provider list once more.
        auto search = std::make_shared<SearchTextFieldViewControllerCoordinator>(
            page, page->searchTextFieldContainerView(), [client = m_mediasClient] { return client; });
        search->setDelegate(SearchTextFieldViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(search);
    }
    searchTextFieldCoordinator()->start();
    if (!channelStripCoordinator()) {
        auto strip = std::make_shared<HomePageChannelSelectorControllerCoordinator>(
            page, page->channelSelectorContainerView(), m_editMode, m_persistenceService, m_navigationService);
        strip->setDelegate(HomePageChannelSelectorCoordinatorDelegate::weakReference());
        childCoordinators.append(strip);
    }
    channelStripCoordinator()->start();
    if (!discoveryStripCoordinator()) {
        auto discovery = std::make_shared<DiscoverableMediasViewControllerCoordinator>(
            page, page->tavrinContainerView(), m_mediasClient, m_persistenceService, m_navigationService, m_discoverableMediasState,
            m_defaults, m_imageLoader, m_resolver);
        discovery->setDelegate(DiscoverableMediasViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(discovery);
    }
    discoveryStripCoordinator()->start();
    if (const auto rootTab = rootTabCoordinator())
        rootTab->start();
}

void ModernHomePageViewControllerCoordinator::closeHomePage()
{
    // The delegate may release this coordinator during the call, so it stays the last statement
    // here and in the methods that call this one.
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->closeHomePage();
}

void ModernHomePageViewControllerCoordinator::closeChannelSelector()
{
    closeHomePage();
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidOpenChannel()
{
    closeHomePage();
}

void ModernHomePageViewControllerCoordinator::discoverableMediasDidOpenMedia()
{
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->homePageDidOpenTitle();
}

void ModernHomePageViewControllerCoordinator::searchTextFieldDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item)
{
    // Before the discovery strip or its view model exists, the item is dropped. The delegate is
    // not told here; that is left to discoverableMediasDidOpenMedia().
    const auto discovery = discoveryStripCoordinator();
    if (const std::shared_ptr<DiscoverableMediasViewControllerViewModel> strip = discovery ? discovery->viewModel() : nullptr)
        strip->openMedia(item);
}

void ModernHomePageViewControllerCoordinator::discoverableMediasDidRequestMediasFilter()
{
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->showMediasFilter();
}

void ModernHomePageViewControllerCoordinator::didClickEditButton()
{
    // Starting from off, a first click gives on and a second gives off again.
    m_editMode.setValue(m_editMode.value() == EditMode::on ? EditMode::off : EditMode::on);
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidRequestEditOf(const Channel& channel)
{
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->showEditChannelSheet(channel);
}

void ModernHomePageViewControllerCoordinator::homePageChannelSelectorDidRequestAddChannel()
{
    // Unlike a channel pick, this leaves the home page open.
    if (ModernHomePageControllerCoordintaorDelegate* delegate = m_delegate.get())
        delegate->showAddChannelSheet();
}

} // namespace lumivast
