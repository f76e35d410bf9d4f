#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <memory>
#include <vector>

namespace lumivast {

class FeatureFlagsChangeRelay;

// Asks its services in order: the first one that specifies a flag answers for it. Passes every
// service's announcements on as its own.
class ComposedFeatureFlagsService : public FeatureFlagsService {
public:
    explicit ComposedFeatureFlagsService(std::vector<std::shared_ptr<FeatureFlagsService>> services);
    ~ComposedFeatureFlagsService() override;

    using FeatureFlagsService::isEnabled;
    bool isEnabled(const QString& identifier) override;
    bool specifiesFeatureFlagValue(const QString& identifier) override;
    // The values belong to the composed services.
    void force(const QString& identifier, bool value) override;
    QString description() const override { return QStringLiteral("FeatureFlags.ComposedFeatureFlagsService"); }

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    FeatureFlagsObservationCenter m_onChangeObservationCenter;
    std::vector<std::shared_ptr<FeatureFlagsService>> m_services;
    std::shared_ptr<FeatureFlagsChangeRelay> m_relay;
};

} // namespace lumivast
