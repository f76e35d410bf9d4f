#include "LumivastStreamingAppKit/windows/PopupWindowCoordinator.h"

namespace lumivast {

PopupWindowCoordinator::PopupWindowCoordinator(std::unique_ptr<PopupWindowController> windowController)
    : m_windowController(std::move(windowController))
{
    if (m_windowController)
        m_windowController->setDelegate(weakReference());
}

void PopupWindowCoordinator::popupWindowWillClose(PopupWindowController&)
{
    // A copy: the owner may destroy this coordinator, and the callback with it.
    if (std::function<void(PopupWindowCoordinator&)> closed = onClose)
        closed(*this);
}

} // namespace lumivast
