#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"

#include "LumivastStreamingAppKit/engagement/OnBoardingWindowController.h"

namespace lumivast {

LVOnBoardingWindowControllerFactory::LVOnBoardingWindowControllerFactory()
    : m_onBoardingWindowController(OnBoardingWindowController::instantiate(QStringLiteral("OnBoarding")))
{
}

} // namespace lumivast
