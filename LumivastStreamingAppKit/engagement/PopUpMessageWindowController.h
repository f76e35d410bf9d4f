#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

namespace lumivast {

class PopUpMessageViewController;

// The window of one pop-up message, the initial controller of the "PopUpMessage" storyboard.
// Its window is a fixed-size window with a title bar that offers only closing; closing it (the
// title bar, Escape, Ctrl+W) is the content's close control, so the caller hears of it. Main thread
// only.
class PopUpMessageWindowController : public platform::WindowController, public Storyboardable<PopUpMessageWindowController> {
public:
    PopUpMessageWindowController();
    ~PopUpMessageWindowController() override;

    PopUpMessageViewController* popUpMessageViewController() const;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PopUpMessageWindowController)

} // namespace lumivast
