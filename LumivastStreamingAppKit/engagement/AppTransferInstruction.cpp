#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"

#include <nlohmann/json.hpp>

namespace lumivast {

namespace {

std::optional<QString> text(const nlohmann::json& document, const char* key)
{
    const auto found = document.find(key);
    if (found == document.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<platform::Url> url(const nlohmann::json& document, const char* key)
{
    const std::optional<QString> written = text(document, key);
    return written ? platform::Url::fromString(*written) : std::nullopt;
}

// The stored values as the document would hold them; anything else is left out.
nlohmann::json jsonValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        return nullptr;
    }
}

} // namespace

QString rawValue(AppTransferInstructionPresentationMode mode)
{
    return mode == AppTransferInstructionPresentationMode::modal ? QStringLiteral("modal") : QStringLiteral("nonModal");
}

std::optional<AppTransferInstructionPresentationMode> appTransferInstructionPresentationMode(const QString& rawValue)
{
    if (rawValue == QLatin1String("modal"))
        return AppTransferInstructionPresentationMode::modal;
    if (rawValue == QLatin1String("nonModal"))
        return AppTransferInstructionPresentationMode::nonModal;
    return std::nullopt;
}

std::optional<AppTransferInstruction> AppTransferInstruction::fromJson(const nlohmann::json& document, double now)
{
    if (!document.is_object())
        return std::nullopt;
    const std::optional<QString> title = text(document, "title");
    if (!title)
        return std::nullopt;
    const std::optional<QString> body = text(document, "body");
    if (!body)
        return std::nullopt;
    const std::optional<QString> callToAction = text(document, "CTA");
    if (!callToAction)
        return std::nullopt;
    const std::optional<platform::Url> appStoreURL = url(document, "url");
    if (!appStoreURL)
        return std::nullopt;
    std::optional<platform::Url> iconURL = url(document, "iconURL");
    const auto active = document.find("active");
    const auto timestamp = document.find("timestamp");
    return AppTransferInstruction{
        .title = *title,
        .body = *body,
        .callToAction = *callToAction,
        .appStoreURL = *appStoreURL,
        .iconURL = std::move(iconURL),
        .active = active != document.end() && active->is_boolean() && active->get<bool>(),
        .presentationMode = text(document, "mode") == QStringLiteral("modal") ? AppTransferInstructionPresentationMode::modal
                                                                              : AppTransferInstructionPresentationMode::nonModal,
        .timestamp = timestamp != document.end() && timestamp->is_number() ? timestamp->get<double>() : now,
    };
}

std::optional<AppTransferInstruction> AppTransferInstruction::fromDictionary(const QVariantMap& dictionary, double now)
{
    nlohmann::json document = nlohmann::json::object();
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
        nlohmann::json value = jsonValue(it.value());
        if (!value.is_null())
            document[it.key().toStdString()] = std::move(value);
    }
    return fromJson(document, now);
}

QVariantMap AppTransferInstruction::dictionary() const
{
    QVariantMap dictionary{
        {QStringLiteral("title"), title},
        {QStringLiteral("body"), body},
        {QStringLiteral("CTA"), callToAction},
        {QStringLiteral("url"), appStoreURL.absoluteString()},
        {QStringLiteral("active"), active},
        {QStringLiteral("timestamp"), timestamp},
        {QStringLiteral("mode"), rawValue(presentationMode)},
    };
    if (iconURL)
        dictionary.insert(QStringLiteral("iconURL"), iconURL->absoluteString());
    return dictionary;
}

} // namespace lumivast
