#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

namespace lumivast::platform {

// Puts an address on the desktop's clipboard as one text under two types, "text/uri-list"
// (for applications that take links) and "text/plain", replacing what was there. The text is
// the URL's own, unchanged (no line break is added). Main thread only.
void writeAddressToPasteboard(const Url& url);

} // namespace lumivast::platform
