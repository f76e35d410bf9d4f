/*
 * Recognises web schemes and brings a host setting into a uniform form.
 */
#include "LumivastStreamingAppKit/platform/WebAddress.h"

namespace lumivast::platform {

bool isWebAddress(const Url& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString webOrigin(const QString& hostSetting)
{
    QString text = hostSetting.contains(QStringLiteral("://")) ? hostSetting : QStringLiteral("https://") + hostSetting;
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace lumivast::platform
