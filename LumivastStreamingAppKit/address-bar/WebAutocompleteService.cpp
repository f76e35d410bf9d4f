/*
 * Fetches search suggestions over HTTP and decodes the JSON answer into links, queries and other
 * items. autocomplete() builds its request through request() and url(); when the body arrives,
 * handleResponse() decodes it off the main thread with the help of parseSuggestions(). The result
 * is then posted to the main queue, where the callback runs. A weak token taken from m_self is
 * checked on both sides of that hop, so destroying the service silences the answers still under
 * way.
 */
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastAPIKit/JsonNesting.h"
#include "LumivastAPIKit/UrlSession.h"
#include "LumivastStreamingAppKit/core/WebSearchEngine.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lumivast {

// The web search engine's public suggestion service, which asks for no key.
const QString GoogleChromeWebAutocompleteService::defaultHost = QStringLiteral("suggestqueries.google.com");

namespace {

const QByteArray userAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_1) AppleWebKit/604.3.5 (KHTML, like Gecko) Version/11.0.1 Safari/604.3.5");
const QByteArray accept = QByteArrayLiteral(
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8; charset=utf-8");

// The strings of a JSON array, or nothing when it is no array or holds anything else.
std::optional<QList<QString>> strings(const nlohmann::json& value)
{
    if (!value.is_array())
        return std::nullopt;
    QList<QString> texts;
    texts.reserve(qsizetype(value.size()));
    for (const nlohmann::json& element : value) {
        // One wrong element rejects the whole array: the caller pairs three arrays by index, and a
        // skipped element would shift all later pairs.
        if (!element.is_string())
            return std::nullopt;
        texts.append(QString::fromStdString(element.get<std::string>()));
    }
    return texts;
}

} // namespace

// m_self is a lifetime token: its weak copies expire together with the service, and only that
// expiry is tested.
GoogleChromeWebAutocompleteService::GoogleChromeWebAutocompleteService(QString urlFormat,
                                                                       std::shared_ptr<api::UrlSession> urlSession)
    : m_urlFormat(std::move(urlFormat))
    , m_urlSession(std::move(urlSession))
    , m_self(std::make_shared<GoogleChromeWebAutocompleteService*>(this))
{
}

GoogleChromeWebAutocompleteService::~GoogleChromeWebAutocompleteService() = default;

QString GoogleChromeWebAutocompleteService::standardUrlFormat()
{
    const QString host = api::environmentSetting("LUMIVAST_SEARCH_SUGGESTION_HOST", defaultHost);
    QString origin = host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host;
    while (origin.endsWith(u'/'))
        origin.chop(1);
    return origin + QStringLiteral("/complete/search?client=chrome&q=%@");
}

std::optional<platform::Url> GoogleChromeWebAutocompleteService::url(const QString& term) const
{
    QString text = m_urlFormat;
    text.replace(QStringLiteral("%@"), percentEncodedQueryValue(term));
    return platform::Url::fromString(text);
}

std::optional<api::UrlRequest> GoogleChromeWebAutocompleteService::request(const QString& term) const
{
    const std::optional<platform::Url> address = url(term);
    if (!address)
        return std::nullopt;
    api::UrlRequest request;
    request.url = address->toQUrl();
    // The address has to survive the conversion too, since the request carries a QUrl.
    if (!request.url.isValid())
        return std::nullopt;
    request.timeout = std::chrono::seconds(60);
    request.maximumBodySize = maximumAnswerSize;
    request.setHeader("User-Agent", userAgent);
    request.setHeader("Accept", accept);
    return request;
}

