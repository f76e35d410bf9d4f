/*
 * Follows a failed load from its code to the page the user sees. An engine error is mapped onto a
 * URL loading error, which has a text; an HTTP status has its text directly; and text and address
 * together make an HTML page with a retry and a search link. At each step an empty result means
 * that no error page is shown, which is how cancelled loads stay silent. The last test covers
 * titles: an address that the engine puts in place of a title must not pass for one.
 */
#include "LumivastStreamingAppKit/web/PageLoadFailure.h"
#include "LumivastStreamingAppKit/web/PageTitle.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Url;

TEST(PageLoadFailure, urlLoadingErrorsHaveTheirTexts)
{
    struct Case {
        int code;
        const char* text; // nullptr: no error page
    };
    const Case cases[] = {
        {-1100, "The url requested was not found on the server"},
        {-1009, "Internet connection has not been established"},
        {-1006, "The host address couldn\u2019t be found via DNS lookup"}, // a typographic apostrophe
        {-1004, "Attem to connect to a host failed"},
        {-1002, "Invalid URL"},
        {-1000, "Invalid URL"},
        {-1, "Unknown error"},
        {-999, nullptr}, // a cancelled load
        {2, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // A null text in the table stands for "no value", which differs from an empty text. The
        // conversion from UTF-8 is needed for the typographic apostrophe.
        EXPECT_EQ(errorText(c.code), c.text ? std::optional<QString>(QString::fromUtf8(c.text)) : std::nullopt);
    }
}

TEST(PageLoadFailure, httpStatusesFrom400OnAreErrors)
{
    struct Case {
        int status;
        const char* text;
    };
    // The border lies between 399 and 400. From there on a status without a text of its own, such
    // as 401 or 599, is still an error and gets the general text.
    const Case cases[] = {
        {400, "Bad Request -  Error 400"}, // two blanks, as the table has it
        {404, "Page Not Found - Error 404"},
        {503, "Service Unavaible - Error 503"},
        {524, "A timeout occurred - Error 524"},
        {401, "Unknown Error"},
        {429, "Unknown Error"},
        {599, "Unknown Error"},
        {399, nullptr},
        {304, nullptr},
        {200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(httpErrorText(c.status), c.text ? std::optional<QString>(QString::fromUtf8(c.text)) : std::nullopt);
    }
}

TEST(PageLoadFailure, engineNetworkErrorsMapOntoURLLoadingErrors)
{
    struct Case {
        int engineCode;
        std::optional<int> urlCode;
    };
    // Read together with the first table: -106 becomes -1009 and so "Internet connection has not
    // been established", while -2 becomes -1 and so "Unknown error". An aborted load, -3, maps
    // onto nothing and the chain ends there.
    const Case cases[] = {
        {-102, -1004}, // connection refused
        {-105, -1003}, // name not resolved
        {-106, -1009}, // offline
        {-137, -1006}, // DNS lookup failed
        {-7, -1001},   // timed out
        {-101, -1005}, // connection reset
        {-6, -1100},   // file not found
        {-324, -1011}, // empty response
        {-2, -1},      // unspecified failure
        {-3, std::nullopt},   // aborted: a cancellation shows nothing
        {-312, std::nullopt}, // a port the engine refuses to use
        {-202, std::nullopt}, // certificate error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineCode);
        EXPECT_EQ(urlErrorCode(c.engineCode), c.urlCode);
    }
    // Whatever an engine error maps onto has a text: a mapped failure always shows a page.
    for (int engineCode = -1000; engineCode < 0; ++engineCode) {
        // Goes through -1000 to -1 and checks only the codes that map onto something. A new
        // mapping onto a code without a text fails here, even if nobody adds a row above.
        if (const std::optional<int> code = urlErrorCode(engineCode)) {
            SCOPED_TRACE(engineCode);
            EXPECT_TRUE(errorText(*code));
        }
    }
}

TEST(PageLoadFailure, theSearchTextEncodesExactlyTheListedCharacters)
{
    struct Case {
        const char* host;
        const char* query;
    };
    // A blank turns into a plus, and the characters of the third row are percent-encoded. Others
    // pass unchanged, among them &, +, : and letters outside ASCII.
    const Case cases[] = {
        {"www.netflix.com", "www.netflix.com"},
        {"a b c", "a+b+c"},
        {"=\"#%/<>?@\\^`{|}", "%3D%22%23%25%2F%3C%3E%3F%40%5C%5E%60%7B%7C%7D"},
        {"a&b+c:d;[e]!", "a&b+c:d;[e]!"},
        {"b\u00fccher.de", "b\u00fccher.de"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(errorPageSearchQuery(QString::fromUtf8(c.host)), QString::fromUtf8(c.query));
    }
}

TEST(PageLoadFailure, theErrorPageShowsMessageAddressRetryAndSearch)
{
    const std::optional<ErrorPage> page =
        makeErrorPage("Page Not Found - Error 404", Url::fromString("https://www.example.com/missing?a=1"), "https://search.test");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->address, "https://www.example.com/missing?a=1");
    EXPECT_EQ(page->host, "www.example.com");
    // Only the host goes into the search, not the path or the query of the address.
    EXPECT_EQ(page->searchURL, "https://search.test/search?q=www.example.com");
    EXPECT_TRUE(page->html.startsWith("<!DOCTYPE html>\n<html>\n<head>\n<style>\n\nbody,a {\nfont-family: Helvetica, sans-serif;\n"));
    // The start and the end are compared literally and the style rules between them are left open,
    // so a change to the markup has to be repeated here.
    EXPECT_TRUE(page->html.endsWith(
        "<body>\n"
        "<h2>Page Not Found - Error 404</h2>\n"
        "<h3>Unable to load requested URL - https://www.example.com/missing?a=1</h3>\n"
        "<p>\n"
        "<a href=\"https://www.example.com/missing?a=1\" class=\"button\">Try Again</a>\n"
        "</p>\n"
        "<p>\n"
        "Or <a href=\"https://search.test/search?q=www.example.com\">Seach for <b>www.example.com</b> on google</a>\n"
        "</p>\n"
        "\n"
        "</body>\n"
        "</html>"))
        << qPrintable(page->html);
    // Without an address there is nothing to retry or search for, so no page is made at all.
    EXPECT_FALSE(makeErrorPage("x", std::nullopt));
}

TEST(PageLoadFailure, everyInsertedTextIsEscaped)
{
    // A message and an address that would be markup; the address has no host, so it is the
    // search text too.
    const std::optional<ErrorPage> page = makeErrorPage(
        "<img src=x onerror=alert(1)>", Url::fromString("file:///tmp/%22%3E%3Cscript%3Ealert(1)%3C/script%3E"), "https://s.test");
    ASSERT_TRUE(page);
    // With no host the whole address becomes the search text. Its existing escapes are encoded
    // once more, since the percent sign is itself on the list: %22 becomes %2522, and each slash
    // becomes %2F, while the colon stays.
    EXPECT_EQ(page->host, page->address);
    EXPECT_FALSE(page->html.contains("<img")) << qPrintable(page->html);
    EXPECT_TRUE(page->html.contains("<h2>&lt;img src=x onerror=alert(1)&gt;</h2>"));

    // The search URL's own quote and angle brackets are percent-encoded before escaping.
    EXPECT_TRUE(page->html.contains("href=\"https://s.test/search?q=file:%2F%2F%2Ftmp%2F%2522%253E"));
}

TEST(PageTitle, addressesThatTheEngineShowsForUntitledPagesAreNoTitle)
{
    struct Case {
        const char* engineTitle;
        const char* url;
        std::optional<QString> title;
    };
    const Case cases[] = {
        {"The Film", "http://127.0.0.1:8080/watch", QString("The Film")},
        {"127.0.0.1:8080/watch", "http://127.0.0.1:8080/watch", std::nullopt},
        {"127.0.0.1:1", "http://127.0.0.1:1/", std::nullopt},
        {"127.0.0.1", "http://127.0.0.1:1/", std::nullopt}, // the engine's own error page
        {"https://www.example.com/a", "https://www.example.com/a", std::nullopt},
        {"", "https://www.example.com/a", std::nullopt},
        {"Home", "", QString("Home")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineTitle);
        EXPECT_EQ(documentTitle(QString::fromUtf8(c.engineTitle), QUrl(QString::fromUtf8(c.url))), c.title);
    }
}
