#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QString>

#include <memory>

namespace lumivast {

namespace api {
class UrlSession;
}

// Web search suggestions for what the user types in the address bar.
class WebAutocompleteService {
public:
    virtual ~WebAutocompleteService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WebAutocompleteService)

// Asks a search-suggestion endpoint that answers "/complete/search?client=chrome&q=<term>".
class GoogleChromeWebAutocompleteService : public WebAutocompleteService {
public:
    static const QString defaultHost;

    // `urlFormat` holds one "%@", where the encoded term goes.
    GoogleChromeWebAutocompleteService(QString urlFormat, std::shared_ptr<api::UrlSession> urlSession)
        : m_urlFormat(std::move(urlFormat)), m_urlSession(std::move(urlSession))
    {
    }

    // The endpoint of $LUMIVAST_SEARCH_SUGGESTION_HOST, else of defaultHost: a host name,
    // reached over HTTPS, or an origin such as "http://127.0.0.1:8080".
    static QString standardUrlFormat();

    const QString& urlFormat() const { return m_urlFormat; }
    const std::shared_ptr<api::UrlSession>& urlSession() const { return m_urlSession; }

private:
    QString m_urlFormat;
    std::shared_ptr<api::UrlSession> m_urlSession;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, GoogleChromeWebAutocompleteService)

} // namespace lumivast
