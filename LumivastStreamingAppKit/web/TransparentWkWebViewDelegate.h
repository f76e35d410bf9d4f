#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"

namespace lumivast {

// Hears from the page's web view when a drag enters it.
class TransparentWkWebViewDelegate : public platform::WeaklyReferenced<TransparentWkWebViewDelegate> {
public:
    virtual ~TransparentWkWebViewDelegate() = default;
    virtual void webViewDraggingEntered() = 0;
};

} // namespace lumivast
