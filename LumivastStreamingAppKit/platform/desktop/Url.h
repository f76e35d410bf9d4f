#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace lumivast::platform {

struct QueryItem {
    QString name;
    std::optional<QString> value;
    bool operator==(const QueryItem&) const = default;
};

// The characters that stay as they are when percent-encoding a URL component (the classic
// URL component sets; every other UTF-8 byte becomes "%" and two upper-case hex digits).
enum class AllowedCharacters {
    urlQueryAllowed,
    urlPathAllowed,
    urlHostAllowed,
    urlFragmentAllowed,
    urlUserAllowed,
    urlPasswordAllowed,
    alphanumerics, // ASCII letters and digits only, so the result is always valid URL text
    urlQueryValueAllowed, // query allowed minus "&", "=", "+", "#": a value that cannot split fields
    // Unreserved characters and "!$'()*,:": a search text that no server reads otherwise, be it
    // as form data ("+", "&", "=", ";") or as a path ("/", "?").
    webSearchQueryValueAllowed,
};

QString percentEncoded(const QString& text, AllowedCharacters allowed);
// Empty when the text holds a malformed escape or the bytes are no UTF-8.
std::optional<QString> percentDecoded(const QString& text);

// A URL that keeps its text exactly as given (QUrl lower-cases scheme and host and
// re-encodes; "lumivastStreaming://NETFLIX_URL" must come back unchanged).
class Url {
public:
    // Empty for text that is no URL: an empty text, a character a URL may not hold unencoded
    // (blanks, non-ASCII, < > " { } | \ ^ `), a "%" without two hex digits, a second "#",
    // a port that is not a number up to 65535, or a malformed authority. A text without a
    // scheme is a relative URL: "netflix.com" is a URL whose path is "netflix.com". Square
    // brackets are taken outside the host too ("?f[a]=1"), as the classic parser does.
    static std::optional<Url> fromString(const QString& text);
    // A file URL for a path: "file:///path/to/x.mp4" (a folder ends in "/"); the path is
    // percent-encoded with urlPathAllowed; a relative path is taken from the current folder.
    static Url fileUrl(const QString& path, bool isDirectory = false);
    static std::optional<Url> fromQUrl(const QUrl& url);

    const QString& absoluteString() const { return m_text; }

    // Components come as written unless noted; an absent component is empty.
    QString scheme() const;                 // "" when none
    std::optional<QString> user() const;
    std::optional<QString> password() const;
    // Percent-decoded, without the brackets of an IP literal; empty for an empty host
    // ("file:///x" has none).
    std::optional<QString> host() const;
    std::optional<int> port() const;        // empty for "http://a:/"
    // Percent-decoded, a final "/" kept; the text as written when it decodes to no UTF-8.
    QString path() const;
    QString percentEncodedPath() const;
    std::optional<QString> query() const;   // as written (percent-encoded); "" for a bare "?"
    std::optional<QString> fragment() const;
    // Decoded; split at "&", then at the first "="; "+" stays "+"; an item without "=" has
    // no value; a name that does not decode becomes "", a value that does not decode none.
    QList<QueryItem> queryItems() const;
    // The value of the first item with exactly this name.
    std::optional<QString> queryItemValue(const QString& name) const;

    bool isFileUrl() const;                 // scheme "file" in any case
    // Scheme "http" or "https" in any case, with a host that is not empty.
    bool isWebAddress() const;
    // The decoded path of a file URL, without a final "/" (except for "/" itself).
    QString localPath() const;
    // The last segment of the decoded path, a final "/" ignored; "/" for the root path.
    QString lastPathComponent() const;
    QString pathExtension() const;          // without the dot, as written; "" for ".hidden"

    QUrl toQUrl() const;

    bool operator==(const Url& other) const { return m_text == other.m_text; }

private:
    explicit Url(QString text) : m_text(std::move(text)) {}
    QString m_text;
};

// Builds a URL from its parts; percent-encodes what needs it: user, password, host, path and
// fragment with their sets; query item names and values with urlQueryValueAllowed. Unlike the
// classic setter, which leaves "+" as it is, "+" is escaped too: servers that read a query as
// form data take "+" for a blank, and a value must come back unchanged after any decoding.
// A host holding ":" is written as an IP literal ("[::1]").
struct UrlComponents {
    QString scheme;
    std::optional<QString> user;
    std::optional<QString> password;
    std::optional<QString> host;
    std::optional<int> port;
    QString path;
    std::optional<QList<QueryItem>> queryItems;
    std::optional<QString> fragment;
    // The query as written in the URL that fromUrl() read. While queryItems hold exactly the items
    // it reads as, string() writes it unchanged: text that decodes to no UTF-8 ("%E9") or that
    // the items would encode otherwise ("a+b") survives a rebuild. Other items are encoded.
    std::optional<QString> percentEncodedQuery;

    // The decoded parts (an empty host stays present); empty when a part does not decode.
    static std::optional<UrlComponents> fromUrl(const Url& url);
    // "" when the parts make no URL: a bad scheme, a path not starting with "/" after a host,
    // a path starting with "//" without a host, a relative path whose first segment holds ":".
    QString string() const;
    std::optional<Url> url() const;
};

// Whether a link detector's first match covers the whole text: "netflix.com" and
// "https://a.b/c" are links, "foo" and "a b.com" are not. A link is a URL with "://" and a
// host, a "mailto:"/"tel:" URL, a mail address, or a bare host (a known top-level domain, or
// an IPv4 address) with optional port, path, query and fragment. No blank anywhere; a final
// "." "," ":" ";" "!" "?" quote or unbalanced ")" is no part of a link, as in running text.
bool isValidURL(const QString& text);

// As Url::fromString() for a text that may hold letters beyond ASCII, as a user types an
// address or a page shows one: a host with such letters becomes its ASCII form ("münchen.de"
// gives "xn--mnchen-3ya.de"), every other such character its UTF-8 percent-encoding, and the
// rest stays as written. Empty where Url::fromString() refuses the text for anything else (a
// blank of any script included, half of a two-unit character), for a host that has no ASCII
// form, and for a host whose label mixes scripts as a look-alike of another name does
// ("аpple.com" with a Cyrillic "а"; Latin with the Japanese, Chinese or Korean scripts is
// a language's own mix and stays an address).
std::optional<Url> internationalUrl(const QString& text);

} // namespace lumivast::platform
