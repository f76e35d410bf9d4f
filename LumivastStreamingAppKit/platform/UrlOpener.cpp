#include "LumivastStreamingAppKit/platform/UrlOpener.h"

#include <QDesktopServices>

namespace lumivast::platform {

DesktopUrlOpener::DesktopUrlOpener(DefaultApplications applications) : m_applications(std::move(applications)) {}

bool DesktopUrlOpener::openUrl(const Url& url)
{
    const QString scheme = url.scheme().toLower();
    if (!isValidUrlScheme(scheme))
        return false;
    const bool handledByBrowserOrFiles =
        scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
    if (!handledByBrowserOrFiles && !m_applications.defaultApplicationPath(scheme))
        return false;
    return QDesktopServices::openUrl(url.toQUrl());
}

} // namespace lumivast::platform
