#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"

class QWebEnginePage;

namespace lumivast {

// Opens a new main window for a page's pop-up; the application coordinator implements it and is
// registered in the main container under this interface. The window is a new one with its own
// service set, in tab mode, whose browser makes its page from `configuration` and without a
// start URL. The answer is that page's web engine page, its view already built (the engine then
// loads the pop-up into it), or nullptr when the window has no page, which refuses the pop-up.
class WebPopupWindowOpener {
public:
    virtual ~WebPopupWindowOpener() = default;
    virtual QWebEnginePage* openWindowForPopup(const WebViewConfiguration& configuration) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WebPopupWindowOpener)

} // namespace lumivast
