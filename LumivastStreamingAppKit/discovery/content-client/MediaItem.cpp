#include "LumivastStreamingAppKit/discovery/content-client/MediaItem.h"

#include "LumivastStreamingAppKit/core/SavedMediaItem.h"

namespace lumivast {

// Saving a title is the catalogue's business: the saved item in core knows no catalogue.
SavedMediaItem savedMediaItem(const tavrin::MediaItem& mediaItem)
{
    return {mediaItem.uniqueIdentifier(), mediaItem.showTitle().value_or(mediaItem.title()), mediaItem.posterURL()};
}

} // namespace lumivast
