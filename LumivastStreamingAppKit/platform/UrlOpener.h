#pragma once

#include "LumivastStreamingAppKit/platform/DefaultApplications.h"
#include "LumivastStreamingAppKit/platform/Url.h"

namespace lumivast::platform {

// Hands a URL to the desktop, which opens it in the application that handles it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Whether the desktop took the URL.
    virtual bool openUrl(const Url& url) = 0;
};

// Opens through QDesktopServices (the desktop's portal or xdg-open, started without a shell).
// Those report only whether they started, so a URL that nothing can handle is refused here
// first: a scheme that is no valid scheme, or any scheme but "http", "https" and "file" that
// has no default application as the applications' last look-up found. A scheme not looked up
// yet is looked up off the main thread and the URL opened once an application is found; that
// counts as taken.
class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(DefaultApplications applications = DefaultApplications());
    bool openUrl(const Url& url) override;

private:
    DefaultApplications m_applications;
};

} // namespace lumivast::platform
