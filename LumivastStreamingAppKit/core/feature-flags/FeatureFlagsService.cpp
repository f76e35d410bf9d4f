/*
 * Converts a single flag to and from JSON and provides the callback form of isEnabled, which calls
 * the virtual query of the concrete service and hands over its result.
 */
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <nlohmann/json.hpp>

namespace lumivast {

std::optional<FeatureFlag> FeatureFlag::decode(const QByteArray& json)
{
    // The last argument turns exceptions off: malformed text gives a discarded value, which is not
    // an object and so ends in the empty result below.
    const nlohmann::json document = nlohmann::json::parse(json.cbegin(), json.cend(), nullptr, false);
    if (!document.is_object())
        return std::nullopt;
    const auto identifier = document.find("identifier");
    const auto enabled = document.find("enabled");
    if (identifier == document.end() || !identifier->is_string() || enabled == document.end() || !enabled->is_boolean())
        return std::nullopt;
    return FeatureFlag{QString::fromStdString(identifier->get<std::string>()), enabled->get<bool>()};
}

QByteArray FeatureFlag::encode() const
{
    const nlohmann::json document = {{"identifier", identifier.toStdString()}, {"enabled", enabled}};
    // With the default handler dump throws on invalid UTF-8; replace writes a substitute character
    // instead. The -1 keeps the output on one line.
    return QByteArray::fromStdString(document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void FeatureFlagsService::isEnabled(const QString& identifier, const std::function<void(bool)>& callback)
{
    const bool enabled = isEnabled(identifier);
    platform::standardOutput(QStringLiteral("[FeatureFlagsService] isEnabled async %1 %2")
                                 .arg(identifier, enabled ? QStringLiteral("true") : QStringLiteral("false")));
    // An empty callback is allowed; the query and its console line still happen.
    if (callback)
        callback(enabled);
}

} // namespace lumivast
