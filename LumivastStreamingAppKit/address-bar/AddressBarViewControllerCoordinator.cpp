/*
 * Creates the address bar on the first start, places it in the root view and hands its requests to
 * a delegate further up. The coordinator is itself the delegate of both the bar and its view
 * model, given to them as weak references. The view context is shared: edits reported by the
 * service write it, and the bar reads it back to decide what a key does. A request to close or to
 * move in the list is dropped when there is no delegate.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/address-bar/AddressBarService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/platform/windowing/FillContainer.h"


namespace lumivast {

LVAddressBarControllerFactory::LVAddressBarControllerFactory(QWidget* parentController, QWidget* rootView,
                                                             platform::Property<ChannelSelectorViewContext> viewContext,
                                                             std::shared_ptr<AddressBarService> addressBarService,
                                                             std::shared_ptr<NavigationService> navigationService)
    : m_parentController(parentController)
    , m_rootView(rootView)
    , m_viewContext(std::move(viewContext))
    , m_addressBarService(std::move(addressBarService))
    , m_navigationService(std::move(navigationService))
{
}

AddressBarViewController* LVAddressBarControllerFactory::makeAddressBarViewController(
    platform::WeakReference<AddressBarViewControllerViewModelDelegate> delegate)
{
    auto viewModel = std::make_shared<AddressBarViewControllerViewModel>(m_addressBarService, m_navigationService);
    // Set before the bar exists, because the bar binds to the view model in its constructor.
    viewModel->setDelegate(std::move(delegate));
    // The bar has no parent yet; start() places it in the root view.
    return new AddressBarViewController(std::move(viewModel));
}

// m_factory is declared first in the header, so it is ready when the later members are read from
// it; the parameter has been moved from by then.
AddressBarViewControllerCoordinator::AddressBarViewControllerCoordinator(std::shared_ptr<AddressBarControllerFactory> factory)
    : m_factory(std::move(factory))
    , m_addressBarService(m_factory->addressBarService())
    , m_parentController(m_factory->parentController())
    , m_rootView(m_factory->rootView())
    , m_viewContext(m_factory->viewContext())
{
    // Holds the context, not the coordinator: the switch lasts as long as the service.
    platform::Property<ChannelSelectorViewContext> context = m_viewContext;
    // The text is not trimmed, so a single space already shows the suggestions.
    m_disposeBag.add(m_addressBarService->editingString().observe([context](const QString& text) mutable {
        context.setValue(text.isEmpty() ? ChannelSelectorViewContext::channelSelector
                                        : ChannelSelectorViewContext::autoSuggestion);
    }));
}

AddressBarViewControllerCoordinator::~AddressBarViewControllerCoordinator() = default;

void AddressBarViewControllerCoordinator::start()
{
    // A second start() keeps the existing bar with its text and only fills the root view again.
    if (!viewController()) {
        AddressBarViewController* controller =
            m_factory->makeAddressBarViewController(AddressBarViewControllerViewModelDelegate::weakReference());
        controller->setDelegate(AddressBarViewControllerDelegate::weakReference());
        setViewController(controller);
    }
    platform::fillContainer(m_rootView, viewController());
}

void AddressBarViewControllerCoordinator::closeSelector()
{
    if (AddressBarViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->addressBarDidRequestClose();
}

void AddressBarViewControllerCoordinator::forwardSuggestionCommand(SuggestionListCommand command)
{
    if (AddressBarViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->addressBarDidRequestSuggestionCommand(command);
}

void AddressBarViewControllerCoordinator::requestChannelEditor(const platform::Url& url)
{
    if (AddressBarViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->addressBarDidRequestChannelEditor(url);
    // Stands outside the check, so the pages come back even without a delegate.
    m_viewContext.setValue(ChannelSelectorViewContext::channelSelector);
}

} // namespace lumivast
