#pragma once

#include "LumivastStreamingAppKit/engagement/AnalyticsNetworkHandler.h"

#include <QLocale>

#include <memory>

namespace lumivast::api {
class UrlSession;
}

namespace lumivast {

// Sends each hit as a form-encoded POST to the collection endpoint.
class ProductionNetworkHandler : public AnalyticsNetworkHandler {
public:
    // The measurement-protocol collection URL, plain HTTP.
    static const QString defaultEndpoint;

    // The shared session when none is given.
    explicit ProductionNetworkHandler(QString endpoint = defaultEndpoint,
                                      std::shared_ptr<api::UrlSession> session = {});

    void sendPayload(const QByteArray& payload, SendCompletion completion) override;
    QByteArray createEventPayload(const AnalyticsEvent& event, const QString& machineIdentifier,
                                  const QString& accountIdentifier, const QString& appName,
                                  const QString& appVersion) override;
    QByteArray createScreenViewPayload(const QString& screenName, const QString& machineIdentifier,
                                       const QString& accountIdentifier, const QString& appName,
                                       const QString& appVersion) override;

    QString endpoint() const { return m_endpoint; }

    // The User-Agent of every hit, describing the running system and the user's locale.
    QString platformHeaderString() const { return m_platformHeader; }
    // "GoogleAnalytics/2.0 (X11; Linux <cpu> <NAME> <VERSION_ID with "_" for ".">; <language>-<region>)"
    // from an os-release text; what cannot be read is "(null)".
    static QString platformHeaderString(const QString& osRelease, const QString& cpuArchitecture,
                                        const QLocale& locale);

private:
    QString m_endpoint;
    std::shared_ptr<api::UrlSession> m_session;
    QString m_platformHeader;
};

} // namespace lumivast
