/*
 * Decides from URLs and answers alone what a page may load and where its pop-ups go; nothing here
 * loads or opens anything. In routePopup, control passes from the opener's site to a search
 * redirect and then to the requested address, and whatever would load in the opener goes through
 * the isFollowableFromPage filter. The site patterns are function-local statics, built on first
 * use and handed out by reference.
 */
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

bool isBlank(const std::optional<platform::Url>& url)
{
    return !url || url->absoluteString().isEmpty() || url->absoluteString().compare(u"about:blank", Qt::CaseInsensitive) == 0;
}

} // namespace

bool isFollowableFromPage(const std::optional<platform::Url>& url)
{
    return url && url->isWebAddress();
}

bool allowsNavigation(OpenAppResult result, const std::optional<platform::Url>& url)
{
    if (result != OpenAppResult::fail)
        return false;
    // Reached only after `fail`. Without a URL there is no scheme to check, so the navigation goes
    // ahead.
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
    // The optional is dereferenced unchecked, so the literal must be one that fromHost accepts.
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
    // The path has to equal "/url" exactly, case included: "/url/" or "/URL" makes it an ordinary
    // address.
    if (!matchesPattern(url, searchEnginePattern()) || url.path() != QLatin1String("/url"))
        return std::nullopt;
    if (!platform::UrlComponents::fromUrl(url))
        return std::nullopt;
    const std::optional<QString> value = url.queryItemValue(QStringLiteral("url"));
    if (!value)
        return std::nullopt;
    if (std::optional<platform::Url> target = platform::Url::fromString(*value))
        return target;
    // The link itself, not none: routePopup then still treats it as a redirect and keeps it in the
    // opener instead of opening a window.
    return url;
}

PopupRoute routePopup(bool pageHasDelegate, const std::optional<platform::Url>& openerURL,
                      const std::optional<platform::Url>& requestURL)
{
    const auto inOpener = [](const std::optional<platform::Url>& target) -> PopupRoute {
        // A refused target stays in the result, so the caller can tell what was refused. No target
        // at all is not refused: it becomes loadInOpener with nothing to load.
        if (target && !isFollowableFromPage(target))
            return {PopupRoute::Kind::refused, target};
        return {PopupRoute::Kind::loadInOpener, target};
    };
    if (!pageHasDelegate || matchesPattern(openerURL, justWatchDomain()))
        return inOpener(requestURL);
    if (requestURL) {
        // The unwrapped target decides, not the link around it: a redirect to a "file:" address is
        // refused here and does not reach the new-window rule below.
        if (std::optional<platform::Url> target = searchRedirectTarget(*requestURL))
            return inOpener(target);
        if (matchesPattern(requestURL, justWatchDomain()))
            return inOpener(requestURL);
    }
    // isBlank comes first because it is true for a missing URL; the scheme() call at the end
    // dereferences requestURL and relies on that.
    if (isBlank(requestURL) || isFollowableFromPage(requestURL)
        || requestURL->scheme().compare(u"blob", Qt::CaseInsensitive) == 0)
        return {PopupRoute::Kind::newWindow, std::nullopt};
    return {PopupRoute::Kind::refused, requestURL};
}

} // namespace lumivast
