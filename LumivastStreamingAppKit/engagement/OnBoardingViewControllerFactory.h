#pragma once

#include <memory>

class QWidget;

namespace lumivast {

class OnBoardingWindowController;

// What the onboarding's content coordinator is made from.
class OnBoardingViewControllerFactory {
public:
    virtual ~OnBoardingViewControllerFactory() = default;

    // The window the content goes into.
    virtual std::shared_ptr<OnBoardingWindowController> windowController() const = 0;
    // A new container on every call; the caller owns it.
    virtual QWidget* makeOnBoardingContainerController() = 0;
};

class LVOnBoardingViewControllerFactory : public OnBoardingViewControllerFactory {
public:
    explicit LVOnBoardingViewControllerFactory(std::shared_ptr<OnBoardingWindowController> windowController)
        : m_windowController(std::move(windowController))
    {
    }

    std::shared_ptr<OnBoardingWindowController> windowController() const override { return m_windowController; }
    // From the "OnBoarding" storyboard.
    QWidget* makeOnBoardingContainerController() override;

private:
    std::shared_ptr<OnBoardingWindowController> m_windowController;
};

} // namespace lumivast
