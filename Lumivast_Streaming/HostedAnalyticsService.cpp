/*
 * Adapts the framework's analytics calls to the hosted SDK, which it shares with its creator and
 * calls without a null check.
 */
#include "Lumivast_Streaming/HostedAnalyticsService.h"

#include "Lumivast_Streaming/HostedAnalyticsSDK.h"

namespace lumivast {

HostedAnalyticsService::HostedAnalyticsService(std::shared_ptr<HostedAnalyticsSDK> sdk) : m_sdk(std::move(sdk)) {}

void HostedAnalyticsService::trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties)
{
    m_sdk->trackEvent(name, properties);
}

void HostedAnalyticsService::trackScreen(const QString& name, const std::optional<AnalyticsProperties>&)
{
    // For example, "watch-live" is sent as "Watch" with name "watch-live", while "Watch" and
    // "home" send nothing.
    if (name.contains(QLatin1String("watch"), Qt::CaseSensitive))
        m_sdk->trackEvent(QStringLiteral("Watch"), AnalyticsProperties{{QStringLiteral("name"), name}});
}

} // namespace lumivast
