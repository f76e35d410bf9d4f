/*
 * Opens URLs through QDesktopServices, or refuses them when the scheme is malformed or has no
 * known application. Both openUrl() forms rest on openKnown(): a value is the final answer, while
 * nullopt means that a look-up was started and answers later through the callback.
 */
#include "LumivastStreamingAppKit/platform/desktop/UrlOpener.h"

#include <QDesktopServices>

namespace lumivast::platform {

DesktopUrlOpener::DesktopUrlOpener(DefaultApplications applications) : m_applications(std::move(applications)) {}

bool DesktopUrlOpener::openUrl(const Url& url)
{
    return openKnown(url, {}).value_or(true);
}

void DesktopUrlOpener::openUrl(const Url& url, Answered answered)
{
    const std::optional<bool> taken = openKnown(url, answered);
    if (taken && answered)
        answered(*taken);
}

std::optional<bool> DesktopUrlOpener::openKnown(const Url& url, Answered later)
{
    const QString scheme = url.scheme().toLower();
    if (!isValidUrlScheme(scheme))
        return false;
    const bool handledByBrowserOrFiles =
        scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
    if (handledByBrowserOrFiles)
        return QDesktopServices::openUrl(url.toQUrl());
    // The outer optional tells whether this scheme was looked up, the inner one whether that found
    // an application: for a looked-up "tel" without one, the result is false with no new look-up.
    if (const std::optional<std::optional<DesktopEntry>> known = m_applications.knownDefaultApplication(scheme))
        return known->has_value() && QDesktopServices::openUrl(url.toQUrl());
    // The desktop's files are read off the main thread; the URL goes once they answer.
    m_applications.findDefaultApplication(scheme, [target = url.toQUrl(), later](const std::optional<DesktopEntry>& application) {
        const bool taken = application && QDesktopServices::openUrl(target);
        if (later)
            later(taken);
    });
    return std::nullopt;
}

} // namespace lumivast::platform
