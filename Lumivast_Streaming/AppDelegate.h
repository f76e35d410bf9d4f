#pragma once

#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"

#include <memory>

namespace lumivast {

namespace di {
class Container;
}
namespace platform {
class UserDefaults;
}
class HostedAnalyticsSDK;

// The program's application delegate. At will-finish, after the framework's definitions, it
// builds the main menu (MainMenuBuilder). At did-finish it defines the two services only the
// program has, AnalyticsService (over the hosted service) and MediaService (libVLC), each made
// once on first use; runs the framework's launch; registers "NSApplicationCrashOnExceptions"
// = true as a default; and starts the hosted service last, so that what the framework
// tracks while it launches reaches the service before its start.
//
// The measurement-protocol account and the hosted service's secret are settings
// ($LUMIVAST_ANALYTICS_ACCOUNT, $LUMIVAST_HOSTED_ANALYTICS_SECRET) with placeholders of their
// form as defaults; neither is ever logged. The name the reports give is the program's own,
// also a setting ($LUMIVAST_ANALYTICS_APP_NAME).
class AppDelegate : public BaseAppDelegate {
public:
    static const QString analyticsAccountPlaceholder;
    static const QString appSecretPlaceholder;
    static const QString analyticsAppName;

    struct Dependencies {
        // mainContainer() when empty; the framework defines its services there too.
        std::shared_ptr<di::Container> container;
        // The standard user defaults when none; the framework's too.
        platform::UserDefaults* userDefaults = nullptr;
        // A stand-in that sends nothing when empty.
        std::shared_ptr<HostedAnalyticsSDK> analyticsSDK;
    };

    AppDelegate();
    explicit AppDelegate(Dependencies dependencies);
    ~AppDelegate() override;

    // A new value on every read: the account setting, the name setting ("Lumivast Streaming"),
    // "1.0".
    std::optional<BaseAppDelegateConfig> baseAppDelegateConfig() const override;
    void applicationWillFinishLaunching(const platform::Notification& notification) override;
    void applicationDidFinishLaunching(const platform::Notification& notification) override;

protected:
    // The framework's own did-finish steps, between the definitions and the rest.
    virtual void runBaseDidFinishLaunching(const platform::Notification& notification);

private:
    Dependencies m_dependencies;
};

} // namespace lumivast
