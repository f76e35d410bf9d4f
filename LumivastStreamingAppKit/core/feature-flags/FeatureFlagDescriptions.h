#pragma once

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include <QMap>
#include <QSet>
#include <QString>

namespace lumivast {

// The console forms of the flag tables, sorted by identifier so lines are stable:
// ["inProductionMode": true], [:] when empty.
QString describeFlagValues(const QMap<QString, bool>& values);
// ["a": FeatureFlag(identifier: "a", enabled: true)]
QString describeFeatureFlags(const QMap<QString, FeatureFlag>& flags);
// ["a", "b"], [] when empty.
QString describeIdentifiers(const QSet<QString>& identifiers);

} // namespace lumivast
