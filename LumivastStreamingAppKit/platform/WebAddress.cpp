#include "LumivastStreamingAppKit/platform/WebAddress.h"

namespace lumivast::platform {

bool isWebAddress(const Url& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace lumivast::platform
