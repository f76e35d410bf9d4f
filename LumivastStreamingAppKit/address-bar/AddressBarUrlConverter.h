#pragma once

#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// What Return in the address bar opens for the typed text: a file URL, a URL, a host name
// completed with a scheme, or a web search. No state, no side effects: nothing means "open
// nothing" (the bar keeps the text), which only a text without a visible character gives.
//
// The result keeps the typed text character for character (letter case included): only the
// page load normalizes it. Letters beyond ASCII are read as a browser reads them
// (platform::internationalUrl(): "müller.de" opens "https://xn--mller-kva.de"); a host whose
// label mixes scripts as a look-alike does ("аpple.com" with a Cyrillic "а") is searched for,
// never opened under a name the user did not read. What the user cannot see (a byte-order
// mark, zero-width spaces and joiners, direction marks) is no part of an address; a text with
// half of a two-unit character (which the field shows as a box) is searched for without it.
// The tests, in this order:
// 1. no visible character: nothing;
// 2. begins with "file://" and parses as a file URL: that URL;
// 3. a host followed by a port, path, query or fragment ("localhost:8080/x", "nas:32400",
//    "[::1]:8080"), or "localhost" itself: that host, completed as in 6;
// 4. parses as a URL with a scheme: that URL ("about:blank", "mailto:x@y"; "user:pass@host"
//    too: the scheme "user" is the system's to open or refuse, and a name before "@" is never
//    taken for a login, as a link that hides its real host does);
// 5. begins with "https://", "http://" or "about:" (case-sensitive), so a broken address
//    (an address with typing appended to it): the engine's search for the text;
// 6. lastDomainComponent() gives a value and "https://" + text parses: that URL, with
//    "http://" instead for a host no public certificate names (this machine, an IP address,
//    a ".local" name, a name without a dot), as browsers open them;
// 7. otherwise the engine's search for the text (webSearchURL()).
class AddressBarUrlConverter {
public:
    static std::optional<platform::Url> url(const QString& text,
                                            const QString& searchEngineAddress = webSearchEngineAddress());

    // The text after its last ".", trimmed of white space; nothing when the text has no "." or
    // that part is empty or blank ("a..b" gives "b", "a.b." nothing).
    static std::optional<QString> lastDomainComponent(const QString& text);
};

} // namespace lumivast
