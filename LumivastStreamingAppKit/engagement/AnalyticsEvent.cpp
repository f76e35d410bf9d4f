/*
 * Turns an analytics event into the dictionary kept in the user defaults and back. Reading checks
 * the stored type of each field, so a damaged entry loses single fields instead of failing as a
 * whole. Writing leaves out unset fields, which then read back as unset.
 */
#include "LumivastStreamingAppKit/engagement/AnalyticsEvent.h"

#include <cmath>
#include <limits>

namespace lumivast {

namespace {

const QString kCategory = QStringLiteral("eventCategory");
const QString kAction = QStringLiteral("eventAction");
const QString kLabel = QStringLiteral("eventLabel");
const QString kValue = QStringLiteral("eventValue");

std::optional<QString> text(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    // A missing key gives an invalid variant, which fails this check too. Without the check,
    // toString() would turn a stored number into text.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> number(const QVariantMap& dictionary, const QString& key)
{
    const QVariant value = dictionary.value(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        // Caps a count above the signed range, which the cast would otherwise turn negative.
        return qint64(std::min<qulonglong>(value.toULongLong(), qulonglong(std::numeric_limits<qint64>::max())));
    case QMetaType::Double:
    case QMetaType::Float: {
        // A hand-edited file may hold a real; its whole part is the value.
        const double real = value.toDouble();
        // The bound lies just under 2^63, so the cast below cannot overflow. 12.9 gives 12 and
        // -3.7 gives -3; NaN and the infinities give none.
        if (!std::isfinite(real) || std::abs(real) >= 9.2e18)
            return std::nullopt;
        return qint64(std::trunc(real));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

AnalyticsEvent AnalyticsEvent::analyticsEventWithDictionary(const QVariantMap& dictionary)
{
    return {text(dictionary, kCategory), text(dictionary, kAction), text(dictionary, kLabel), number(dictionary, kValue)};
}

QVariantMap AnalyticsEvent::dictionaryRepresenation() const
{
    QVariantMap dictionary;
    if (category)
        dictionary.insert(kCategory, *category);
    if (action)
        dictionary.insert(kAction, *action);
    if (label)
        dictionary.insert(kLabel, *label);
    if (value)
        dictionary.insert(kValue, *value);
    return dictionary;
}

} // namespace lumivast
