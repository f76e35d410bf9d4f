/*
 * Turns a failed load into a message and a finished HTML page. An engine error goes through
 * urlErrorCode() to a URL-loading code and then through errorText() to a message, an HTTP status
 * goes straight through httpErrorText(), and the caller hands a message and the failed URL to
 * makeErrorPage(). An empty result from a lookup means that there is no text for that code. The
 * functions share no changing state; their tables are built on first use and then only read.
 */
#include "LumivastStreamingAppKit/web/PageLoadFailure.h"

#include <QStringList>

#include <map>

namespace lumivast {

std::optional<QString> errorText(int urlErrorCode)
{
    static const std::map<int, QString> texts{
        {-1100, QStringLiteral("The url requested was not found on the server")},
        {-1011, QStringLiteral("Invalid server response")},
        {-1009, QStringLiteral("Internet connection has not been established")},
        {-1006, QStringLiteral("The host address couldn\u2019t be found via DNS lookup")},
        {-1005, QStringLiteral("Network connection lost")},
        {-1004, QStringLiteral("Attem to connect to a host failed")},
        {-1003, QStringLiteral("Unable to locate host")},
        {-1002, QStringLiteral("Invalid URL")},
        {-1001, QStringLiteral("The request timed out")},
        {-1000, QStringLiteral("Invalid URL")},
        {-1, QStringLiteral("Unknown error")},
    };
    const auto found = texts.find(urlErrorCode);
    if (found == texts.end())
        return std::nullopt;
    return found->second;
}

std::optional<QString> httpErrorText(int statusCode)
{
    static const std::map<int, QString> texts{
        {400, QStringLiteral("Bad Request -  Error 400")},
        {403, QStringLiteral("Forbidden - Error 403")},
        {404, QStringLiteral("Page Not Found - Error 404")},
        {408, QStringLiteral("The request timed out - Error 408")},
        {500, QStringLiteral("Internal Server Error - Error 500")},
        {502, QStringLiteral("Bad Gateway - Error 502")},
        {503, QStringLiteral("Service Unavaible - Error 503")},
        {504, QStringLiteral("Gateway Timeout - Error 504")},
        {520, QStringLiteral("The server is returning an unknown error - Error 520")},
        {522, QStringLiteral("Connection time out - Error 522")},
        {524, QStringLiteral("A timeout occurred - Error 524")},
    };
    // This test comes before the lookup because the fallback would otherwise give a 200 the text
    // "Unknown Error". There is no upper limit: 399 gives none, 404 its own text, 418 and 700 the
    // fallback.
    if (statusCode < 400)
        return std::nullopt;
    const auto found = texts.find(statusCode);
    return found == texts.end() ? QStringLiteral("Unknown Error") : found->second;
}

// Each code on the right has a text in errorText(); a new row must keep to that, or its failure
// would end without a message. For example, -105 becomes -1003, which reads "Unable to locate
// host".
std::optional<int> urlErrorCode(int engineErrorCode)
{
    // The engine's network errors by the URL-loading error that means the same.
    static const std::map<int, int> codes{
        {-2, -1},       // FAILED
        {-6, -1100},    // FILE_NOT_FOUND
        {-7, -1001},    // TIMED_OUT
        {-21, -1005},   // NETWORK_CHANGED
        {-100, -1005},  // CONNECTION_CLOSED
        {-101, -1005},  // CONNECTION_RESET
        {-102, -1004},  // CONNECTION_REFUSED
        {-103, -1005},  // CONNECTION_ABORTED
        {-104, -1004},  // CONNECTION_FAILED
        {-105, -1003},  // NAME_NOT_RESOLVED
        {-106, -1009},  // INTERNET_DISCONNECTED
        {-109, -1004},  // ADDRESS_UNREACHABLE
        {-118, -1001},  // CONNECTION_TIMED_OUT
        {-137, -1006},  // NAME_RESOLUTION_FAILED
        {-300, -1000},  // INVALID_URL
        {-301, -1002},  // DISALLOWED_URL_SCHEME
        {-302, -1002},  // UNKNOWN_URL_SCHEME
        {-320, -1011},  // INVALID_RESPONSE
        {-324, -1011},  // EMPTY_RESPONSE
    };
    // A code without a row, such as -3, gives none rather than the general -1, so the caller can
    // tell it from a failure that has a message.
    const auto found = codes.find(engineErrorCode);
    if (found == codes.end())
        return std::nullopt;
    return found->second;
}

QString errorPageSearchQuery(const QString& host)
{
    // The percent sign is in this set so that one already in the host is not taken for the start
    // of an escape; the plus sign is not, so the pluses put in for blanks survive.
    static const QString encoded = QStringLiteral("=\"#%/<>?@\\^`{|}");
    QString plussed = host;
    plussed.replace(QLatin1Char(' '), QLatin1Char('+'));
    QString query;
    // A single pass over the input keeps the percent signs written here from being encoded again.
    // The listed characters are all ASCII, so two hex digits are enough: "a b/c" becomes
    // "a+b%2Fc".
    for (const QChar character : std::as_const(plussed)) {
        if (encoded.contains(character))
            query += QStringLiteral("%%1").arg(character.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            query += character;
    }
    return query;
}

std::optional<ErrorPage> makeErrorPage(const QString& message, const std::optional<platform::Url>& url,
                                       const QString& searchEngineAddress)
{
    if (!url)
        return std::nullopt;
    ErrorPage page;
    page.address = url->absoluteString();
    // Without a host the whole address stands in, both as the name shown and as the search text,
    // where its slashes and other listed characters get encoded.
    page.host = url->host().value_or(page.address);
    page.searchURL = webSearchPrefix(searchEngineAddress) + errorPageSearchQuery(page.host);

    // The address and host come from the page that failed: never markup.
    const QString quote = QStringLiteral("\"");
    // Escaping happens where text enters the markup, so the address, host and searchURL fields
    // keep their plain form. It also covers double quotes, which would otherwise end an href value
    // early. An ampersand in an address is escaped too, but the browser reads it back, so the link
    // target stays the same.
    const QStringList lines{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral("<style>"),
        QString(),
        QStringLiteral("body,a {"),
        QStringLiteral("font-family: Helvetica, sans-serif;"),
        QStringLiteral("color: white;"),
        QStringLiteral("background-color: black;"),
        QStringLiteral("}"),
        QStringLiteral("body {"),
        QStringLiteral("text-align: center;"),
        QStringLiteral("padding-top: 20px;"),
        QStringLiteral("}"),
        QStringLiteral("a.button {"),
        QStringLiteral("border: 1px solid;"),
        QStringLiteral("border-radius: 5px;"),
        QStringLiteral("padding: 5px;"),
        QStringLiteral("text-decoration: none;"),
        QStringLiteral("}"),
        QStringLiteral("a.button:active {"),
        QStringLiteral("background-color: white;"),
        QStringLiteral("color: black;"),
        QStringLiteral("}"),
        QStringLiteral("h3 {"),
        QStringLiteral("padding-bottom: 16px;"),
        QStringLiteral("}"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
        QStringLiteral("<h2>") + message.toHtmlEscaped() + QStringLiteral("</h2>"),
        QStringLiteral("<h3>Unable to load requested URL - ") + page.address.toHtmlEscaped() + QStringLiteral("</h3>"),
        QStringLiteral("<p>"),
        QStringLiteral("<a href=") + quote + page.address.toHtmlEscaped() + quote + QStringLiteral(" class=") + quote
            + QStringLiteral("button") + quote + QStringLiteral(">Try Again</a>"),
        QStringLiteral("</p>"),
        QStringLiteral("<p>"),
        QStringLiteral("Or <a href=") + quote + page.searchURL.toHtmlEscaped() + quote + QStringLiteral(">Seach for <b>")
            + page.host.toHtmlEscaped() + QStringLiteral("</b> on google</a>"),
        QStringLiteral("</p>"),
        QString(),
        QStringLiteral("</body>"),
        QStringLiteral("</html>"),
    };
    page.html = lines.join(QLatin1Char('\n'));
    return page;
}

} // namespace lumivast
