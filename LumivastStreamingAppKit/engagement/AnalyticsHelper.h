#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

namespace lumivast {

// The measurement-protocol analytics client: it caches screens and events and reports them
// periodically. The process has one, reached through sharedInstance().
class AnalyticsHelper {
public:
    virtual ~AnalyticsHelper() = default;

    // Empty until the client has been installed with setSharedInstance().
    static std::shared_ptr<AnalyticsHelper> sharedInstance()
    {
        const std::lock_guard lock(sharedMutex());
        return sharedSlot();
    }
    static void setSharedInstance(std::shared_ptr<AnalyticsHelper> helper)
    {
        const std::lock_guard lock(sharedMutex());
        sharedSlot() = std::move(helper);
    }

    // Appends to the cached screens, sent later as page views, whether reporting runs or not.
    virtual void recordScreenWithName(const QString& name) = 0;
    // Appends an event to the cached events, sent later, whether reporting runs or not.
    virtual void recordCachedEventWithCategory(const QString& category, const QString& action, const QString& label,
                                               qint64 value) = 0;
    // Stores account, name and version, allows reporting, restarts the report timer and
    // reports at once.
    virtual void beginPeriodicReportingWithAccount(const QString& account, const QString& name,
                                                   const QString& version) = 0;
    // Stops reporting, records the closing event and saves the caches.
    virtual void handleApplicationWillClose() = 0;

private:
    // Inline statics are one object per process on our platform (vague linkage).
    static std::shared_ptr<AnalyticsHelper>& sharedSlot()
    {
        static std::shared_ptr<AnalyticsHelper> slot;
        return slot;
    }
    static std::mutex& sharedMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};

} // namespace lumivast
