#pragma once

#include "LumivastStreamingAppKit/core/ViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"

#include <memory>

namespace lumivast {

class OnBoardingViewControllerFactory;
class OnBoardingWindowController;

// Puts the onboarding's container into the onboarding window and passes its completion on.
// The container is made once, at the first start; every start sets it as the window's content.
// Main thread only.
class OnBoardingViewControllerCoordinator : public ViewControllerCoordinator {
public:
    explicit OnBoardingViewControllerCoordinator(std::shared_ptr<OnBoardingViewControllerFactory> factory);
    ~OnBoardingViewControllerCoordinator() override;

    void start() override;

    // One value per press of "Get Started".
    platform::PassthroughSubject<platform::Void> onBoardingCompleteObserver() const { return m_onBoardingCompleteObserver; }
    const std::shared_ptr<OnBoardingWindowController>& windowController() const { return m_windowController; }

private:
    std::shared_ptr<OnBoardingViewControllerFactory> m_onBoardingViewControllerFactory;
    platform::DisposeBag m_disposeBag;
    std::shared_ptr<OnBoardingWindowController> m_windowController;
    platform::PassthroughSubject<platform::Void> m_onBoardingCompleteObserver;
};

} // namespace lumivast
