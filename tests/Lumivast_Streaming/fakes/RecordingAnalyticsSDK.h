#pragma once

#include "Lumivast_Streaming/HostedAnalyticsSDK.h"

#include <QStringList>

#include <utility>
#include <vector>

namespace lumivast::test {

// Writes "start" and "track <name>" in the order the calls come, and keeps what they carry.
class RecordingAnalyticsSDK final : public HostedAnalyticsSDK {
public:
    QStringList calls;
    QString appSecret;
    QList<Service> services;
    std::vector<std::pair<QString, std::optional<AnalyticsProperties>>> events;

    void start(const QString& secret, const QList<Service>& started) override
    {
        calls.append(QStringLiteral("start"));
        appSecret = secret;
        services = started;
    }
    void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties) override
    {
        calls.append(QStringLiteral("track ") + name);
        events.emplace_back(name, properties);
    }
};

} // namespace lumivast::test
