/*
 * Sends one GET request with the app key in a header and hands the decoded answer to a completion.
 * The constructor fills in a session, writer or base address left empty, so clientData() uses them
 * without checking. The session calls back with an error or a response; each outcome is written
 * out first and then completes once.
 */
#include "LumivastAPIKit/LumivastAPI.h"

#include "LumivastAPIKit/EnvironmentSetting.h"
#include "LumivastAPIKit/StandardOutput.h"

namespace lumivast::api {

QString LumivastAPI::defaultApiBaseUrl()
{
    return environmentSetting("LUMIVAST_API_BASE_URL", QStringLiteral("https://api.lumivast.com/"));
}

LumivastAPI::LumivastAPI(QString endpoint, QString appKey) : LumivastAPI(std::move(endpoint), std::move(appKey), Options{}) {}

LumivastAPI::LumivastAPI(QString endpoint, QString appKey, Options options)
    : m_endpoint(std::move(endpoint)), m_appKey(std::move(appKey)), m_options(std::move(options))
{
    if (!m_options.session)
        m_options.session = UrlSession::shared();
    if (!m_options.writeLine)
        m_options.writeLine = writeStandardOutput;
    if (m_options.apiBaseUrl.isEmpty())
        m_options.apiBaseUrl = defaultApiBaseUrl();
}

QString LumivastAPI::clientEndpoint() const
{
    // "client" is appended directly, so the endpoint has to bring its own trailing slash: a path
    // of "/v1/" becomes "/v1/client".
    return m_endpoint.startsWith(m_options.apiBaseUrl) ? m_endpoint + QStringLiteral("client") : m_endpoint;
}

void LumivastAPI::clientData(Completion completion) const
{
    if (!completion)
        completion = [](std::optional<ClientData>) {};
    UrlRequest request;
    // Strict parsing leaves a malformed address as an invalid URL, which the session answers with
    // an error.
    request.url = QUrl(clientEndpoint(), QUrl::StrictMode);
    request.timeout = m_options.timeout;
    request.maximumBodySize = maximumAnswerSize;
    request.setHeader("x-lumivast-appkey", m_appKey.toUtf8());

    // The key travels in the request only: no line below shows the request.
    m_options.session->dataTask(std::move(request), [writeLine = m_options.writeLine, completion = std::move(completion)](const UrlResult& result) {
        // The callback holds its own writer and completion and does not touch this object, which
        // may be gone by now.
        if (const auto* error = std::get_if<UrlError>(&result)) {
            writeLine(QStringLiteral("error ") + error->description);
            completion(std::nullopt);
            return;
        }
        const auto& response = std::get<UrlResponse>(result);
        if (!response.statusCode) {
            writeLine(QStringLiteral("no http response"));
            completion(std::nullopt);
            return;
        }
        if (*response.statusCode != 200) {
            writeLine(QStringLiteral("wrong status code %1").arg(*response.statusCode));
            completion(std::nullopt);
            return;
        }
        // Written before decoding, so an answer that does not decode is still shown.
        writeLine(QString::fromUtf8(response.body));
        completion(ClientData::decode(response.body));
    });
}

} // namespace lumivast::api
