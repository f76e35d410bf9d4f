#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"

#include <QMap>
#include <QStringList>

#include <memory>

namespace lumivast {

class FeatureFlagsChangeRelay;

// Latches the listed flags in the user defaults ("FeatureFlagsCache") the first time the wrapped
// service answers true, and keeps forced values; a latched or forced value is answered from
// then on, across runs. Passes the wrapped service's announcements on as its own.
class CachingFeatureFlagsService : public FeatureFlagsService {
public:
    CachingFeatureFlagsService(std::shared_ptr<FeatureFlagsService> cachedService, QStringList cachedIdentifiers,
                               platform::UserDefaults& userDefaults = platform::UserDefaults::standard());
    ~CachingFeatureFlagsService() override;

    using FeatureFlagsService::isEnabled;
    bool isEnabled(const QString& identifier) override;
    // Only the cache counts; the wrapped service is not asked.
    bool specifiesFeatureFlagValue(const QString& identifier) override;
    void force(const QString& identifier, bool value) override;
    QString description() const override { return QStringLiteral("FeatureFlags.CachingFeatureFlagsService"); }

protected:
    FeatureFlagsObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    void storeCache();

    FeatureFlagsObservationCenter m_onChangeObservationCenter;
    std::shared_ptr<FeatureFlagsService> m_cachedService;
    QStringList m_cachedIdentifiers;
    QMap<QString, bool> m_cache;
    platform::UserDefaults& m_userDefaults;
    std::shared_ptr<FeatureFlagsChangeRelay> m_relay;
};

} // namespace lumivast
