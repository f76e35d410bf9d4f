/*
 * Passes web and file URLs straight to the desktop and checks other schemes against the known
 * default applications first.
 */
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
    if (handledByBrowserOrFiles)
        return QDesktopServices::openUrl(url.toQUrl());
    // The outer optional is empty when the scheme has not been looked up yet; the inner one is
    // empty when a look-up found no application, and the URL is then refused.
    if (const std::optional<std::optional<DesktopEntry>> known = m_applications.knownDefaultApplication(scheme))
        return known->has_value() && QDesktopServices::openUrl(url.toQUrl());
    // The desktop's files are read off the main thread; the URL goes once they answer.
    m_applications.findDefaultApplication(scheme, [target = url.toQUrl()](const std::optional<DesktopEntry>& application) {
        // The caller gets true whatever is found here. The URL is captured by value because the
        // caller's reference may be gone by now.
        if (application)
            QDesktopServices::openUrl(target);
    });
    return true;
}

} // namespace lumivast::platform
