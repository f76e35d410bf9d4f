#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/windows/KeptOnTopWithMainWindows.h"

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
        windowController = m_onBoardingWindowFactory->makeOnBoardingWindowController();
        if (!windowController)
            return;
        startContent();
    }
    if (QWidget* window = windowController->window()) {
        // The welcome tour asked for again opens in front of main windows kept on top.
        keepOnTopWithMainWindows(*window, OptionalRequirement<PreferencesService>().get());
        // Centred again once shown: the window manager's frame is known only then.
        platform::centreOnMainScreen(window);
        windowController->showWindow();
        platform::centreOnMainScreen(window);
    }
}

void OnBoardingWindowCoordinator::startContent()
{
    std::shared_ptr<OnBoardingViewControllerCoordinator> content = childCoordinator<OnBoardingViewControllerCoordinator>();
    if (!content) {
        content = std::make_shared<OnBoardingViewControllerCoordinator>(m_onBoardingWindowFactory->makeOnBoardingViewControllerFactory());
        // The subscription ends with this coordinator (its bag), so it may hold it plainly.
        m_disposeBag.add(content->onBoardingCompleteObserver().observe([this](const platform::Void&) { onBoardingDidComplete(); }));
        childCoordinators.append(content);
    }
    content->start();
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
