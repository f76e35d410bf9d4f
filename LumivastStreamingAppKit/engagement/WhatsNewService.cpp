/*
 * Shows the release notes as a sheet and holds their window controller for as long as the sheet is
 * wanted. Each request first drops a controller whose window is gone, then makes or reuses one and
 * hands its window to the app coordinator. The controller is released either when the sheet ends
 * or at once when it can't be presented.
 */
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"

#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewWindowController.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"

namespace lumivast {

BaseWhatsNewService::BaseWhatsNewService(std::shared_ptr<AppCoordinator> appCoordinator)
    : makeWindowController([]() -> std::shared_ptr<platform::WindowController> {
          return StoryboardRegistry::shared().instantiate<WhatsNewWindowController>(WhatsNewWindowController::storyboardName,
                                                                                    WhatsNewWindowController::sceneIdentifier);
      }),
      m_appCoordinator(std::move(appCoordinator))
{
}

void BaseWhatsNewService::showWhatsNew(std::function<void()> completion)
{
    // A sheet whose main window closed went with it.
    if (windowController && windowController->isWindowLoaded() && !windowController->window())
        windowController.reset();
    if (!windowController && makeWindowController)
        windowController = makeWindowController();
    QWidget* window = windowController ? windowController->window() : nullptr;
    const std::weak_ptr<BaseWhatsNewService*> weakSelf = m_self;
    // Copies the completion, since the failure branch below still needs its own. The weak pointer
    // lets the sheet end after the service is gone: only the reset is skipped then.
    auto sheetEnded = [weakSelf, completion](int) {
        if (const std::shared_ptr<BaseWhatsNewService*> self = weakSelf.lock())
            (*self)->windowController.reset();
        if (completion)
            completion();
    };
    if (!window || !m_appCoordinator || !m_appCoordinator->presentSheet(window, sheetEnded)) {
        windowController.reset();
        if (completion)
            completion();
    }
}

} // namespace lumivast
