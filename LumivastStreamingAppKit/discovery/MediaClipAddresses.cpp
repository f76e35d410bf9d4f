/*
 * Builds the web addresses of a clip's still image and embedded player from two service roots,
 * each of which may be missing. Both builders take the same path: the root and the clip's external
 * id are checked first, and only then is the id placed in a fixed path that the root turns into an
 * address. A caller therefore gets a complete address or none.
 */
#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"

#include <algorithm>

namespace lumivast {

MediaClipAddresses MediaClipAddresses::standard()
{
    return MediaClipAddresses{
        tavrin::ServiceRoot::fromSetting("LUMIVAST_CLIP_STILL_URL", QStringLiteral("http://stills.clips.example.com")),
        tavrin::ServiceRoot::fromSetting("LUMIVAST_CLIP_PLAYER_URL", QStringLiteral("https://player.clips.example.com")),
    };
}

bool isValidClipExternalId(const QString& externalId)
{
    // std::all_of() is true for an empty range, so the empty id needs its own test. The ranges are
    // plain ASCII, so a letter such as "é" fails.
    return !externalId.isEmpty() && std::all_of(externalId.cbegin(), externalId.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    });
}

std::optional<platform::Url> mediaClipStillURL(const tavrin::MediaClip& clip, const MediaClipAddresses& addresses)
{
    if (!addresses.still || !isValidClipExternalId(clip.externalId))
        return std::nullopt;
    return addresses.still->url(QStringLiteral("/vi/") + clip.externalId + QStringLiteral("/mqdefault.jpg"));
}

std::optional<platform::Url> mediaClipPlayerURL(const tavrin::MediaClip& clip, const MediaClipAddresses& addresses)
{
    if (!addresses.player || !isValidClipExternalId(clip.externalId))
        return std::nullopt;
    // The path alone goes through the root; the fixed query follows it.
    const std::optional<platform::Url> embed = addresses.player->url(QStringLiteral("/embed/") + clip.externalId);
    // A valid id is not enough: the root may still yield no address.
    if (!embed)
        return std::nullopt;
    return platform::Url::fromString(embed->absoluteString() + QStringLiteral("?autoplay=1"));
}

} // namespace lumivast
