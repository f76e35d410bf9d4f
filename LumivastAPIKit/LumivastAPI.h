#pragma once

#include "LumivastAPIKit/ClientData.h"
#include "LumivastAPIKit/UrlSession.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace lumivast::api {

// Asks the client-data service where the user is.
class LumivastAPI {
public:
    using Completion = std::function<void(std::optional<ClientData> data)>;
    using LineWriter = std::function<void(const QString& line)>;

    struct Options {
        std::shared_ptr<UrlSession> session; // the shared session when empty
        LineWriter writeLine;                // standard output when empty
        std::chrono::milliseconds timeout{60000};
        QString apiBaseUrl;                  // defaultApiBaseUrl() when empty
    };

    // The largest answer taken; a larger one fails as a transport error does.
    static constexpr qint64 maximumAnswerSize = 256 * 1024;

    // The address of the maker's API that gets "client" appended: $LUMIVAST_API_BASE_URL, else
    // "https://api.lumivast.com/".
    static QString defaultApiBaseUrl();

    LumivastAPI(QString endpoint, QString appKey);
    LumivastAPI(QString endpoint, QString appKey, Options options);
    virtual ~LumivastAPI() = default;

    const QString& endpoint() const { return m_endpoint; }
    const QString& appKey() const { return m_appKey; }

    // Returns at once. The completion runs later, exactly once, off the main thread: with the
    // decoded answer, or with nothing when anything failed (the endpoint not being a URL included).
    virtual void clientData(Completion completion) const;

private:
    QString clientEndpoint() const;

    QString m_endpoint;
    QString m_appKey;
    Options m_options;
};

} // namespace lumivast::api
