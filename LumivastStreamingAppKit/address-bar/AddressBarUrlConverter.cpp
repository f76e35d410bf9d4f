#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"

namespace lumivast {

std::optional<platform::Url> AddressBarUrlConverter::url(const QString& text, const QString& searchEngineAddress)
{
    if (text.isEmpty())
        return std::nullopt;

    if (text.startsWith(QLatin1String("file://"))) {
        if (std::optional<platform::Url> file = platform::Url::fromString(text); file && file->isFileUrl())
            return file;
    }

    const std::optional<platform::Url> parsed = platform::Url::fromString(text);
    if (parsed && !parsed->scheme().isEmpty())
        return parsed;

    // A broken address is searched for as it stands: Return always does something with what
    // the bar shows, and completing it with "https://" would only break it further.
    const bool looksLikeAddress = text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))
                                  || text.startsWith(QLatin1String("about:"));
    if (!looksLikeAddress && lastDomainComponent(text)) {
        const QString candidate = QStringLiteral("https://") + text;
        // Only a text that stands unchanged as the address is taken: a parser that rewrote it
        // would open something other than what the bar shows.
        if (std::optional<platform::Url> completed = platform::Url::fromString(candidate);
            completed && completed->absoluteString() == candidate)
            return completed;
    }

    return webSearchURL(text, searchEngineAddress);
}

std::optional<QString> AddressBarUrlConverter::lastDomainComponent(const QString& text)
{
    const qsizetype lastDot = text.lastIndexOf(u'.');
    if (lastDot < 0)
        return std::nullopt;
    const QString component = text.mid(lastDot + 1).trimmed();
    if (component.isEmpty())
        return std::nullopt;
    return component;
}

} // namespace lumivast
