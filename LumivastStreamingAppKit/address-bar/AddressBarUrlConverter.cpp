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

    // Text that says it is an address is never searched for, even when it is a broken one.
    for (const QLatin1String prefix : {QLatin1String("https://"), QLatin1String("http://"), QLatin1String("about:")}) {
        if (text.startsWith(prefix))
            return parsed;
    }

    if (lastDomainComponent(text)) {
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
