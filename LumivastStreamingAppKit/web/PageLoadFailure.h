#pragma once

#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// What a web page shows when a page cannot be loaded.

// The text for a URL-loading error code (-1100, -1011, -1009, -1006, -1005, -1004, -1003,
// -1002, -1001, -1000, -1); none for any other code, cancellations included.
std::optional<QString> errorText(int urlErrorCode);

// The text for an HTTP status of 400 or above ("Unknown Error" for statuses without their own
// text); none below 400.
std::optional<QString> httpErrorText(int statusCode);

// The URL-loading error code for a network error of the web engine (its negative "net::ERR_"
// numbers); none for errors that show no error page (an aborted load, a refused port, a
// certificate error, ...).
std::optional<int> urlErrorCode(int engineErrorCode);

// The search text for a host: blanks become "+", then "=", '"', "#", "%", "/", "<", ">", "?",
// "@", "\", "^", "`", "{", "|" and "}" are percent-encoded; every other character stays.
QString errorPageSearchQuery(const QString& host);

struct ErrorPage {
    QString address;   // the failed URL's text
    QString host;      // its host, or the address when it has none
    QString searchURL; // webSearchPrefix() of the engine + the host's search text
    QString html;      // the page, with every inserted text and attribute HTML-escaped
};

// The error page for a message and the URL that failed; none without a URL.
std::optional<ErrorPage> makeErrorPage(const QString& message, const std::optional<platform::Url>& url,
                                       const QString& searchEngineAddress = webSearchEngineAddress());

} // namespace lumivast
