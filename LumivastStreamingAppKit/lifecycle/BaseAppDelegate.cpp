#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"

namespace lumivast {

std::optional<BaseAppDelegateConfig> BaseAppDelegate::baseAppDelegateConfig() const
{
    return std::nullopt;
}

void BaseAppDelegate::applicationWillFinishLaunching(const platform::Notification&) {}

void BaseAppDelegate::applicationDidFinishLaunching(const platform::Notification&) {}

} // namespace lumivast
