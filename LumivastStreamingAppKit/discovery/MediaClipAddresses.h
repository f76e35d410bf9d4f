#pragma once

#include "LumivastStreamingAppKit/discovery/content-client/DiscoveryModel.h"
#include "LumivastStreamingAppKit/discovery/content-client/ServiceRoot.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// Where a title's clips are shown: the video service's still-image host and its embedded
// player. Every clip is taken for a video of that service, whatever its type and provider.
struct MediaClipAddresses {
    std::optional<tavrin::ServiceRoot> still;  // plain HTTP by default
    std::optional<tavrin::ServiceRoot> player; // HTTPS by default

    // $LUMIVAST_CLIP_STILL_URL and $LUMIVAST_CLIP_PLAYER_URL, else example.com placeholders.
    static MediaClipAddresses standard();
};

// Whether the clip's external id may form an address: one or more of A-Z, a-z, 0-9, "_" and
// "-". Anything else (a "/", "?", "#", "..", blanks) could lead the address elsewhere.
bool isValidClipExternalId(const QString& externalId);

// "<still root>/vi/<id>/mqdefault.jpg"; none without a root or for an id that is not valid.
std::optional<platform::Url> mediaClipStillURL(const tavrin::MediaClip& clip, const MediaClipAddresses& addresses);
// "<player root>/embed/<id>?autoplay=1"; none without a root or for an id that is not valid.
std::optional<platform::Url> mediaClipPlayerURL(const tavrin::MediaClip& clip, const MediaClipAddresses& addresses);

} // namespace lumivast
