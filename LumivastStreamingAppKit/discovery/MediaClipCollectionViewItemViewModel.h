#pragma once

#include "LumivastStreamingAppKit/discovery/MediaClipAddresses.h"

namespace lumivast {

// One tile of the detail page's clip strip.
class MediaClipCollectionViewItemViewModel {
public:
    explicit MediaClipCollectionViewItemViewModel(tavrin::MediaClip mediaClip,
                                                  MediaClipAddresses addresses = MediaClipAddresses::standard())
        : m_mediaClip(std::move(mediaClip)), m_addresses(std::move(addresses))
    {
    }

    const tavrin::MediaClip& mediaClip() const { return m_mediaClip; }
    // The clip's still image (mediaClipStillURL()); none when no address can be formed.
    std::optional<platform::Url> thumbnailURL() const { return mediaClipStillURL(m_mediaClip, m_addresses); }

private:
    tavrin::MediaClip m_mediaClip;
    MediaClipAddresses m_addresses;
};

} // namespace lumivast
