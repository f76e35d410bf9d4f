#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

namespace lumivast::platform {

// Whether the URL is one of the web's own: its scheme is "http" or "https", in any case.
bool isWebAddress(const Url& url);

} // namespace lumivast::platform
