#pragma once

#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <functional>
#include <optional>

namespace lumivast::platform {

// Hands a URL to the desktop, which opens it in the application that handles it.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    using Answered = std::function<void(bool taken)>;

    // Whether the desktop took the URL.
    virtual bool openUrl(const Url& url) = 0;
    // The same, answered once the desktop's answer is known, on the main queue; for a caller that
    // tells the user when nothing took the URL.
    virtual void openUrl(const Url& url, Answered answered)
    {
        const bool taken = openUrl(url);
        if (answered)
            answered(taken);
    }
};

// Opens through QDesktopServices (the desktop's portal or xdg-open, started without a shell).
// Those report only whether they started, so a URL that nothing can handle is refused here
// first: a scheme that is no valid scheme, or any scheme but "http", "https" and "file" that
// has no default application as the applications' last look-up found. A scheme not looked up
// yet is looked up off the main thread and the URL opened once an application is found; that
// counts as taken, where the answered form waits for the look-up.
class DesktopUrlOpener : public UrlOpener {
public:
    explicit DesktopUrlOpener(DefaultApplications applications = DefaultApplications());
    bool openUrl(const Url& url) override;
    void openUrl(const Url& url, Answered answered) override;

private:
    // The answer when it is known now; otherwise none, and `later` gets it from the look-up.
    std::optional<bool> openKnown(const Url& url, Answered later);

    DefaultApplications m_applications;
};

} // namespace lumivast::platform
