#pragma once

#include "LumivastStreamingAppKit/core/WindowCoordinator.h"

#include <memory>

namespace lumivast {

class AppWindowContentViewControllerCoordinator;

// The coordinator of a window that shows a main window's content: the main window's own, or a
// picture-in-picture window's around it. The window the user works in is one of these, and the
// menus' commands reach its content through it. Main thread only.
class ContentWindowCoordinator : public WindowCoordinator {
public:
    // The coordinator that shows the window's content; none while there is none.
    virtual std::shared_ptr<AppWindowContentViewControllerCoordinator> contentCoordinator() const = 0;
};

} // namespace lumivast
