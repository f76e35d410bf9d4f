#pragma once

#include "LumivastStreamingAppKit/core/WindowCoordinator.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"

#include <memory>

namespace lumivast {

class OnBoardingWindowControllerFactory;

// Opens the onboarding window and tells when the user has finished it: its content coordinator
// (an OnBoardingViewControllerCoordinator, the one child) reports "Get Started", the window is
// closed first, then onBoardingCompleteObserver() sends one value (whoever hears it may release
// the coordinator). Closing the window otherwise finishes nothing; a later start() shows it again.
// On release it writes "Deinit Onbarding window coordinator" to standard output. Main thread
// only.
class OnBoardingWindowCoordinator : public WindowCoordinator {
public:
    explicit OnBoardingWindowCoordinator(std::shared_ptr<OnBoardingWindowControllerFactory> factory);
    ~OnBoardingWindowCoordinator() override;
    OnBoardingWindowCoordinator(const OnBoardingWindowCoordinator&) = delete;
    OnBoardingWindowCoordinator& operator=(const OnBoardingWindowCoordinator&) = delete;

    // The first start takes the window controller from the factory and makes, subscribes and
    // starts the content coordinator; every start centres the window on the main screen and
    // shows it, without rebuilding the content.
    void start();

    // One value each time the user finishes.
    platform::PassthroughSubject<platform::Void> onBoardingCompleteObserver() const { return m_onBoardingCompleteObserver; }
    const std::shared_ptr<OnBoardingWindowControllerFactory>& onBoardingWindowFactory() const { return m_onBoardingWindowFactory; }

private:
    void startContent();
    void onBoardingDidComplete();

    platform::PassthroughSubject<platform::Void> m_onBoardingCompleteObserver;
    std::shared_ptr<OnBoardingWindowControllerFactory> m_onBoardingWindowFactory;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
