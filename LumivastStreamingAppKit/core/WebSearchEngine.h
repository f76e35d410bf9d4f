#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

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

// The text as one value of any query: "&", ";", "=", "+", "#", blanks ("%20") and every
// non-ASCII character percent-encoded, so it can neither end early nor add fields, however the
// server reads the query.
QString percentEncodedQueryValue(const QString& text);

// The engine's results page for the text: the prefix followed by the encoded text. Nothing
// only when the engine's address makes no URL.
std::optional<platform::Url> webSearchURL(const QString& text,
                                          const QString& searchEngineAddress = webSearchEngineAddress());

// The search text of a results page of the engine, so that the address bar can show what was
// searched for rather than the address: the URL's host belongs to the engine's site (the same
// registrable domain; the same host where there is none, as for an IP address), its path holds
// "search" (case-sensitive), and its query's first "q" item, read as form data ("+" a blank,
// then the escapes), is neither missing nor empty. Nothing otherwise, and nothing when the value
// does not decode. The inverse of webSearchURL(): "c%2B%2B" gives "c++", "a+b" gives "a b".
std::optional<QString> webSearchTerm(const platform::Url& url,
                                     const QString& searchEngineAddress = webSearchEngineAddress());

} // namespace lumivast
