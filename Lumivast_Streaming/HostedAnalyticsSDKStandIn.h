#pragma once

#include "Lumivast_Streaming/HostedAnalyticsSDK.h"

#include <QMutex>

#include <functional>
#include <vector>

namespace lumivast {

// Stands in for the hosted service, which cannot be reached from this platform. Events that
// come before start() are kept and handed on, in order, when it comes; later ones at once.
// By default they are handed to nothing: nothing is sent anywhere and no crash is reported.
// The secret is not kept.
class HostedAnalyticsSDKStandIn final : public HostedAnalyticsSDK {
public:
    struct Event {
        QString name;
        std::optional<AnalyticsProperties> properties;
        bool operator==(const Event&) const = default;
    };
    // Where events go once started; called under the stand-in's lock, so it must not call
    // the stand-in.
    using Transport = std::function<void(const Event&)>;

    explicit HostedAnalyticsSDKStandIn(Transport transport = {});

    // A second start changes nothing.
    void start(const QString& appSecret, const QList<Service>& services) override;
    void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties) override;

    bool isStarted() const;

private:
    mutable QMutex m_mutex;
    Transport m_transport;
    bool m_started = false;
    std::vector<Event> m_waiting;
};

} // namespace lumivast
