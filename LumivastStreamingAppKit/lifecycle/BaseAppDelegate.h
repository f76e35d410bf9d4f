#pragma once

#include "LumivastStreamingAppKit/platform/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

// What the program tells the framework at launch: the measurement-protocol account and the
// name and version the analytics client reports.
struct BaseAppDelegateConfig {
    QString analyticsAccount;
    QString appName;
    QString version;

    bool operator==(const BaseAppDelegateConfig&) const = default;
};

// The application delegate of the framework. The program subclasses it, gives it its launch
// configuration and adds its own services around the launch callbacks. ApplicationRunner calls
// them, all on the main thread: will-finish before the event loop starts, did-finish as it
// starts, will-terminate as it ends (after quit, SIGTERM or SIGINT); the active ones as the
// application gains or loses the focus; the requests of later starts (reopen, opened URLs,
// dropped text) once did-finish has run.
class BaseAppDelegate {
public:
    BaseAppDelegate() = default;
    virtual ~BaseAppDelegate() = default;
    BaseAppDelegate(const BaseAppDelegate&) = delete;
    BaseAppDelegate& operator=(const BaseAppDelegate&) = delete;

    // None here; a subclass that gives one has the framework report usage with it.
    virtual std::optional<BaseAppDelegateConfig> baseAppDelegateConfig() const;
    // A subclass that overrides these calls them.
    virtual void applicationWillFinishLaunching(const platform::Notification& notification);
    virtual void applicationDidFinishLaunching(const platform::Notification& notification);
    virtual void applicationWillTerminate(const platform::Notification& notification);

    virtual void applicationDidBecomeActive(const platform::Notification& notification);
    virtual void applicationWillResignActive(const platform::Notification& notification);
    virtual void applicationDidResignActive(const platform::Notification& notification);

    // A start of the program while it runs, with nothing to open. Answers true.
    virtual bool applicationShouldHandleReopen(bool hasVisibleWindows);
    // URLs and files (as file URLs) opened with the program.
    virtual void applicationOpenUrls(const QList<platform::Url>& urls);
    // Text handed to the "droppedText" service.
    virtual void droppedText(const QString& text);
};

} // namespace lumivast
