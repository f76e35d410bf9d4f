#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace lumivast {

namespace api {
class UrlSession;
struct UrlRequest;
}

// One proposal of the search-suggestion endpoint: a site, a search phrase, or a kind the
// address bar does not show. Equal when the kind and every text are.
class Suggestion {
public:
    struct Link {
        QString url; // the address text as the endpoint gives it
        QString label;
        bool operator==(const Link&) const = default;
    };
    struct Query {
        QString term;
        QString label;
        bool operator==(const Query&) const = default;
    };
    struct Other {
        bool operator==(const Other&) const = default;
    };

    static Suggestion link(QString url, QString label) { return Suggestion(Link{std::move(url), std::move(label)}); }
    static Suggestion query(QString term, QString label) { return Suggestion(Query{std::move(term), std::move(label)}); }
    static Suggestion other() { return Suggestion(Other{}); }

    const Link* asLink() const { return std::get_if<Link>(&m_value); }
    const Query* asQuery() const { return std::get_if<Query>(&m_value); }
    bool isOther() const { return std::holds_alternative<Other>(m_value); }

    bool operator==(const Suggestion&) const = default;

private:
    explicit Suggestion(std::variant<Link, Query, Other> value) : m_value(std::move(value)) {}

    std::variant<Link, Query, Other> m_value;
};

// The endpoint's answer: the term it echoes and its proposals in its order.
struct Suggestions {
    QString term;
    QList<Suggestion> items;
    bool operator==(const Suggestions&) const = default;
};

// Why no suggestions came: the request failed (no connection, time-out, a closed connection,
// an answer over the size cap) or the answer was no JSON.
struct WebAutocompleteError {
    enum class Kind { transport, undecodable };
    Kind kind = Kind::transport;
    QString description;
    bool operator==(const WebAutocompleteError&) const = default;
};

using WebAutocompleteResult = std::variant<Suggestions, WebAutocompleteError>;

// Web search suggestions for what the user types in the address bar.
class WebAutocompleteService {
public:
    using Callback = std::function<void(const WebAutocompleteResult& result)>;

    virtual ~WebAutocompleteService() = default;

    // Asks for suggestions for the term; call on the main thread. The callback runs once, on
    // the main thread, with this request's own answer (requests may overlap and answer in any
    // order), or never when the service is destroyed before the answer is in.
    virtual void autocomplete(const QString& term, Callback callback) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WebAutocompleteService)

// Asks a search-suggestion endpoint that answers "/complete/search?client=chrome&q=<term>" with
// a JSON array: [term, [texts], [descriptions], anything, {"google:suggesttype": [types]}, ...].
//
// One GET per call, time-out 60 s, with the headers "User-Agent" and "Accept" of the ordinary
// browser request (the session adds "Accept-Encoding" and decodes); answers over 1 MiB fail.
// The HTTP status is not looked at: a body of the right shape is taken from any answer.
// - the transport fails: failure;
// - the body is no JSON (or nests over 64 levels): the line "⚠️ GoogleAutocompleteParser.parse
//   Error : " + the parser's text on the system log, then failure;
// - JSON of any other shape than above (no array, fewer than five elements, a text that is no
//   string, element 4 without a "google:suggesttype" array of strings): success, with an empty
//   term and no items;
// - else success: the three arrays walked in step as far as the shortest; type "NAVIGATION"
//   gives a link, "QUERY" a query (compared case-sensitively), any other type `other`.
// A term whose request cannot be made (a broken URL format) succeeds at once with no items.
class GoogleChromeWebAutocompleteService : public WebAutocompleteService {
public:
    static const QString defaultHost;
    static constexpr qint64 maximumAnswerSize = 1024 * 1024;

    // `urlFormat` holds one "%@", where the encoded term goes.
    GoogleChromeWebAutocompleteService(QString urlFormat, std::shared_ptr<api::UrlSession> urlSession);
    ~GoogleChromeWebAutocompleteService() override;
    GoogleChromeWebAutocompleteService(const GoogleChromeWebAutocompleteService&) = delete;
    GoogleChromeWebAutocompleteService& operator=(const GoogleChromeWebAutocompleteService&) = delete;

    // The endpoint of $LUMIVAST_SEARCH_SUGGESTION_HOST, else of defaultHost: a host name,
    // reached over HTTPS, or an origin such as "http://127.0.0.1:8080".
    static QString standardUrlFormat();

    const QString& urlFormat() const { return m_urlFormat; }
    const std::shared_ptr<api::UrlSession>& urlSession() const { return m_urlSession; }

    void autocomplete(const QString& term, Callback callback) override;

    // The format with the term in place, as one query value: "&", ";", "=", "+", "#" and every
    // non-ASCII character percent-encoded, a blank "%20", so the term can neither end early nor
    // add parameters. Nothing when that makes no URL.
    std::optional<platform::Url> url(const QString& term) const;
    std::optional<api::UrlRequest> request(const QString& term) const;
    // The items of a decoded answer, or nothing for an answer of another shape.
    static std::optional<Suggestions> parseSuggestions(const nlohmann::json& answer);
    // What a body that arrived gives.
    static WebAutocompleteResult handleResponse(const QByteArray& body);

private:
    QString m_urlFormat;
    std::shared_ptr<api::UrlSession> m_urlSession;
    // Answers hold it weakly: one that arrives after the service is gone calls nothing.
    std::shared_ptr<GoogleChromeWebAutocompleteService*> m_self;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GoogleChromeWebAutocompleteService)

} // namespace lumivast
