#pragma once

#include "LumivastStreamingAppKit/platform/NotificationCenter.h"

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
// configuration and adds its own services around the launch callbacks, which arrive on the
// main thread: will-finish before the event loop starts, did-finish as it starts.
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
};

} // namespace lumivast
