#include "LumivastStreamingAppKit/web/PageNavigationPolicy.h"

#include <QStringList>

namespace lumivast {

namespace {

bool matchesPattern(const std::optional<platform::Url>& url, const BaseDomain& pattern)
{
    if (!url)
        return false;
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(url->host());
    return domain && domain->matches(pattern);
}

} // namespace

bool allowsNavigation(OpenAppResult result, const std::optional<platform::Url>& url)
{
    if (result != OpenAppResult::fail)
        return false;
    if (!url)
        return true;
    static const QStringList engineSchemes{
        QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),       QStringLiteral("about"),
        QStringLiteral("data"), QStringLiteral("blob"),  QStringLiteral("javascript"), QStringLiteral("qrc"),
    };
    return engineSchemes.contains(url->scheme(), Qt::CaseInsensitive);
}

const BaseDomain& justWatchDomain()
{
    static const BaseDomain domain = *BaseDomain::fromHost(QStringLiteral("justwatch.com"));
    return domain;
}

const BaseDomain& searchEnginePattern()
{
    static const BaseDomain pattern = *BaseDomain::fromHost(QStringLiteral("google.*"));
    return pattern;
}

std::optional<platform::Url> searchRedirectTarget(const platform::Url& url)
{
    if (!matchesPattern(url, searchEnginePattern()) || url.path() != QLatin1String("/url"))
        return std::nullopt;
    if (!platform::UrlComponents::fromUrl(url))
        return std::nullopt;
    const std::optional<QString> value = url.queryItemValue(QStringLiteral("url"));
    if (!value)
        return std::nullopt;
    if (std::optional<platform::Url> target = platform::Url::fromString(*value))
        return target;
    return url;
}

PopupRoute routePopup(bool pageHasDelegate, const std::optional<platform::Url>& openerURL,
                      const std::optional<platform::Url>& requestURL)
{
    const PopupRoute inOpener{PopupRoute::Kind::loadInOpener, requestURL};
    if (!pageHasDelegate || matchesPattern(openerURL, justWatchDomain()))
        return inOpener;
    if (requestURL) {
        if (std::optional<platform::Url> target = searchRedirectTarget(*requestURL))
            return {PopupRoute::Kind::loadInOpener, target};
        if (matchesPattern(requestURL, justWatchDomain()))
            return inOpener;
    }
    return {PopupRoute::Kind::newWindow, std::nullopt};
}

} // namespace lumivast
