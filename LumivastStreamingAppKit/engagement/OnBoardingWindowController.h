#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/WindowController.h"
#include "LumivastStreamingAppKit/platform/reactive/PassthroughSubject.h"

class QAbstractButton;

namespace lumivast {

// The onboarding window: for now one welcome page whose "Get Started" button finishes the
// onboarding. Closing the window through its title bar only hides it and finishes nothing.
// Made from the "OnBoarding" storyboard. Main thread only.
class OnBoardingWindowController : public platform::WindowController, public Storyboardable<OnBoardingWindowController> {
public:
    OnBoardingWindowController();
    // The window is hidden at once and deleted later.
    ~OnBoardingWindowController() override;

    // One value per press of "Get Started".
    platform::PassthroughSubject<platform::Void> onBoardingCompleteObserver() const { return m_onBoardingCompleteObserver; }
    QAbstractButton* getStartedButton() const;
    // Hides the window; it can be shown again.
    void close();

private:
    platform::PassthroughSubject<platform::Void> m_onBoardingCompleteObserver;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, OnBoardingWindowController)

} // namespace lumivast
