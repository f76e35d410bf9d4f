/*
 * Places the search field in its container and relays the titles chosen there. start() makes the
 * field, registers this coordinator by weak reference as the view model's delegate, then fills the
 * container; a chosen title comes back through autocompleteDidOpenMedia().
 */
#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/address-bar/AutocompleteWindowController.h"
#include "LumivastStreamingAppKit/platform/windowing/FillContainer.h"

namespace lumivast {

SearchTextFieldViewControllerCoordinator::SearchTextFieldViewControllerCoordinator(
    QWidget* parentController, QWidget* containerView, SearchTextFieldViewController::ClientMaker makeClient)
    : m_parentController(parentController), m_containerView(containerView), m_makeClient(std::move(makeClient))
{
}

void SearchTextFieldViewControllerCoordinator::start()
{
    // The QPointer reads null once the container is destroyed, so a late start() makes nothing.
    if (!m_containerView)
        return;
    // A later call keeps the existing field and only fills the container again.
    if (!searchTextFieldViewController()) {
        auto* field = new SearchTextFieldViewController(nullptr, m_makeClient);
        if (AutocompleteWindowController* results = field->autocompleteWindowController(); results && results->viewModel())
            results->viewModel()->setDelegate(AutocompleteViewModelDelegate::weakReference());
        setViewController(field);
    }
    platform::fillContainer(m_containerView, viewController());
}

void SearchTextFieldViewControllerCoordinator::autocompleteDidOpenMedia(const std::shared_ptr<const tavrin::MediaItem>& item)
{
    // Held weakly: without a live delegate the chosen title is dropped.
    if (SearchTextFieldViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->searchTextFieldDidOpenMedia(item);
}

} // namespace lumivast
