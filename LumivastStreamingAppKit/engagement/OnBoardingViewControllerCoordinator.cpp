/*
 * Connects the factory's container to the onboarding window and relays its completion signal. The
 * first start() creates the container and subscribes to it; a later one finds it through
 * viewController() and goes straight to the window. Completion goes from the container through
 * this coordinator's own subject to its observers.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingContainerController.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"

namespace lumivast {

// The window controller is read through the member, since the parameter has already been moved
// from.
OnBoardingViewControllerCoordinator::OnBoardingViewControllerCoordinator(std::shared_ptr<OnBoardingViewControllerFactory> factory)
    : m_onBoardingViewControllerFactory(std::move(factory)), m_windowController(m_onBoardingViewControllerFactory->windowController())
{
}

// The container leaves the window first: the window may outlive this coordinator.
OnBoardingViewControllerCoordinator::~OnBoardingViewControllerCoordinator()
{
    // Content that someone else has put into the window since is left alone.
    if (m_windowController && viewController() && m_windowController->contentViewController() == viewController())
        m_windowController->setContentViewController(nullptr);
}

void OnBoardingViewControllerCoordinator::start()
{
    if (!viewController()) {
        setViewController(m_onBoardingViewControllerFactory->makeOnBoardingContainerController());
        if (auto* container = qobject_cast<OnBoardingContainerController*>(viewController())) {
            // The subscription ends with this coordinator (its bag), so it may hold it plainly.
            m_disposeBag.add(container->onBoardingCompleteObserver().observe([this](const platform::Void&) {
                // A local copy, because an observer may release this coordinator while the value
                // is being sent.
                platform::PassthroughSubject<platform::Void> completed = m_onBoardingCompleteObserver;
                completed.send();
            }));
        }
    }
    if (m_windowController)
        m_windowController->setContentViewController(viewController());
}

} // namespace lumivast
