/*
 * Supplies the suggestion list with its services and ties it to the selector around it. start()
 * takes a view model from the factory, makes the list on it and registers the coordinator as
 * delegate of both, so a chosen row or a key that leaves the list comes back here. Addresses go to
 * the navigation service, the other requests to the coordinator's own delegate, which is held
 * weakly and looked up at each call, so a request is dropped once that delegate is gone.
 */
#include "LumivastStreamingAppKit/address-bar/AutoSuggestionViewControllerCoordinator.h"

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/address-bar/TopDomainsService.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/windowing/FillContainer.h"


namespace lumivast {

std::shared_ptr<AutoSuggestionViewControllerViewModel> AutoSuggestionControllerFactory::makeAutoSuggestionViewControllerViewModel() const
{
    return std::make_shared<AutoSuggestionViewControllerViewModel>(webAutoCompleteService(), topDomainService(),
                                                                   persistenceService(), appProperties(),
                                                                   addressBarService());
}

// Without a resolver the services come from the application's shared container.
LVAutoSuggestionControllerFactory::LVAutoSuggestionControllerFactory(std::shared_ptr<di::Resolver> resolver, QWidget* rootView,
                                                                     std::shared_ptr<AddressBarService> addressBarService,
                                                                     std::shared_ptr<NavigationService> navigationService,
                                                                     std::shared_ptr<PersistenceService> persistenceService)
    : m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
    , m_rootView(rootView)
    , m_addressBarService(std::move(addressBarService))
    , m_navigationService(std::move(navigationService))
    , m_persistenceService(std::move(persistenceService))
{
}

std::shared_ptr<AppProperties> LVAutoSuggestionControllerFactory::appProperties() const
{
    return Requirement<AppProperties>(m_resolver).get();
}

std::shared_ptr<WebAutocompleteService> LVAutoSuggestionControllerFactory::webAutoCompleteService() const
{
    return Requirement<WebAutocompleteService>(m_resolver).get();
}

// May be null, since the requirement is optional; the view model tests for that and then lists no
// well-known sites.
std::shared_ptr<TopDomainsService> LVAutoSuggestionControllerFactory::topDomainService() const
{
    return OptionalRequirement<TopDomainsService>(m_resolver).get();
}

// The factory must not be null. m_factory is declared before the other members and so is filled
// first; they have to read it and not the parameter, which is empty after the move.
AutoSuggestionViewControllerCoordinator::AutoSuggestionViewControllerCoordinator(
    std::shared_ptr<AutoSuggestionControllerFactory> factory)
    : m_factory(std::move(factory)), m_rootView(m_factory->rootView()), m_navigationService(m_factory->navigationService())
{
}

void AutoSuggestionViewControllerCoordinator::start()
{
    if (!viewController()) {
        std::shared_ptr<AutoSuggestionViewControllerViewModel> viewModel = m_factory->makeAutoSuggestionViewControllerViewModel();
        // Both delegates are set with the base class named, because the coordinator inherits a
        // weakReference() from each of them. The model gets its delegate before it is moved into
        // the list.
        viewModel->setDelegate(AutoSuggestionViewControllerViewModelDelegate::weakReference());
        auto* controller = new AutoSuggestionViewController(std::move(viewModel));
        controller->setDelegate(AutoSuggestionViewControllerDelegate::weakReference());
        setViewController(controller);
    }
    platform::fillContainer(m_rootView, viewController());
}

// The navigation is requested first and the selector told to close afterwards; without a delegate
// the address is still requested.
void AutoSuggestionViewControllerCoordinator::openURL(const platform::Url& url, bool keepingHistory)
{
    if (keepingHistory)
        m_navigationService->requestNavigationKeepingHistory(url, true);
    else
        m_navigationService->requestNavigation(url, true);
    if (AutoSuggestionViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->dismissChannelSelector();
}

void AutoSuggestionViewControllerCoordinator::showChannelEditor(const ChannelSuggestion& suggestion)
{
    if (AutoSuggestionViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showChannelEditor(suggestion);
}

void AutoSuggestionViewControllerCoordinator::showMediaDetail(const std::shared_ptr<const tavrin::MediaItem>& mediaItem)
{
    if (AutoSuggestionViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->showMediaDetail(mediaItem);
}

void AutoSuggestionViewControllerCoordinator::returnFocusToAddressBar()
{
    if (AutoSuggestionViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->focusAddressBar();
}

} // namespace lumivast
