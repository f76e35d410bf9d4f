#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

// What the content service needs to find a saved title again.
struct JustWatchReference {
    QString identifier;
    QString mediaType;

    bool operator==(const JustWatchReference&) const = default;
};

// A film or series the user bookmarked from media discovery; only what the saved-items screens
// need offline. Two items with the same id are the same saved item.
struct SavedMediaItem {
    QString id; // the media item's unique identifier, a "justwatch:///?..." URL text
    QString title;
    std::optional<platform::Url> posterURL;

    // A catalogue item is saved by savedMediaItem() beside the catalogue's MediaItem
    // (discovery/content-client), which core does not include.

    // The "identifier" and "mediatype" query values of a "justwatch" id (names in any case);
    // none for any other text.
    std::optional<JustWatchReference> justWatchReference() const;
};

} // namespace lumivast
