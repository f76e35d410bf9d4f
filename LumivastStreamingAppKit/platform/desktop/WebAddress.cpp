#include "LumivastStreamingAppKit/platform/desktop/WebAddress.h"

namespace lumivast::platform {

QString webOrigin(const QString& hostSetting)
{
    QString text = hostSetting.contains(QStringLiteral("://")) ? hostSetting : QStringLiteral("https://") + hostSetting;
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

} // namespace lumivast::platform
