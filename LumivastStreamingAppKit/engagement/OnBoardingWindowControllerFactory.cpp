/*
 * Creates one window controller at construction and passes it to each content factory it makes, so
 * that the window's coordinator and its content's coordinator work on the same window.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"

namespace lumivast {

LVOnBoardingWindowControllerFactory::LVOnBoardingWindowControllerFactory()
    : m_onBoardingWindowController(OnBoardingWindowController::instantiate(QStringLiteral("OnBoarding")))
{
}

std::shared_ptr<OnBoardingViewControllerFactory> LVOnBoardingWindowControllerFactory::makeOnBoardingViewControllerFactory()
{
    return std::make_shared<LVOnBoardingViewControllerFactory>(m_onBoardingWindowController);
}

} // namespace lumivast
