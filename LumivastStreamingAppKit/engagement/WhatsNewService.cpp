#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"

#include "LumivastStreamingAppKit/lifecycle/AppCoordinator.h"
#include "LumivastStreamingAppKit/platform/WindowController.h"

namespace lumivast {

void BaseWhatsNewService::showWhatsNew(std::function<void()> completion)
{
    if (!windowController && makeWindowController)
        windowController = makeWindowController();
    QWidget* window = windowController ? windowController->window() : nullptr;
    if (!window || !m_appCoordinator) {
        windowController.reset();
        if (completion)
            completion();
        return;
    }
    const std::weak_ptr<BaseWhatsNewService*> weakSelf = m_self;
    m_appCoordinator->presentSheet(window, [weakSelf, completion = std::move(completion)](int) {
        if (const std::shared_ptr<BaseWhatsNewService*> self = weakSelf.lock())
            (*self)->windowController.reset();
        if (completion)
            completion();
    });
}

} // namespace lumivast
