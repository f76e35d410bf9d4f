#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"

namespace lumivast {

std::optional<BaseAppDelegateConfig> BaseAppDelegate::baseAppDelegateConfig() const
{
    return std::nullopt;
}

void BaseAppDelegate::applicationWillFinishLaunching(const platform::Notification&) {}

void BaseAppDelegate::applicationDidFinishLaunching(const platform::Notification&) {}

void BaseAppDelegate::applicationWillTerminate(const platform::Notification&) {}

void BaseAppDelegate::applicationDidBecomeActive(const platform::Notification&) {}

void BaseAppDelegate::applicationWillResignActive(const platform::Notification&) {}

void BaseAppDelegate::applicationDidResignActive(const platform::Notification&) {}

bool BaseAppDelegate::applicationShouldHandleReopen(bool)
{
    return true;
}

void BaseAppDelegate::applicationOpenUrls(const QList<platform::Url>&) {}

void BaseAppDelegate::droppedText(const QString&) {}

} // namespace lumivast