void GoogleChromeWebAutocompleteService::autocomplete(const QString& term, Callback callback)
{
    if (!callback)
        return;
    std::optional<api::UrlRequest> request = this->request(term);
    if (!request || !m_urlSession) {
        // Here the callback runs before autocomplete() returns, so a caller must have its own
        // state ready before the call.
        callback(Suggestions{term, {}});
        return;
    }
    // The completion captures the token and not `this`, so it can run after the service is gone;
    // handleResponse() is static and needs no instance.
    const std::weak_ptr<GoogleChromeWebAutocompleteService*> weakSelf = m_self;
    m_urlSession->dataTask(std::move(*request), [weakSelf, callback = std::move(callback)](const api::UrlResult& result) {
        // The loader thread only decodes, and nothing for a service that is gone already; the
        // answer is given on the main thread, where the service is destroyed.
        if (weakSelf.expired())
            return;
        WebAutocompleteResult outcome = std::holds_alternative<api::UrlError>(result)
            ? WebAutocompleteResult(WebAutocompleteError{WebAutocompleteError::Kind::transport,
                                                         std::get<api::UrlError>(result).description})
            : handleResponse(std::get<api::UrlResponse>(result).body);
        // The service can go away while this closure waits in the queue, hence the second check.
        // The closure and the destructor share the main thread, so nothing can come between that
        // check and the callback.
        platform::MainQueue::async([weakSelf, callback, outcome = std::move(outcome)] {
            if (weakSelf.expired())
                return;
            callback(outcome);
        });
    });
}

WebAutocompleteResult GoogleChromeWebAutocompleteService::handleResponse(const QByteArray& body)
{
    nlohmann::json answer;
    try {
        // Checked before parsing, so a body nested too deeply never reaches the parser. The
        // exception joins the parser's own in the catch below, and both are logged and reported as
        // `undecodable`.
        if (!api::jsonNestingWithin(body))
            throw std::runtime_error("The answer nests deeper than " + std::to_string(api::maximumJsonDepth) + " levels.");
        answer = nlohmann::json::parse(body.cbegin(), body.cend());
    } catch (const std::exception& error) {
        const QString description = QString::fromUtf8(error.what());
        platform::systemLog(QString::fromUtf8("⚠️ GoogleAutocompleteParser.parse Error : ") + description);
        return WebAutocompleteError{WebAutocompleteError::Kind::undecodable, description};
    }
    if (!answer.is_array())
        return Suggestions{};
    return parseSuggestions(answer).value_or(Suggestions{});
}

std::optional<Suggestions> GoogleChromeWebAutocompleteService::parseSuggestions(const nlohmann::json& answer)
{
    // The size test has to come before the indexing, because operator[] on a const JSON array does
    // not check its bounds.
    if (!answer.is_array() || answer.size() < 5 || !answer[0].is_string() || !answer[4].is_object())
        return std::nullopt;
    const std::optional<QList<QString>> texts = strings(answer[1]);
    const std::optional<QList<QString>> descriptions = strings(answer[2]);
    if (!texts || !descriptions)
        return std::nullopt;
    const nlohmann::json& details = answer[4];
    // find() copes with an absent key; operator[] on a const object requires the key to exist.
    const auto typesValue = details.find("google:suggesttype");
    if (typesValue == details.end())
        return std::nullopt;
    const std::optional<QList<QString>> types = strings(*typesValue);
    if (!types)
        return std::nullopt;

    Suggestions suggestions{QString::fromStdString(answer[0].get<std::string>()), {}};
    // With 10 texts, 8 descriptions and 10 types the count is 8: the last two texts are dropped,
    // and at(i) stays in range for all three lists.
    const qsizetype count = std::min({texts->size(), descriptions->size(), types->size()});
    suggestions.items.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // An unknown type still adds an item, so positions in `items` match those in the
        // endpoint's arrays.
        const QString& type = types->at(i);
        if (type == QLatin1String("NAVIGATION"))
            suggestions.items.append(Suggestion::link(texts->at(i), descriptions->at(i)));
        else if (type == QLatin1String("QUERY"))
            suggestions.items.append(Suggestion::query(texts->at(i), descriptions->at(i)));
        else
            suggestions.items.append(Suggestion::other());
    }
    return suggestions;
}

} // namespace lumivast
