/*
 * Decodes a transfer message from JSON and converts it to and from the dictionary kept in the
 * settings. A stored dictionary is first rebuilt as a JSON object and then goes through fromJson()
 * like a downloaded document, so both sources obey the same type checks and the same cleaning of
 * texts. Helpers that return none for a missing or mistyped key let fromJson() reject the document
 * at the first required key that fails.
 */
#include "LumivastStreamingAppKit/engagement/AppTransferInstruction.h"

#include <nlohmann/json.hpp>

namespace lumivast {

namespace {

std::optional<QString> text(const nlohmann::json& document, const char* key)
{
    const auto found = document.find(key);
    // The type is checked first because get<std::string>() throws on any other type.
    if (found == document.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// Decides what withoutControlCharacters() makes of a line break: a "\n" for `several`, a blank for
// `one`.
enum class Lines { one, several };

// Control characters show as nothing or as boxes, and the settings file cannot hold a NUL: a
// text with one would be kept without it, and the kept message would no longer read. Only the
// body is shown on several lines; it keeps its line breaks ("\r\n" and a lone "\r" become
// "\n"). Elsewhere a line break, like a tab everywhere, becomes a blank, so words stay apart.
QString withoutControlCharacters(const QString& text, Lines lines)
{
    // For example "a\r\nb\tc" becomes "a\nb c" with `several` and "a b c" with `one`. Control
    // characters not named below, such as NUL, are dropped with nothing in their place.
    QString cleaned;
    cleaned.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() != QChar::Other_Control) {
            cleaned += c;
        } else if (c == u'\n' || c == u'\r') {
            // Steps over the "\n" of a "\r\n" pair, so that the pair gives one break and not two.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            cleaned += lines == Lines::several ? u'\n' : u' ';
        } else if (c == u'\t' || c == u'\v' || c == u'\f') {
            cleaned += u' ';
        }
    }
    return cleaned;
}

// The cleaning comes after the type check, so a text made up of nothing but dropped characters
// still counts as present, as an empty text.
std::optional<QString> text(const nlohmann::json& document, const char* key, Lines lines)
{
    const std::optional<QString> written = text(document, key);
    return written ? std::optional<QString>(withoutControlCharacters(*written, lines)) : std::nullopt;
}

// A missing key, a value that is no text and a text that is no URL all give none. The caller
// decides whether that rejects the document (appStoreURL) or merely leaves the field empty
// (iconURL).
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
        // A NaN passes through here as a number; the age check in
        // BaseAppTransferService::cachedInstruction() is what turns it away.
        return value.toDouble();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    default:
        // Null marks a type the document cannot hold; fromDictionary() then skips the key, and a
        // required one counts as missing.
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
    const std::optional<QString> title = text(document, "title", Lines::one);
    if (!title)
        return std::nullopt;
    const std::optional<QString> body = text(document, "body", Lines::several);
    if (!body)
        return std::nullopt;
    const std::optional<QString> callToAction = text(document, "CTA", Lines::one);
    if (!callToAction)
        return std::nullopt;
    const std::optional<platform::Url> appStoreURL = url(document, "url");
    if (!appStoreURL)
        return std::nullopt;
    std::optional<platform::Url> iconURL = url(document, "iconURL");
    const auto active = document.find("active");
    const auto timestamp = document.find("timestamp");
    // Each type test stands before its get(), which would throw on a mismatch. The mode is
    // compared as written, without cleaning, so a "modal" followed by a line break is `nonModal`.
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
    // The URLs are stored as text because jsonValue() passes on just Booleans, texts and numbers.
    // The texts were cleaned when decoded, and cleaning them again on reading changes nothing.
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
