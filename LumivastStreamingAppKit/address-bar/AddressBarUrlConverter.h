#pragma once

#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// What Return in the address bar opens for the typed text: a file URL, a URL, a host name
// completed with "https://", or a web search. No state, no side effects: nothing means "open
// nothing" (the bar keeps the text), which only the empty text gives.
//
// The result keeps the typed text character for character (letter case included): only the
// page load normalizes it. Letters beyond ASCII are read as a browser reads them
// (platform::internationalUrl(): "müller.de" opens "https://xn--mller-kva.de").
// The tests, in this order, on the text exactly as the field holds it (never trimmed):
// 1. empty: nothing;
// 2. begins with "file://" and parses as a file URL: that URL;
// 3. parses as a URL with a scheme: that URL ("about:blank", "localhost:8080" whose scheme is
//    "localhost");
// 4. begins with "https://", "http://" or "about:" (case-sensitive), so a broken address
//    (an address with typing appended to it): the engine's search for the text;
// 5. lastDomainComponent() gives a value and "https://" + text parses to exactly that text:
//    that URL;
// 6. otherwise the engine's search for the text (webSearchURL()).
class AddressBarUrlConverter {
public:
    static std::optional<platform::Url> url(const QString& text,
                                            const QString& searchEngineAddress = webSearchEngineAddress());

    // The text after its last ".", trimmed of white space; nothing when the text has no "." or
    // that part is empty or blank ("a..b" gives "b", "a.b." nothing).
    static std::optional<QString> lastDomainComponent(const QString& text);
};

} // namespace lumivast
