#pragma once

namespace lumivast {

enum class WebNavigationAction { back = 0, forward = 1, reload = 2, togglePlayPause = 3 };

// Carries out page navigation. The web page does it; the browser containers and the window
// content forward to the current page, and answer false when there is none.
class WebNavigationHandler {
public:
    virtual ~WebNavigationHandler() = default;

    virtual void handleNavigation(WebNavigationAction action) = 0;
    // Whether the action is possible now.
    virtual bool canHandleNavigation(WebNavigationAction action) const = 0;
};

} // namespace lumivast
