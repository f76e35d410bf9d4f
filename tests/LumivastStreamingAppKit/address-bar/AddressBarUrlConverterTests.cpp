/*
 * Feeds typed text to AddressBarUrlConverter and compares what it makes of it, as a plain string,
 * with a written-out expectation. Text that reads as an address opens, completed with a scheme
 * where it has none; other text becomes a search URL; text with nothing visible in it gives no URL
 * at all. The first four tests run tables through converted() with a fixed search engine, and
 * searchFor() builds the expected search address. The last two check the engine taken from the
 * environment and the splitting off of the last domain component.
 */
#include "LumivastStreamingAppKit/address-bar/AddressBarUrlConverter.h"

#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using lumivast::AddressBarUrlConverter;
using lumivast::platform::Url;

namespace {

// Passed to the converter explicitly, so the tables do not depend on the engine set in the
// environment. It ends without a slash because searchFor() adds "/search" itself.
const QString kEngine = QStringLiteral("https://search.test");

// Turns the URL into its string and keeps "no URL" as nullopt, so a row can tell a refused text
// from an empty string.
std::optional<QString> converted(const QString& text)
{
    const std::optional<Url> url = AddressBarUrlConverter::url(text, kEngine);
    return url ? std::optional<QString>(url->absoluteString()) : std::nullopt;
}

// Encodes nothing: the query has to be written in its final form, as "star+wars" for "star wars".
// The expected value therefore does not lean on the encoding under test.
QString searchFor(const QString& query)
{
    return kEngine + "/search?q=" + query;
}

TEST(AddressBarUrlConverter, opensWhatIsAnAddressAsTypedAndSearchesForTheRest)
{
    const struct {
        const char* name;
        QString text;
        std::optional<QString> url;
    } rows[] = {
        {"empty", "", std::nullopt},
        {"a file URL", "file:///home/user/Videos/Trip.mp4", "file:///home/user/Videos/Trip.mp4"},
        {"a file URL with a blank in its path", "file:///home/user/My Videos/a.mp4",
         searchFor("file:%2F%2F%2Fhome%2Fuser%2FMy+Videos%2Fa.mp4")},
        {"a URL keeps its letter case", "https://Example.COM/Watch?V=AbC", "https://Example.COM/Watch?V=AbC"},
        {"the program's own scheme", "lumivastStreaming://NETFLIX_URL", "lumivastStreaming://NETFLIX_URL"},
        {"the empty page", "about:blank", "about:blank"},
        {"a dotted host and a port", "example.com:8080", "https://example.com:8080"},
        // A broken address is searched for as it stands, never completed with a scheme.
        {"https with a blank", "https://example.com/a b", searchFor("https:%2F%2Fexample.com%2Fa+b")},
        {"http with a blank", "http://a b", searchFor("http:%2F%2Fa+b")},
        {"about with a blank", "about: blank", searchFor("about:+blank")},
        {"an address with words typed after it", "http://127.0.0.1:8080/hop.html?n=4hello wor",
         searchFor("http:%2F%2F127.0.0.1:8080%2Fhop.html%3Fn%3D4hello+wor")},
        {"upper-case scheme with a blank", "HTTPS://a b", searchFor("HTTPS:%2F%2Fa+b")},
        {"a host name, letter case kept", "Example.COM", "https://Example.COM"},
        {"a host name with a path", "www.Example.co.uk/Some/Path", "https://www.Example.co.uk/Some/Path"},
        {"a final dot", "example.", searchFor("example.")},
        {"a final dot and a blank", "example. ", searchFor("example.+")},
        {"a host then a blank", "example.com ", searchFor("example.com+")},
        {"a blank before a host", " example.com", searchFor("+example.com")},
        {"a blank in a path", "example.com/a b", searchFor("example.com%2Fa+b")},
        {"a host name that no URL holds", "example.com#a#b", searchFor("example.com%23a%23b")},
        {"one word", "foo", searchFor("foo")},
        {"words", "star wars", searchFor("star+wars")},
        // Letters beyond ASCII open as a browser opens them: the host in its ASCII form, the
        // rest percent-encoded.
        {"an address with such a host", "https://www.süddeutsche.de/", "https://www.xn--sddeutsche-9db.de/"},
        {"a host name with such letters", "müller.de", "https://xn--mller-kva.de"},
        {"such a host name with a path", "Müller.de/Straße", "https://xn--mller-kva.de/Stra%C3%9Fe"},
        {"a path with such letters", "example.com/ünïcödé-seite", "https://example.com/%C3%BCn%C3%AFc%C3%B6d%C3%A9-seite"},
        {"an address with such a path", "http://127.0.0.1:8080/ünïcödé-seite?ä=ö",
         "http://127.0.0.1:8080/%C3%BCn%C3%AFc%C3%B6d%C3%A9-seite?%C3%A4=%C3%B6"},
        {"a file URL with such letters", "file:///home/ana/Vidéos/été.mp4", "file:///home/ana/Vid%C3%A9os/%C3%A9t%C3%A9.mp4"},
        {"such an address with a blank", "https://müller.de/a b", searchFor("https:%2F%2Fm%C3%BCller.de%2Fa+b")},
        {"such words", "crème.brûlée recette", searchFor("cr%C3%A8me.br%C3%BBl%C3%A9e+recette")},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports all failing rows, and the
    // trace tells which row each failure belongs to.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(converted(row.text), row.url);
    }
}

// A host followed by a port is a host, never a scheme; a host that no public certificate names
// (this machine, an IP address, the local network's names) opens over plain HTTP, as the
// servers there answer.
TEST(AddressBarUrlConverter, aLocalHostOpensOverHttpAndAPortNeverMakesAScheme)
{
    // A port turns a single name into a host: "nas" is searched for, "nas:32400/web/index.html"
    // opens over http. With 99999 there is no valid port, so "localhost" is read as a scheme and
    // the text comes back unchanged. "16:9" cannot be a scheme, since a scheme begins with a
    // letter, and goes to the search.
    const struct {
        const char* name;
        QString text;
        std::optional<QString> url;
    } rows[] = {
        {"this machine with a port", "localhost:8080/x", "http://localhost:8080/x"},
        {"this machine with a port alone", "localhost:8080", "http://localhost:8080"},
        {"this machine", "localhost", "http://localhost"},
        {"this machine with a path", "localhost/watch?v=1", "http://localhost/watch?v=1"},
        {"a name under localhost", "app.localhost:3000", "http://app.localhost:3000"},
        {"the loopback address with a port", "127.0.0.1:8080/v", "http://127.0.0.1:8080/v"},
        {"a home media server", "192.168.1.10:8096", "http://192.168.1.10:8096"},
        {"a private address", "10.0.0.1", "http://10.0.0.1"},
        {"any IP address", "8.8.8.8", "http://8.8.8.8"},
        {"a .local name", "nas.local:32400", "http://nas.local:32400"},
        {"a .local name without a port", "nas.local/web", "http://nas.local/web"},
        {"a single name with a port", "nas:32400/web/index.html", "http://nas:32400/web/index.html"},
        {"an IP v6 literal with a port", "[::1]:8080/x", "http://[::1]:8080/x"},
        {"an IP v6 literal", "[fe80::1]", "http://[fe80::1]"},
        {"a query after the port", "localhost:8080?q=1", "http://localhost:8080?q=1"},
        {"a public host keeps https", "example.com:8443/x", "https://example.com:8443/x"},
        // Schemes stay schemes.
        {"the empty page", "about:blank", "about:blank"},
        {"a mail address", "mailto:x@y", "mailto:x@y"},
        {"a scheme with a colon in its address", "spotify:track:1", "spotify:track:1"},
        {"a phone number", "tel:911", "tel:911"},
        {"a scheme given", "http://localhost:8080/x", "http://localhost:8080/x"},
        {"https given for a local host", "https://192.168.1.10:8920", "https://192.168.1.10:8920"},
        // What reads as a login is never taken for one: the name before ":" is the scheme.
        {"a name and password", "user:pass@nas.local", "user:pass@nas.local"},
        {"a host posing before a login", "bank.example:443@evil.example", "bank.example:443@evil.example"},
        // No port: a port is at most 65535.
        {"a port too large", "localhost:99999", "localhost:99999"},
        {"one word", "nas", searchFor("nas")},
        {"a ratio", "16:9", searchFor("16:9")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(converted(row.text), row.url);
    }
}

// What the user typed is what opens: a "?" starts the query, what cannot be seen is no part of
// the address, and a host that mixes scripts as a look-alike of another name is searched for.
TEST(AddressBarUrlConverter, typedTextNeverBecomesAnotherAddress)
{
    // These characters are built from their code points because in a literal they would be
    // invisible or, like the Cyrillic letter, look the same as a Latin one.
    const QString bom = QString(QChar(0xFEFF));
    const QString zeroWidthSpace = QString(QChar(0x200B));
    const QString zeroWidthJoiner = QString(QChar(0x200D));
    const QString cyrillicA = QString(QChar(0x0430));
    const QString loneHalf = QString(QChar(0xD800));
    // In "a?.example" the "?" ends the host, which leaves the single name "a" and the query
    // ".example"; hence http and not https. Mixing scripts is not refused as such: Cyrillic with
    // Latin is searched for, but a Japanese name of kanji and katakana opens in its ASCII form.
    // The %D0%B0 in the search rows is the UTF-8 form of U+0430.
    const struct {
        const char* name;
        QString text;
        std::optional<QString> url;
    } rows[] = {
        {"a question mark after a name", "a?.example", "http://a?.example"},
        {"a question mark after a path", "a.example/?", "https://a.example/?"},
        {"a question mark and a query", "a.example/?q=1", "https://a.example/?q=1"},
        {"a byte-order mark first", bom + "example.com", "https://example.com"},
        {"a byte-order mark after a scheme", "https://" + bom + "example.com/", "https://example.com/"},
        {"a zero-width space in a host", "exam" + zeroWidthSpace + "ple.com", "https://example.com"},
        {"a zero-width joiner in a host", "exam" + zeroWidthJoiner + "ple.com/x", "https://example.com/x"},
        {"only what cannot be seen", bom + zeroWidthSpace, std::nullopt},
        {"a host of mixed scripts", cyrillicA + "pple.com", searchFor("%D0%B0pple.com")},
        {"a host of mixed scripts with a scheme", "https://" + cyrillicA + "pple.com/",
         searchFor("https:%2F%2F%D0%B0pple.com%2F")},
        {"a host of one script beyond Latin", QString::fromUtf8("яндекс.рф"), "https://xn--d1acpjx3f.xn--p1ai"},
        {"a Japanese host mixing its scripts", QString::fromUtf8("日本語ドメイン.jp"), "https://xn--eckwd4c7c5976acvb2w6i.jp"},
        {"Latin with accents", QString::fromUtf8("café.fr"), "https://xn--caf-dma.fr"},
        {"half a character in a host", "exam" + loneHalf + "ple.com", searchFor("example.com")},
        {"half a character in words", "star" + loneHalf + " wars", searchFor("star+wars")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(converted(row.text), row.url);
    }
}

TEST(AddressBarUrlConverter, aSearchTextReachesTheEngineAsTyped)
{
    // A blank is written as "+", so a typed plus has to become %2B and a typed percent sign %25:
    // "c++ 100%" gives "c%2B%2B+100%25". An unescaped "#" would cut off the rest of the query as a
    // fragment. A tab is not treated as a blank; it arrives as %09.
    const struct {
        QString text;
        QString query;
    } rows[] = {
        // "&" and ";" would end the value, a bare "+" would be read as a blank.
        {"Tom & Jerry", "Tom+%26+Jerry"},
        {"c++ 100%", "c%2B%2B+100%25"},
        {"a;b=c", "a%3Bb%3Dc"},
        {"a/b?c#d", "a%2Fb%3Fc%23d"},
        {"say \"hi\" <now>", "say+%22hi%22+%3Cnow%3E"},
        {"@{x|y}^`\\", "%40%7Bx%7Cy%7D%5E%60%5C"},
        // Without them the text would be no URL, and Return would do nothing.
        {"crème brûlée", "cr%C3%A8me+br%C3%BBl%C3%A9e"},
        {"東京", "%E6%9D%B1%E4%BA%AC"},
        {"it's (fun), ok!:~*$-_", "it's+(fun),+ok!:~*$-_"},
        {"tab\there", "tab%09here"},
    };
    for (const auto& row : rows) {
        // The rows have no name, so the typed text itself marks a failure.
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(converted(row.text), searchFor(row.query));
    }
}

TEST(AddressBarUrlConverter, searchesWithTheEngineOfTheSetting)
{
    // The setting has to be in place before the call below, which leaves out the engine argument
    // and so takes the base from the environment. The base keeps its http scheme and its port, and
    // "/search?q=" follows it directly.
    const lumivast::test::ScopedEnvironment engine("LUMIVAST_WEB_SEARCH_URL", "http://127.0.0.1:8123");
    EXPECT_EQ(AddressBarUrlConverter::url("star wars")->absoluteString(), "http://127.0.0.1:8123/search?q=star+wars");
}

TEST(AddressBarUrlConverter, theLastDomainComponentIsWhatFollowsTheLastDot)
{
    const struct {
        QString text;
        std::optional<QString> component;
    } rows[] = {
        {"example.com", "com"},
        {"www.example.co.uk", "uk"},
        {"example", std::nullopt},
        {"", std::nullopt},
        {"example.", std::nullopt},
        {"example. \t\n", std::nullopt},
        {"example.com \n", "com"},
        {"a..b", "b"},
        {".b", "b"},
        // Only the ends of the last component are trimmed.
        {"a b. c d ", "c d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(AddressBarUrlConverter::lastDomainComponent(row.text), row.component);
    }
}

} // namespace
