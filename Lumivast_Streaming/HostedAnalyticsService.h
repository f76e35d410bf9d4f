#pragma once

#include "LumivastStreamingAppKit/core/AnalyticsService.h"

#include <memory>

namespace lumivast {

class HostedAnalyticsSDK;

// The framework's analytics service over the hosted service. Events pass through as they
// are; of screens, only those whose name holds the lower-case "watch" are reported, as the
// event "Watch" with the one property "name" (the screen name), never their metadata. Runs
// on the caller's thread.
class HostedAnalyticsService final : public AnalyticsService {
public:
    explicit HostedAnalyticsService(std::shared_ptr<HostedAnalyticsSDK> sdk);

    void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties) override;
    void trackScreen(const QString& name, const std::optional<AnalyticsProperties>& metadata) override;

private:
    std::shared_ptr<HostedAnalyticsSDK> m_sdk;
};

} // namespace lumivast
