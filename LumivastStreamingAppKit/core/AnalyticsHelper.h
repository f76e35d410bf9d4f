#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

namespace lumivast {

// The measurement-protocol analytics client: it caches screens and events and reports them
// periodically. The process has one, reached through sharedInstance().
class AnalyticsHelper {
public:
    virtual ~AnalyticsHelper() = default;

    // The process's client: the one installed with setSharedInstance(), else a
    // BaseAnalyticsHelper on the standard user defaults and settings, made once on first use
    // (from any thread). Never empty.
    static std::shared_ptr<AnalyticsHelper> sharedInstance();
    // Replaces the shared client; after an empty one the next sharedInstance() makes a new
    // standard client.
    static void setSharedInstance(std::shared_ptr<AnalyticsHelper> helper);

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
};

} // namespace lumivast
