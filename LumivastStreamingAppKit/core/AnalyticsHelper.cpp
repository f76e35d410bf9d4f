#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"

#include <mutex>

namespace lumivast {

namespace {

std::mutex sharedMutex;
std::shared_ptr<AnalyticsHelper> sharedSlot;
AnalyticsHelper::Maker standardMaker;

} // namespace

std::shared_ptr<AnalyticsHelper> AnalyticsHelper::sharedInstance()
{
    const std::lock_guard lock(sharedMutex);
    // Events tracked before launch has finished must not be dropped for want of a client.
    if (!sharedSlot && standardMaker)
        sharedSlot = standardMaker();
    return sharedSlot;
}

void AnalyticsHelper::setSharedInstance(std::shared_ptr<AnalyticsHelper> helper)
{
    const std::lock_guard lock(sharedMutex);
    sharedSlot = std::move(helper);
}

void AnalyticsHelper::setStandardMaker(Maker maker)
{
    const std::lock_guard lock(sharedMutex);
    standardMaker = std::move(maker);
}

} // namespace lumivast
