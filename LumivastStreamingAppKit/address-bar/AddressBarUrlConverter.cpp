#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"

#include "LumivastStreamingAppKit/platform/Url.h"

namespace lumivast {

std::optional<platform::Url> AddressBarUrlConverter::url(const QString& text, const QString& searchEngineAddress)
{
    if (text.isEmpty())
        return std::nullopt;

    // Addresses are typed as they read, letters beyond ASCII included ("müller.de/straße"): they
    // open as a browser opens them, not as a search for their text.
    if (text.startsWith(QLatin1String("file://"))) {
        if (std::optional<platform::Url> file = platform::internationalUrl(text); file && file->isFileUrl())
            return file;
    }

    const std::optional<platform::Url> parsed = platform::internationalUrl(text);
    if (parsed && !parsed->scheme().isEmpty())
        return parsed;

    // A broken address is searched for as it stands: Return always does something with what
    // the bar shows, and completing it with "https://" would only break it further.
    const bool looksLikeAddress = text.startsWith(QLatin1String("https://")) || text.startsWith(QLatin1String("http://"))
                                  || text.startsWith(QLatin1String("about:"));
    if (!looksLikeAddress && lastDomainComponent(text)) {
        const QString candidate = QStringLiteral("https://") + text;
        // The URL keeps the text as typed (letters beyond ASCII aside, in the form the network
        // reads them): what opens is what the bar shows.
        if (std::optional<platform::Url> completed = platform::internationalUrl(candidate))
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
