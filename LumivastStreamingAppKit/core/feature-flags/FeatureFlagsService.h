#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace lumivast {

struct FeatureFlag {
    QString identifier;
    bool enabled = false;
    bool operator==(const FeatureFlag&) const = default;

    // The coded form: an object with "identifier" and "enabled". Empty when either key is
    // missing or has the wrong type.
    static std::optional<FeatureFlag> decode(const QByteArray& json);
    QByteArray encode() const;
};

class FeatureFlagsService;
// Announces the identifiers that changed (none when unknown).
using FeatureFlagsChange = std::optional<QStringList>;
using FeatureFlagsObservationCenter = ObservationCenter<FeatureFlagsService*, FeatureFlagsChange>;

// Named Boolean switches read by identifier.
class FeatureFlagsService {
public:
    virtual ~FeatureFlagsService() = default;

    template <class Observer, class Handler>
    ObservationToken onChange(const Observer& observer, Handler handler)
    {
        return onChangeObservationCenter().addObserver(observer, std::move(handler));
    }

    virtual bool specifiesFeatureFlagValue(const QString& identifier) = 0;
    virtual bool isEnabled(const QString& identifier) = 0;
    virtual void force(const QString& identifier, bool value) = 0;

    // Answers through the callback before returning, with a console line.
    void isEnabled(const QString& identifier, const std::function<void(bool)>& callback);

    // How console lines name the service.
    virtual QString description() const { return QStringLiteral("FeatureFlags.FeatureFlagsService"); }

protected:
    virtual FeatureFlagsObservationCenter& onChangeObservationCenter() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, FeatureFlagsService)

} // namespace lumivast
