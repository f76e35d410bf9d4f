/*
 * Converts channel addresses and ids to and from the text a store keeps, and finds the channel
 * whose site a URL belongs to. Default channels are written under a scheme of their own, with the
 * key in the host's place, and that scheme is what tells them from custom ones when read back. For
 * matching, both the URL and each channel's resolved address are reduced to a parsed host and a
 * path.
 */
#include "LumivastStreamingAppKit/core/persistence/ChannelStoredForm.h"

#include "LumivastStreamingAppKit/core/PublicSuffix.h"

#include <QRegularExpression>

namespace lumivast {

namespace {

// Folds a missing and an empty host into none, so that callers have one case to test.
std::optional<QString> nonEmptyHost(const platform::Url& url)
{
    std::optional<QString> host = url.host();
    if (!host || host->isEmpty())
        return std::nullopt;
    return host;
}

} // namespace

std::optional<QString> storedURLString(const ChannelURL& channelURL)
{
    if (const std::optional<platform::Url>& url = channelURL.customURL())
        return url->absoluteString();
    // A missing key leaves nothing after "://", so the host test below rejects it like a key that
    // forms no host.
    const std::optional<platform::Url> url =
        platform::Url::fromString(QLatin1String(kDefaultChannelScheme) + QStringLiteral("://") + channelURL.key().value_or(QString()));
    if (!url || !nonEmptyHost(*url))
        return std::nullopt;
    return url->absoluteString();
}

std::optional<ChannelURL> channelURLFromStoredString(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::optional<platform::Url> url = platform::Url::fromString(text);
    if (!url)
        return std::nullopt;
    if (url->scheme() != QLatin1String(kDefaultChannelScheme))
        return ChannelURL::custom(std::move(*url));
    if (std::optional<QString> key = nonEmptyHost(*url))
        return ChannelURL::defaultURL(std::move(*key));
    return std::nullopt;
}

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parsedUuid(const QString& text)
{
    // The last group asks for a closing brace exactly when an opening one was matched. The check
    // is needed because QUuid::fromString() answers bad text with a null id, which could not be
    // told from valid text of an all-zero id.
    static const QRegularExpression uuidPattern(QStringLiteral(
        "^(\\{)?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}(?(1)\\})$"));
    if (!uuidPattern.match(text).hasMatch())
        return std::nullopt;
    return QUuid::fromString(text);
}

QUuid uuidFromText(const QString& text)
{
    // Two readings of the same bad text give two different ids, so a caller that needs a stable
    // one must store the result.
    const std::optional<QUuid> uuid = parsedUuid(text);
    return uuid ? *uuid : QUuid::createUuid();
}

std::optional<ChannelSite> channelSite(const platform::Url& url)
{
    const std::optional<QString> host = nonEmptyHost(url);
    std::optional<ParsedHost> parsed = host ? PublicSuffix::parse(*host) : std::nullopt;
    if (!parsed)
        return std::nullopt;
    QString path = url.path();
    if (path.isEmpty())
        path = QStringLiteral("/");
    return ChannelSite{std::move(*parsed), std::move(path)};
}

std::optional<Channel> channelMatchingSite(const platform::Url& url, const QList<Channel>& channels,
                                           const SiteURLLocalization& localization)
{
    const std::optional<QString> host = nonEmptyHost(url);
    if (!host)
        return std::nullopt;
    const std::optional<ParsedHost> parsed = PublicSuffix::parse(*host);
    if (!parsed)
        return std::nullopt;

    // Left empty on purpose, unlike the channel's own path. With channels at example.com/tv and
    // example.com/ in that order, a URL with an empty path takes the first, while one with path
    // "/" takes the second.
    const QString path = url.path();
    for (const Channel& channel : channels) {
        const std::optional<platform::Url> resolved = channel.channelURL.url(localization);
        // A channel whose address does not resolve or parse is passed over; the search goes on
        // with the next.
        const std::optional<ChannelSite> site = resolved ? channelSite(*resolved) : std::nullopt;
        if (!site || !site->host.isSameSite(*parsed))
            continue;
        if (path.isEmpty() || path == site->path)
            return channel;
    }
    return std::nullopt;
}

} // namespace lumivast
