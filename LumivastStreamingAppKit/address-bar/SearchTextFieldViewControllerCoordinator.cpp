#include "LumivastStreamingAppKit/address-bar/SearchTextFieldViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/FillContainer.h"

namespace lumivast {

SearchTextFieldViewControllerCoordinator::SearchTextFieldViewControllerCoordinator(
    QWidget* parentController, QWidget* containerView, SearchTextFieldViewController::ClientMaker makeClient)
    : m_parentController(parentController), m_containerView(containerView), m_makeClient(std::move(makeClient))
{
}

void SearchTextFieldViewControllerCoordinator::start()
{
    if (!m_containerView)
        return;
    if (!searchTextFieldViewController())
        setViewController(new SearchTextFieldViewController(nullptr, m_makeClient));
    platform::fillContainer(m_containerView, viewController());
}

} // namespace lumivast
