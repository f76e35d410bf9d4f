#pragma once

#include "LumivastStreamingAppKit/engagement/AnalyticsEvent.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace lumivast {

// Builds measurement-protocol hits and sends them. Called off the main thread, one hit at a
// time; implementations keep no state that needs the main thread.
class AnalyticsNetworkHandler {
public:
    // Called exactly once, on any thread, with true when the hit was delivered.
    using SendCompletion = std::function<void(bool sent)>;

    virtual ~AnalyticsNetworkHandler() = default;

    // Returns at once; an HTTP error status still counts as delivered, only a transport
    // failure does not.
    virtual void sendPayload(const QByteArray& payload, SendCompletion completion) = 0;
    virtual QByteArray createEventPayload(const AnalyticsEvent& event, const QString& machineIdentifier,
                                          const QString& accountIdentifier, const QString& appName,
                                          const QString& appVersion) = 0;
    virtual QByteArray createScreenViewPayload(const QString& screenName, const QString& machineIdentifier,
                                               const QString& accountIdentifier, const QString& appName,
                                               const QString& appVersion) = 0;
};

} // namespace lumivast
