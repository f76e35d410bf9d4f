/*
 * Answers feature flag queries from a table filled at construction, either handed in or read from
 * a property list in the bundle. decodeFlagValues turns the bytes into a whole table or an error
 * text, and the constructor stores the flags or logs the error. An unknown identifier counts as
 * disabled in isEnabled; specifiesFeatureFlagValue tells it apart from a flag set to false.
 */
#include "LumivastStreamingAppKit/core/feature-flags/BaseFeatureFlagsService.h"

#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/storage/PropertyList.h"

#include <variant>

namespace lumivast {

namespace {

// The table, or why the bytes do not hold a dictionary from text to Boolean.
std::variant<QMap<QString, bool>, QString> decodeFlagValues(const QByteArray& bytes)
{
    const std::optional<QVariant> propertyList = platform::PropertyList::parse(bytes);
    if (!propertyList)
        return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
    if (propertyList->metaType() != QMetaType::fromType<QVariantMap>())
        return QStringLiteral("Expected to decode a dictionary but found %1 instead.")
            .arg(QString::fromLatin1(propertyList->metaType().name()));
    QMap<QString, bool> values;
    const QVariantMap dictionary = propertyList->toMap();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        // The type is compared, not converted: toBool() would quietly accept the number 1 or the
        // text "yes" as true. One wrong value rejects the whole table, so a file is never half
        // loaded.
        if (it.value().metaType() != QMetaType::fromType<bool>())
            return QStringLiteral("Expected to decode a Boolean for the key \"%1\" but found %2 instead.")
                .arg(it.key(), QString::fromLatin1(it.value().metaType().name()));
        values.insert(it.key(), it.value().toBool());
    }
    return values;
}

} // namespace

BaseFeatureFlagsService::BaseFeatureFlagsService(QMap<QString, FeatureFlag> featureFlags)
    : m_featureFlags(std::move(featureFlags))
{
}

BaseFeatureFlagsService::BaseFeatureFlagsService(const std::optional<QString>& fileName, const platform::Bundle& bundle)
{
    const std::optional<QByteArray> bytes =
        bundle.resourceData(fileName.value_or(QStringLiteral("featureFlags")), QStringLiteral("plist"));
    // A missing file leaves the table empty without a message; only a file that was found and
    // could not be decoded is reported.
    if (!bytes)
        return;
    const auto decoded = decodeFlagValues(*bytes);
    if (const QString* error = std::get_if<QString>(&decoded)) {
        platform::standardOutput(QStringLiteral("Failed loading featureFlags ") + *error);
        return;
    }
    const auto& values = std::get<QMap<QString, bool>>(decoded);
    // Each key is stored twice, as the key of the lookup and as the identifier inside the flag, so
    // the two agree.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        m_featureFlags.insert(it.key(), FeatureFlag{it.key(), it.value()});
    platform::standardOutput(QStringLiteral("Feature flags ") + describeFeatureFlags(m_featureFlags));
}

bool BaseFeatureFlagsService::isEnabled(const QString& identifier)
{
    const auto flag = m_featureFlags.constFind(identifier);
    return flag != m_featureFlags.cend() && flag->enabled;
}

bool BaseFeatureFlagsService::specifiesFeatureFlagValue(const QString& identifier)
{
    return m_featureFlags.contains(identifier);
}

void BaseFeatureFlagsService::force(const QString&, bool) {}

} // namespace lumivast
