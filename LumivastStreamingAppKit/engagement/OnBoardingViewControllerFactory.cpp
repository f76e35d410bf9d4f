/*
 * Instantiates the onboarding container and releases it from its smart pointer, so deleting it
 * falls to the caller.
 */
#include "LumivastStreamingAppKit/engagement/OnBoardingViewControllerFactory.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingContainerController.h"

namespace lumivast {

QWidget* LVOnBoardingViewControllerFactory::makeOnBoardingContainerController()
{
    return OnBoardingContainerController::instantiate(QStringLiteral("OnBoarding")).release();
}

} // namespace lumivast
