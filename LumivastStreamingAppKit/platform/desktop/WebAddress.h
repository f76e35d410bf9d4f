#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

namespace lumivast::platform {

// The origin a host setting names: a host name is reached over HTTPS ("static.lumivast.com"
// gives "https://static.lumivast.com"); a setting with a scheme is an origin already
// ("http://127.0.0.1:8080", as tests give). Final "/" are dropped.
QString webOrigin(const QString& hostSetting);

} // namespace lumivast::platform
