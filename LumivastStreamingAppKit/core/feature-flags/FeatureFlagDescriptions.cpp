#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagDescriptions.h"

#include <algorithm>

namespace lumivast {

namespace {

// A quoted text whose quotes, backslashes and control characters cannot blur the line.
QString quoted(const QString& text)
{
    QString result = QStringLiteral("\"");
    for (const QChar character : text) {
        switch (character.unicode()) {
        case u'"': result += QStringLiteral("\\\""); break;
        case u'\\': result += QStringLiteral("\\\\"); break;
        case u'\n': result += QStringLiteral("\\n"); break;
        case u'\r': result += QStringLiteral("\\r"); break;
        case u'\t': result += QStringLiteral("\\t"); break;
        default:
            if (character.unicode() < 0x20 || character.unicode() == 0x7f)
                result += QStringLiteral("\\u{%1}").arg(character.unicode(), 0, 16);
            else
                result += character;
        }
    }
    return result + u'"';
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

template <class Value, class Describe>
QString describeDictionary(const QMap<QString, Value>& map, Describe describe)
{
    if (map.isEmpty())
        return QStringLiteral("[:]");
    QStringList entries;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries << quoted(it.key()) + QStringLiteral(": ") + describe(it.value());
    return u'[' + entries.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString describeFlagValues(const QMap<QString, bool>& values)
{
    return describeDictionary(values, boolText);
}

QString describeFeatureFlags(const QMap<QString, FeatureFlag>& flags)
{
    return describeDictionary(flags, [](const FeatureFlag& flag) {
        return QStringLiteral("FeatureFlag(identifier: %1, enabled: %2)").arg(quoted(flag.identifier), boolText(flag.enabled));
    });
}

QString describeIdentifiers(const QSet<QString>& identifiers)
{
    QStringList sorted(identifiers.cbegin(), identifiers.cend());
    std::sort(sorted.begin(), sorted.end());
    for (QString& identifier : sorted)
        identifier = quoted(identifier);
    return u'[' + sorted.join(QStringLiteral(", ")) + u']';
}

} // namespace lumivast
