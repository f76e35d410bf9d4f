#pragma once

#include "LumivastStreamingAppKit/core/AnalyticsHelper.h"

#include <QStringList>

#include <memory>

namespace lumivast::test {

// Records what the analytics client is asked, in order, as short texts
// ("begin UA-1 Name 1.0", "close", "screen Home", "event Category Action Label 1"); sends nothing.
class RecordingAnalyticsHelper : public AnalyticsHelper {
public:
    void recordScreenWithName(const QString& name) override { calls << "screen " + name; }
    void recordCachedEventWithCategory(const QString& category, const QString& action, const QString& label,
                                       qint64 value) override
    {
        calls << QStringLiteral("event %1 %2 %3 %4").arg(category, action, label).arg(value);
    }
    void beginPeriodicReportingWithAccount(const QString& account, const QString& name, const QString& version) override
    {
        calls << QStringLiteral("begin %1 %2 %3").arg(account, name, version);
    }
    void handleApplicationWillClose() override { calls << "close"; }

    QStringList calls;
};

// The process's analytics client is a recording one while this lives.
class ScopedRecordingAnalyticsHelper {
public:
    ScopedRecordingAnalyticsHelper() { AnalyticsHelper::setSharedInstance(helper); }
    ~ScopedRecordingAnalyticsHelper() { AnalyticsHelper::setSharedInstance(nullptr); }
    ScopedRecordingAnalyticsHelper(const ScopedRecordingAnalyticsHelper&) = delete;
    ScopedRecordingAnalyticsHelper& operator=(const ScopedRecordingAnalyticsHelper&) = delete;

    RecordingAnalyticsHelper* operator->() const { return helper.get(); }

    const std::shared_ptr<RecordingAnalyticsHelper> helper = std::make_shared<RecordingAnalyticsHelper>();
};

} // namespace lumivast::test
