#pragma once

#include <memory>

namespace lumivast {

class OnBoardingViewControllerFactory;
class OnBoardingWindowController;

// What the onboarding window's coordinator is made from.
class OnBoardingWindowControllerFactory {
public:
    virtual ~OnBoardingWindowControllerFactory() = default;

    // The same controller on every call.
    virtual std::shared_ptr<OnBoardingWindowController> makeOnBoardingWindowController() = 0;
    // A new factory on every call, over that same window controller.
    virtual std::shared_ptr<OnBoardingViewControllerFactory> makeOnBoardingViewControllerFactory() = 0;
};

class LVOnBoardingWindowControllerFactory : public OnBoardingWindowControllerFactory {
public:
    // The controller from the "OnBoarding" storyboard.
    LVOnBoardingWindowControllerFactory();
    explicit LVOnBoardingWindowControllerFactory(std::shared_ptr<OnBoardingWindowController> onBoardingWindowController)
        : m_onBoardingWindowController(std::move(onBoardingWindowController))
    {
    }

    std::shared_ptr<OnBoardingWindowController> makeOnBoardingWindowController() override { return m_onBoardingWindowController; }
    std::shared_ptr<OnBoardingViewControllerFactory> makeOnBoardingViewControllerFactory() override;
    const std::shared_ptr<OnBoardingWindowController>& onBoardingWindowController() const { return m_onBoardingWindowController; }

private:
    std::shared_ptr<OnBoardingWindowController> m_onBoardingWindowController;
};

} // namespace lumivast
