/*
 * Tests the rules that decide where a navigation may go. allowsNavigation() judges a load after
 * other applications have been offered the URL, routePopup() chooses between the opener, a new
 * window and a refusal, and isFollowableFromPage() judges links taken from page content. All three
 * are called with plain values, so the tables need neither an engine nor a window. The helpers
 * url() and text() translate between the tables' C strings and optional URLs, with a null pointer
 * for "no URL".
 */
#include "LumivastStreamingAppKit/web/PageNavigationPolicy.h"

#include <gtest/gtest.h>

using namespace lumivast;
using platform::Url;

namespace {

// Text that does not parse fails the test here. Otherwise a mistyped row would turn into "no URL"
// and might pass for the wrong reason.
std::optional<Url> url(const char* text)
{
    if (!text)
        return std::nullopt;
    std::optional<Url> made = Url::fromString(QString::fromUtf8(text));
    EXPECT_TRUE(made) << text;
    return made;
}

// Gives a missing URL a visible form, so that it can be compared with a null entry in the table
// and shows up in failure messages.
QString text(const std::optional<Url>& value)
{
    return value ? value->absoluteString() : QStringLiteral("<none>");
}

} // namespace

TEST(PageNavigationPolicy, onlyURLsThatNoOtherApplicationTookAndTheEngineLoadsItselfLoad)
{
    struct Case {
        OpenAppResult result;
        const char* url;
        bool allowed;
    };
    // The result is looked at first: after success or cancel nothing loads here, whatever the URL.
    // Only after fail does the scheme matter, so https, about, data and file load while a mailto
    // link is still refused. A missing URL is allowed.
    const Case cases[] = {
        {OpenAppResult::fail, "https://www.netflix.com/browse", true},
        {OpenAppResult::fail, "http://127.0.0.1:8080/a", true},
        {OpenAppResult::fail, "about:blank", true},
        {OpenAppResult::fail, "data:text/html,hi", true},
        {OpenAppResult::fail, "file:///home/a/movie.mp4", true},
        {OpenAppResult::fail, nullptr, true},
        // Another application took it, or the user declined.
        {OpenAppResult::success, "zoommtg://join?id=1", false},
        {OpenAppResult::cancel, "zoommtg://join?id=1", false},
        {OpenAppResult::success, "https://itunes.apple.com/app/x", false},
        // Declined or failed to open elsewhere: the engine would hand it to the desktop unasked.
        {OpenAppResult::fail, "zoommtg://join?id=1", false},
        {OpenAppResult::fail, "mailto:a@b.c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "<no URL>");
        EXPECT_EQ(allowsNavigation(c.result, url(c.url)), c.allowed);
    }
}

TEST(PageNavigationPolicy, popUpsAreRoutedToTheOpenerOrANewWindow)
{
    struct Case {
        const char* name;
        bool hasDelegate;
        const char* opener;
        const char* request;
        PopupRoute::Kind kind;
        // The URL that the route carries. A refused route carries one too, namely the URL that was
        // turned down, while a new window carries none.
        const char* loaded;
    };
    using K = PopupRoute::Kind;
    const Case cases[] = {
        {"hosted by no tab", false, "https://www.netflix.com/", "https://ads.example.com/x", K::loadInOpener, "https://ads.example.com/x"},
        {"hosted by no tab, no URL", false, "https://www.netflix.com/", nullptr, K::loadInOpener, nullptr},
        {"opener on the discovery site", true, "https://www.justwatch.com/us", "https://www.netflix.com/title/1", K::loadInOpener, "https://www.netflix.com/title/1"},
        {"opener on the bare discovery domain", true, "https://justwatch.com/us", "https://other.example/", K::loadInOpener, "https://other.example/"},
        {"search redirect", true, "https://www.hulu.com/", "https://www.google.com/url?sa=t&url=https%3A%2F%2Fwww.hulu.com%2Fwatch%2F1", K::loadInOpener, "https://www.hulu.com/watch/1"},
        {"search redirect, another top-level domain", true, "https://a.example/", "https://www.google.de/url?url=https://b.example/x", K::loadInOpener, "https://b.example/x"},
        // A target that forms no URL: the redirect link itself loads.
        {"search redirect, bad target", true, "https://a.example/", "https://www.google.com/url?url=not%20a%20url", K::loadInOpener, "https://www.google.com/url?url=not%20a%20url"},
        {"search link without target", true, "https://a.example/", "https://www.google.com/url?q=x", K::newWindow, nullptr},
        {"search page, not a redirect", true, "https://a.example/", "https://www.google.com/search?url=https://b.example/", K::newWindow, nullptr},
        {"pop-up to the discovery site", true, "https://www.netflix.com/", "https://www.justwatch.com/us/movie/x", K::loadInOpener, "https://www.justwatch.com/us/movie/x"},
        // Matching compares the whole chain of labels: a deeper subdomain is another site.
        {"deeper subdomain of the discovery site", true, "https://www.netflix.com/", "https://apis.justwatch.com/x", K::newWindow, nullptr},
        {"any other pop-up", true, "https://www.netflix.com/", "https://www.netflix.com/login", K::newWindow, nullptr},
        {"no URL", true, "https://www.netflix.com/", nullptr, K::newWindow, nullptr},
        {"blank pop-up", true, "https://www.netflix.com/", "about:blank", K::newWindow, nullptr},
        {"a blob of the page", true, "https://www.netflix.com/", "blob:https://www.netflix.com/5f0c", K::newWindow, nullptr},
        // Loaded from the application's side, these would run in the page or show a local file.
        {"search redirect to script", true, "https://www.hulu.com/", "https://www.google.com/url?url=javascript:alert(document.cookie)", K::refused, "javascript:alert(document.cookie)"},
        {"search redirect to script, escaped", true, "https://www.hulu.com/", "https://www.google.com/url?url=javascript%3Aalert(1)", K::refused, "javascript:alert(1)"},
        {"search redirect to script, upper case", true, "https://www.hulu.com/", "https://www.google.com/url?url=JaVaScRiPt:alert(1)", K::refused, "JaVaScRiPt:alert(1)"},
        {"search redirect to a local file", true, "https://www.hulu.com/", "https://www.google.com/url?url=file:///etc/passwd", K::refused, "file:///etc/passwd"},
        {"search redirect to page data", true, "https://www.hulu.com/", "https://www.google.com/url?url=data:text/html,x", K::refused, "data:text/html,x"},
        {"search redirect to the application's resources", true, "https://www.hulu.com/", "https://www.google.com/url?url=qrc:/scripts/x.js", K::refused, "qrc:/scripts/x.js"},
        {"search redirect to a blank page", true, "https://www.hulu.com/", "https://www.google.com/url?url=about:blank", K::refused, "about:blank"},
        {"search redirect to a web address of no host", true, "https://www.hulu.com/", "https://www.google.com/url?url=http:/x", K::refused, "http:/x"},
        {"hosted by no tab, script", false, "https://www.netflix.com/", "javascript:document.title='x'", K::refused, "javascript:document.title='x'"},
        {"hosted by no tab, a local file", false, "https://www.netflix.com/", "file:///home/a/.ssh/id_rsa", K::refused, "file:///home/a/.ssh/id_rsa"},
        {"hosted by no tab, blank", false, "https://www.netflix.com/", "about:blank", K::refused, "about:blank"},
        {"opener on the discovery site, script", true, "https://www.justwatch.com/us", "javascript:alert(1)", K::refused, "javascript:alert(1)"},
        {"new window for script", true, "https://www.netflix.com/", "javascript:alert(1)", K::refused, "javascript:alert(1)"},
        {"new window for a local file", true, "https://www.netflix.com/", "file:///etc/passwd", K::refused, "file:///etc/passwd"},
        {"new window for page data", true, "https://www.netflix.com/", "data:text/html,x", K::refused, "data:text/html,x"},
        {"new window for another application", true, "https://www.netflix.com/", "zoommtg://join?id=1", K::refused, "zoommtg://join?id=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same request can fare differently by route: about:blank gets a new window when a tab
        // hosts the pop-up, but is refused when it would have to load in the opener. A blob of the
        // page is accepted for a new window too, whereas script, local files and page data are
        // refused on both ways.
        const PopupRoute route = routePopup(c.hasDelegate, url(c.opener), url(c.request));
        EXPECT_EQ(route.kind, c.kind);
        // Checked besides the kind because a redirect may load in the opener with the wrong
        // address, the link itself instead of its target.
        EXPECT_EQ(text(route.url), c.loaded ? QString::fromUtf8(c.loaded) : QStringLiteral("<none>"));
    }
}

TEST(PageNavigationPolicy, onlyWebAddressesAreFollowedFromPageContent)
{
    struct Case {
        const char* url;
        bool followed;
    };
    // Stricter than allowsNavigation(), which lets about:blank, data: and file: addresses load.
    // Here a URL needs the scheme http or https, in either case, and a host, so a bare "https:" is
    // not followed. A wrapped address is judged by its outer scheme: view-source: and blob: fail
    // although a web address stands behind them. No URL means nothing to follow.
    const Case cases[] = {
        {"https://www.hulu.com/watch/1", true},
        {"HTTP://127.0.0.1:8080/a", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,x", false},
        {"blob:https://www.hulu.com/5f0c", false},
        {"about:blank", false},
        {"qrc:/scripts/quillet.js", false},
        {"view-source:https://www.hulu.com/", false},
        {"https:", false}, // no host
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "<no URL>");
        EXPECT_EQ(isFollowableFromPage(url(c.url)), c.followed);
    }
}
