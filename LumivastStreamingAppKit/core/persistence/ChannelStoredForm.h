#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/PublicSuffix.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace lumivast {

// The scheme that marks a default channel's stored address: "lumivastStreaming://NETFLIX_URL".
inline constexpr char kDefaultChannelScheme[] = "lumivastStreaming";

// A custom URL as its text; a default URL as "lumivastStreaming://" + key. None when the key
// forms no URL host.
std::optional<QString> storedURLString(const ChannelURL& channelURL);
// None for empty text, text that is no URL and a "lumivastStreaming" URL without host. Only the
// scheme spelt exactly so marks a default URL; any other URL is custom.
std::optional<ChannelURL> channelURLFromStoredString(const QString& text);

// Upper-case, 36 characters.
QString uuidText(const QUuid& uuid);
// UUID text in any letter case, with or without braces; none for other text.
std::optional<QUuid> parsedUuid(const QString& text);
// A fresh random identifier when the text is not UUID text.
QUuid uuidFromText(const QString& text);

// Where a channel's address leads, as channels are matched by it: the parsed host, and the
// path ("/" standing for an empty one).
struct ChannelSite {
    ParsedHost host;
    QString path;
};
// None for a URL without a host, or with one the public-suffix list cannot parse.
std::optional<ChannelSite> channelSite(const platform::Url& url);

// The first channel, in the given order, whose resolved address has the same registrable
// domain as the URL's host (or, where neither has one, the same host) and, when the URL has a
// path, the same path ("/" standing for an empty one).
std::optional<Channel> channelMatchingSite(const platform::Url& url, const QList<Channel>& channels,
                                           const SiteURLLocalization& localization = SiteURLLocalization::current());

} // namespace lumivast
