#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QMap>

#include <optional>

namespace lumivast {

// The flag table shipped in the application package.
class BaseFeatureFlagsService : public FeatureFlagsService {
public:
    explicit BaseFeatureFlagsService(QMap<QString, FeatureFlag> featureFlags);
    // Reads "<fileName>.plist" ("featureFlags.plist" when no name is given), a dictionary from
    // identifier to Boolean. A missing or malformed file leaves the table empty.
    BaseFeatureFlagsService(const std::optional<QString>& fileName, const platform::Bundle& bundle);

    using FeatureFlagsService::isEnabled;
    bool isEnabled(const QString& identifier) override;
    bool specifiesFeatureFlagValue(const QString& identifier) override;
    // The package's table is fixed.
    void force(const QString& identifier, bool value) override;
    QString description() const override { return QStringLiteral("FeatureFlags.BaseFeatureFlagsService"); }

    const QMap<QString, FeatureFlag>& featureFlags() const { return m_featureFlags; }

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    FeatureFlagsObservationCenter m_onChangeObservationCenter;
    QMap<QString, FeatureFlag> m_featureFlags;
};

} // namespace lumivast
