/*
 * Puts several flag services behind one interface. Each query walks the list in the order given to
 * the constructor and stops at the first service that specifies the flag. That service's answer is
 * final: if it says false, a later service that would say true is not asked.
 */
#include "LumivastStreamingAppKit/core/feature-flags/ComposedFeatureFlagsService.h"

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsChangeRelay.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <algorithm>

namespace lumivast {

ComposedFeatureFlagsService::ComposedFeatureFlagsService(std::vector<std::shared_ptr<FeatureFlagsService>> services)
    : m_services(std::move(services))
    , m_relay(std::make_shared<FeatureFlagsChangeRelay>(*this, m_onChangeObservationCenter))
{
    // Null entries must go before the loop, which dereferences each pointer, as do the queries
    // later on.
    std::erase(m_services, nullptr);
    for (const auto& service : m_services)
        FeatureFlagsChangeRelay::listen(m_relay, *service);
}

ComposedFeatureFlagsService::~ComposedFeatureFlagsService() = default;

bool ComposedFeatureFlagsService::specifiesFeatureFlagValue(const QString& identifier)
{
    return std::ranges::any_of(m_services, [&](const auto& service) { return service->specifiesFeatureFlagValue(identifier); });
}

bool ComposedFeatureFlagsService::isEnabled(const QString& identifier)
{
    const auto responsible = std::ranges::find_if(
        m_services, [&](const auto& service) { return service->specifiesFeatureFlagValue(identifier); });
    const bool found = responsible != m_services.end();
    platform::standardOutput(QStringLiteral("[FeatureFlagsService] first service responsible for %1 %2")
                                 .arg(identifier, found ? QStringLiteral("Optional(%1)").arg((*responsible)->description())
                                                        : QStringLiteral("nil")));
    // The test of found comes first because the end iterator must not be dereferenced. A flag that
    // no service specifies is off.
    return found && (*responsible)->isEnabled(identifier);
}

void ComposedFeatureFlagsService::force(const QString&, bool) {}

} // namespace lumivast
