#pragma once

#include "LumivastDIKit/TypeName.h"

#include <QMap>
#include <QString>

#include <optional>

namespace lumivast {

using AnalyticsProperties = QMap<QString, QString>;

// The hosted analytics service; the executable implements it and defines it in the container.
// Neither operation reports failure.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    virtual void trackEvent(const QString& name, const std::optional<AnalyticsProperties>& properties = std::nullopt) = 0;
    virtual void trackScreen(const QString& name, const std::optional<AnalyticsProperties>& properties = std::nullopt) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AnalyticsService)

} // namespace lumivast
