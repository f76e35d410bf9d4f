/*
 * Builds the one-line text of flag tables and identifier sets for the console. Both table forms
 * share one template and differ only in how a value is written; their order comes from QMap, which
 * iterates by ascending key.
 */
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <algorithm>

namespace lumivast {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template <class Value, class Describe>
QString describeDictionary(const QMap<QString, Value>& map, Describe describe)
{
    if (map.isEmpty())
        return QStringLiteral("[:]");
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries << platform::quotedForLog(it.key()) + QStringLiteral(": ") + describe(it.value());
    return u'[' + entries.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString describeFlagValues(const QMap<QString, bool>& values)
{
    return describeDictionary(values, boolText);
}

QString describeFeatureFlags(const QMap<QString, FeatureFlag>& flags)
{
    return describeDictionary(flags, [](const FeatureFlag& flag) {
        // Both texts go into one arg call, which replaces the markers in a single pass, so an
        // identifier containing "%2" is left as it is.
        return QStringLiteral("FeatureFlag(identifier: %1, enabled: %2)").arg(platform::quotedForLog(flag.identifier), boolText(flag.enabled));
    });
}

QString describeIdentifiers(const QSet<QString>& identifiers)
{
    // QSet iterates in no fixed order, hence the sort. It runs before quoting, so the bare
    // identifiers decide the order.
    QStringList sorted(identifiers.cbegin(), identifiers.cend());
    std::sort(sorted.begin(), sorted.end());
    for (QString& identifier : sorted)
        identifier = platform::quotedForLog(identifier);
    return u'[' + sorted.join(QStringLiteral(", ")) + u']';
}

} // namespace lumivast
