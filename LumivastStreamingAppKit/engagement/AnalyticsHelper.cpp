#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"

#include "LumivastStreamingAppKit/engagement/BaseAnalyticsHelper.h"

#include <mutex>

namespace lumivast {

namespace {

std::mutex sharedMutex;
std::shared_ptr<AnalyticsHelper> sharedSlot;

} // namespace

std::shared_ptr<AnalyticsHelper> AnalyticsHelper::sharedInstance()
{
    const std::lock_guard lock(sharedMutex);
    // Events tracked before launch has finished must not be dropped for want of a client.
    if (!sharedSlot)
        sharedSlot = std::make_shared<BaseAnalyticsHelper>();
    return sharedSlot;
}

void AnalyticsHelper::setSharedInstance(std::shared_ptr<AnalyticsHelper> helper)
{
    const std::lock_guard lock(sharedMutex);
    sharedSlot = std::move(helper);
}

} // namespace lumivast
