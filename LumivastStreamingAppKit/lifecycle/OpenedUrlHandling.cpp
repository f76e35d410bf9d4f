#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"

#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/WebAddress.h"

namespace lumivast::OpenedUrlHandling {

namespace {

OpenedUrlAction navigateAndShowAll(platform::Url url)
{
    return {std::move(url), true, false};
}

} // namespace

OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls)
{
    if (urls.isEmpty())
        return {};
    const platform::Url& url = urls.front();
    if (url.isFileUrl()) {
        platform::standardOutput(QStringLiteral("File ") + url.absoluteString());
        return navigateAndShowAll(url);
    }
    const std::optional<QString> host = url.host();
    if (!host || host->isEmpty())
        return {};
    if (*host != weblinkHost)
        return navigateAndShowAll(url);

    const std::optional<QString> inner = url.queryItemValue(QStringLiteral("url"));
    if (!inner || inner->isEmpty())
        return {};
    std::optional<platform::Url> target = platform::Url::fromString(*inner);
    if (!target || !platform::isWebAddress(*target))
        return {};
    return navigateAndShowAll(std::move(*target));
}

OpenedUrlAction actionForDroppedText(const std::optional<QString>& text)
{
    if (text) {
        if (std::optional<platform::Url> url = platform::Url::fromString(*text))
            return {std::move(*url), false, false};
    }
    return {std::nullopt, false, true};
}

} // namespace lumivast::OpenedUrlHandling
