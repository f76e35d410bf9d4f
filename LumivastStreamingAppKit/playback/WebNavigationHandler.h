#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

namespace lumivast {

enum class WebNavigationAction { back = 0, forward = 1, reload = 2, togglePlayPause = 3 };

// Carries out page navigation: the web page does it, and PageCommands passes the window's
// commands to the page it is bound to. Held weakly by that binding, as a page may be replaced
// and deleted while it is bound.
class WebNavigationHandler : public platform::WeaklyReferenced<WebNavigationHandler> {
public:
    virtual ~WebNavigationHandler() = default;

    virtual void handleNavigation(WebNavigationAction action) = 0;
    // Whether the action is possible now.
    virtual bool canHandleNavigation(WebNavigationAction action) const = 0;
};

} // namespace lumivast
