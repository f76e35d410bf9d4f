#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"

#include "LumivastAPIKit/EnvironmentSetting.h"

namespace lumivast {

const QString GoogleChromeWebAutocompleteService::defaultHost = QStringLiteral("suggestions.example.com");

QString GoogleChromeWebAutocompleteService::standardUrlFormat()
{
    const QString host = api::environmentSetting("LUMIVAST_SEARCH_SUGGESTION_HOST", defaultHost);
    QString origin = host.contains(QStringLiteral("://")) ? host : QStringLiteral("https://") + host;
    while (origin.endsWith(u'/'))
        origin.chop(1);
    return origin + QStringLiteral("/complete/search?client=chrome&q=%@");
}

} // namespace lumivast
