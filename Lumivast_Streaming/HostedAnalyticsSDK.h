#pragma once

#include "LumivastStreamingAppKit/core/AnalyticsService.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumivast {

// The hosted usage-analytics and crash-report service: the program starts it once at launch
// and hands it events. Neither call reports anything back. Any thread.
class HostedAnalyticsSDK {
public:
    enum class Service { analytics, crashReports };

    virtual ~HostedAnalyticsSDK() = default;

    // `appSecret` identifies the application to the service; it is never logged.
    virtual void start(const QString& appSecret, const QList<Service>& services) = 0;
    // Absent properties stay absent; an empty map stays empty.
    virtual void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties) = 0;
};

} // namespace lumivast
