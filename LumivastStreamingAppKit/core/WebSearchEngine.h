#pragma once

#include "LumivastStreamingAppKit/platform/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// The web search engine the program sends the user to: what the address bar searches for a
// text that is no address, its suggestion list's search rows, the recognition of a results
// page in the address bar, and the error page's search link.

// The engine's address (scheme, host, an optional port; no final "/"): the setting
// LUMIVAST_WEB_SEARCH_URL, "https://www.google.com" by default. Read anew on every call.
QString webSearchEngineAddress();

// The start of the engine's results address: the engine's address + "/search?q="; the search
// text follows, encoded.
QString webSearchPrefix(const QString& searchEngineAddress = webSearchEngineAddress());

// The text as one query value: ASCII letters, digits and "-._~!$'()*,:" stay, each blank
// becomes "+", every other character (a typed "+", "&", "=", "/", any non-ASCII letter...) is
// percent-encoded per UTF-8 byte, so the engine reads back exactly what was typed.
QString webSearchQueryValue(const QString& text);

// The engine's results page for the text: the prefix followed by the encoded text. Nothing
// only when the engine's address makes no URL.
std::optional<platform::Url> webSearchURL(const QString& text,
                                          const QString& searchEngineAddress = webSearchEngineAddress());

} // namespace lumivast
