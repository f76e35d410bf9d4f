#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/WindowPlacement.h"

namespace lumivast {

OnBoardingWindowCoordinator::OnBoardingWindowCoordinator(std::shared_ptr<OnBoardingWindowControllerFactory> factory)
    : m_onBoardingWindowFactory(std::move(factory))
{
}

OnBoardingWindowCoordinator::~OnBoardingWindowCoordinator()
{
    platform::standardOutput(QStringLiteral("Deinit Onbarding window coordinator"));
}

void OnBoardingWindowCoordinator::start()
{
    if (!windowController) {
        const std::shared_ptr<OnBoardingWindowController> controller = m_onBoardingWindowFactory->makeOnBoardingWindowController();
        windowController = controller;
        if (!controller)
            return;
        // The subscription ends with the coordinator (its bag), so it may hold it plainly.
        m_disposeBag.add(controller->onBoardingCompleteObserver().observe([this](const platform::Void&) { onBoardingDidComplete(); }));
    }
    auto* controller = static_cast<OnBoardingWindowController*>(windowController.get());
    if (QWidget* window = controller->window()) {
        // Centred again once shown: the window manager's frame is known only then.
        platform::centreOnMainScreen(window);
        controller->showWindow();
        platform::centreOnMainScreen(window);
    }
}

void OnBoardingWindowCoordinator::onBoardingDidComplete()
{
    if (auto* controller = static_cast<OnBoardingWindowController*>(windowController.get()))
        controller->close();
    // A copy: the observers may release this coordinator, and its subject with it.
    platform::PassthroughSubject<platform::Void> completed = m_onBoardingCompleteObserver;
    completed.send();
}

} // namespace lumivast
