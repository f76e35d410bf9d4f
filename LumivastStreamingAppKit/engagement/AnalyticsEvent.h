#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <optional>

namespace lumivast {

// One recorded event of the measurement-protocol client. Stored in the user defaults as
// {"eventCategory", "eventAction", "eventLabel", "eventValue"}.
struct AnalyticsEvent {
    std::optional<QString> category;
    std::optional<QString> action;
    std::optional<QString> label;
    std::optional<qint64> value;

    // A missing key, or a value of the wrong type, leaves that field empty.
    static AnalyticsEvent analyticsEventWithDictionary(const QVariantMap& dictionary);
    // Holds the fields that are set, so an event with all four has exactly the four keys.
    QVariantMap dictionaryRepresenation() const;

    bool operator==(const AnalyticsEvent&) const = default;
};

} // namespace lumivast
