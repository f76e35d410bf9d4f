/*
 * Answers flags from a map that is read from the user defaults once, at construction, and turns to
 * the wrapped service for flags the map lacks. A listed flag that the wrapped service reports as
 * true goes into the map and the defaults, so later queries stop at the map. A false answer is
 * returned but not kept, so the next query asks again. Forced values take the same path into map
 * and defaults, whether or not the flag is listed.
 */
#include "LumivastStreamingAppKit/core/feature-flags/CachingFeatureFlagsService.h"

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsChangeRelay.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

namespace {

const QString kCacheKey = QStringLiteral("FeatureFlagsCache");

// One value that is not a Boolean makes the whole entry untrustworthy.
QMap<QString, bool> loadCache(const platform::UserDefaults& userDefaults)
{
    // An entry of another type gives an empty cache, so the service starts as if nothing had been
    // latched or forced.
    const QVariant stored = userDefaults.object(kCacheKey);
    if (stored.metaType() != QMetaType::fromType<QVariantMap>())
        return {};
    QMap<QString, bool> cache;
    const QVariantMap dictionary = stored.toMap();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        if (it.value().metaType() != QMetaType::fromType<bool>())
            return {};
        cache.insert(it.key(), it.value().toBool());
    }
    return cache;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

// The cache is loaded through the parameter, not m_userDefaults: members are initialised in the
// order of their declaration, and m_cache is declared before that reference.
CachingFeatureFlagsService::CachingFeatureFlagsService(std::shared_ptr<FeatureFlagsService> cachedService,
                                                       QStringList cachedIdentifiers,
                                                       platform::UserDefaults& userDefaults)
    : m_cachedService(std::move(cachedService))
    , m_cachedIdentifiers(std::move(cachedIdentifiers))
    , m_cache(loadCache(userDefaults))
    , m_userDefaults(userDefaults)
    , m_relay(std::make_shared<FeatureFlagsChangeRelay>(*this, m_onChangeObservationCenter))
{
    platform::standardOutput(QStringLiteral("[FeatureFlags] cached flags ") + describeFlagValues(m_cache));
    // Without a wrapped service the object still works, but only latched or forced flags can then
    // be on.
    if (m_cachedService)
        FeatureFlagsChangeRelay::listen(m_relay, *m_cachedService);
}

CachingFeatureFlagsService::~CachingFeatureFlagsService() = default;

bool CachingFeatureFlagsService::isEnabled(const QString& identifier)
{
    if (const auto cached = m_cache.constFind(identifier); cached != m_cache.cend()) {
        platform::standardOutput(QStringLiteral("[FeatureFlags] Reading Cached flag %1 : %2").arg(identifier, boolText(*cached)));
        return *cached;
    }
    if (!m_cachedService || !m_cachedService->isEnabled(identifier))
        return false;
    // Only a true answer gets this far. An unlisted flag is passed through and asked for anew each
    // time. Latching is not announced, unlike force.
    if (m_cachedIdentifiers.contains(identifier)) {
        platform::standardOutput(QStringLiteral("[FeatureFlags] Caching flag %1 : true").arg(identifier));
        m_cache.insert(identifier, true);
        storeCache();
    }
    return true;
}

// A listed flag that is not latched yet counts as unspecified, even while isEnabled would return
// true for it.
bool CachingFeatureFlagsService::specifiesFeatureFlagValue(const QString& identifier)
{
    return m_cache.contains(identifier);
}

void CachingFeatureFlagsService::force(const QString& identifier, bool value)
{
    m_cache.insert(identifier, value);
    storeCache();
    // Comes after the insert, so an observer that queries the flag at once gets the new value. It
    // is sent even when the value was already the same.
    m_onChangeObservationCenter.notify(QStringList{identifier}, this);
}

void CachingFeatureFlagsService::storeCache()
{
    QVariantMap dictionary;
    for (auto it = m_cache.cbegin(); it != m_cache.cend(); ++it)
        dictionary.insert(it.key(), it.value());
    m_userDefaults.set(kCacheKey, dictionary);
    // At once, but by the store's writer: a query of a flag must not wait for the disk.
    m_userDefaults.synchronizeInBackground();
}

} // namespace lumivast
