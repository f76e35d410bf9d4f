#include "LumivastStreamingAppKit/lifecycle/OpenedUrlHandling.h"

#include "LumivastStreamingAppKit/platform/Log.h"

#include <QDir>
#include <QFileInfo>

namespace lumivast::OpenedUrlHandling {

namespace {

const OpenedUrlAction unableToOpen{std::nullopt, false, true};

// A file or a link to one: a folder would show its listing, and a FIFO or device would hang the
// page that reads it.
bool isExistingFile(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The address a URL from outside may open, if any.
std::optional<platform::Url> navigableUrl(const platform::Url& url)
{
    if (url.isFileUrl())
        return isExistingFile(url.localPath()) ? std::optional(url) : std::nullopt;
    if (url.host().value_or(QString()).compare(weblinkHost, Qt::CaseInsensitive) == 0) {
        const std::optional<QString> inner = url.queryItemValue(QStringLiteral("url"));
        std::optional<platform::Url> target = inner ? platform::Url::fromString(*inner) : std::nullopt;
        if (target && target->isWebAddress())
            return target;
        return std::nullopt;
    }
    if (url.isWebAddress())
        return url;
    return std::nullopt;
}

} // namespace

OpenedUrlAction actionForOpenedUrls(const QList<platform::Url>& urls)
{
    if (urls.isEmpty())
        return {};
    const platform::Url& url = urls.front();
    if (url.isFileUrl())
        platform::standardOutput(QStringLiteral("File ") + url.absoluteString());
    if (std::optional<platform::Url> target = navigableUrl(url))
        return {std::move(*target), true, false};
    return unableToOpen;
}

OpenedUrlAction actionForDroppedText(const std::optional<QString>& text)
{
    if (!text)
        return unableToOpen;
    // A path is text too, though no URL: "/home/me/clip.mkv".
    if (text->startsWith(QLatin1Char('/')) && isExistingFile(*text))
        return {platform::Url::fileUrl(QDir::cleanPath(*text)), false, false};
    const std::optional<platform::Url> url = platform::Url::fromString(*text);
    if (std::optional<platform::Url> target = url ? navigableUrl(*url) : std::nullopt)
        return {std::move(*target), false, false};
    return unableToOpen;
}

} // namespace lumivast::OpenedUrlHandling
