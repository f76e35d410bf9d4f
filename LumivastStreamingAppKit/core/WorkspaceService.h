#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/DefaultApplications.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

namespace platform {
class UrlOpener;
class WindowController;
} // namespace platform

enum class OpenAppResult {
    // The URL was handed to another application.
    success,
    // The user declined in the sheet.
    cancel,
    // The URL is not another application's, the desktop refused to open it, or there was no
    // window to ask in.
    fail,
};

// Opens URLs with the desktop, and recognises URLs that belong to another application, asking
// the user before handing them over. One per main window.
class WorkspaceService {
public:
    using Completion = std::function<void(OpenAppResult)>;

    virtual ~WorkspaceService() = default;

    // Hands the URL to the desktop; whether it took it. No question asked.
    virtual bool open(const platform::Url& url) = 0;
    // The same, answered once the desktop knows whether something takes the URL.
    virtual void open(const platform::Url& url, std::function<void(bool taken)> answered)
    {
        const bool taken = open(url);
        if (answered)
            answered(taken);
    }

    // Decides whether the URL is another application's and, when it is, asks in a sheet on the
    // main window whether to open it there. The completion runs exactly once, on the main
    // thread: at once when the URL is no other application's or there is no window, once the
    // desktop's files were read (off the main thread) when no sheet can name the application,
    // else 0.3 s after the sheet closed.
    virtual void openAppURL(const std::optional<platform::Url>& url, bool shouldTranslateItunesURL,
                            Completion completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WorkspaceService)

// The URL to offer another application, or none when the URL is web content (or no URL at
// all): a URL whose scheme is no valid URL scheme is none; with the translation on, a URL on an
// iTunes host of Apple ("itunes" and "apple" among its host's subdomains) is offered in its
// "itmss" form whatever its scheme; otherwise "http", "https", "file", "about" and "data"
// (exactly so written) are web content and any other scheme is offered unchanged.
std::optional<platform::Url> appURLTarget(const platform::Url& url, bool shouldTranslateItunesURL);

// The sheets are window-modal message boxes on the window of the main window's controller:
// "This page is trying to open <Name> app" with "Open <Name>" and "Cancel" when the desktop
// names a default application (its desktop entry's "Name" and "Icon"), else "This page is
// trying to open an unknown app " with the URL below, "Open" and "Close". Open hands the URL to
// the opener.
class BaseWorkSpaceService : public WorkspaceService {
public:
    BaseWorkSpaceService(std::shared_ptr<platform::WindowController> rootWindowController,
                         std::shared_ptr<platform::UrlOpener> opener,
                         platform::DefaultApplications applications = platform::DefaultApplications());
    ~BaseWorkSpaceService() override;

    bool open(const platform::Url& url) override;
    void open(const platform::Url& url, std::function<void(bool taken)> answered) override;
    void openAppURL(const std::optional<platform::Url>& url, bool shouldTranslateItunesURL,
                    Completion completion) override;

    const std::shared_ptr<platform::WindowController>& rootWindowController() const { return m_rootWindowController; }

private:
    struct Sheet;
    void askToOpen(const std::optional<platform::DesktopEntry>& application, const platform::Url& target,
                   Completion completion);
    void showSheet(const Sheet& sheet, const platform::Url& target, Completion completion);

    std::shared_ptr<platform::WindowController> m_rootWindowController;
    std::shared_ptr<platform::UrlOpener> m_opener;
    platform::DefaultApplications m_applications;
    // Sheets outlive the service; their answers look here to learn whether it is still there.
    std::shared_ptr<BaseWorkSpaceService*> m_self;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseWorkSpaceService)

} // namespace lumivast
