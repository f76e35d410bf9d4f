#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QSize>

namespace lumivast {

// The onboarding window, of a fixed size, whose content its coordinator sets. Closing it
// through its title bar or with Ctrl+W (not Escape) only hides it: nobody is told, and it can be
// shown again. Made from the "OnBoarding" storyboard. Main thread only.
class OnBoardingWindowController : public platform::WindowController, public Storyboardable<OnBoardingWindowController> {
public:
    static constexpr QSize windowSize{560, 400};

    OnBoardingWindowController();
    // The window is hidden at once and deleted later.
    ~OnBoardingWindowController() override;

    // Hides the window; it can be shown again.
    void close();
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, OnBoardingWindowController)

} // namespace lumivast
