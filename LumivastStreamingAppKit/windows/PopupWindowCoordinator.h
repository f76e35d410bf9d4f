#pragma once

#include "LumivastStreamingAppKit/web/PopupWindowController.h"

#include <functional>
#include <memory>

namespace lumivast {

// Owns one popup window and lets its owner drop it once the window has closed.
class PopupWindowCoordinator : public PopupWindowControllerDelegate {
public:
    // Becomes the controller's delegate.
    explicit PopupWindowCoordinator(std::unique_ptr<PopupWindowController> windowController);

    PopupWindowController* windowController() const { return m_windowController.get(); }

    // Runs when the window has closed; the owner may destroy the coordinator in it.
    std::function<void(PopupWindowCoordinator&)> onClose;

    void popupWindowWillClose(PopupWindowController& controller) override;

private:
    std::unique_ptr<PopupWindowController> m_windowController;
};

} // namespace lumivast
