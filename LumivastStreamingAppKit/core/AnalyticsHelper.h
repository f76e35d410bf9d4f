#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace lumivast {

// The measurement-protocol analytics client: it caches screens and events and reports them
// periodically. The process has one, reached through sharedInstance().
class AnalyticsHelper {
public:
    virtual ~AnalyticsHelper() = default;

    using Maker = std::function<std::shared_ptr<AnalyticsHelper>()>;

    // The process's client: the one installed with setSharedInstance(), else one made by the
    // standard maker, once, on first use (from any thread). Empty only while no maker is set.
    static std::shared_ptr<AnalyticsHelper> sharedInstance();
    // Replaces the shared client; after an empty one the next sharedInstance() makes a new
    // standard client.
    static void setSharedInstance(std::shared_ptr<AnalyticsHelper> helper);
    // The standard client is made above core (by engagement's BaseAnalyticsHelper, which sets
    // itself here before the program tracks anything), so that events tracked before launch has
    // finished are kept.
    static void setStandardMaker(Maker maker);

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
