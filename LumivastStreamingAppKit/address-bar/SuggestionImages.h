#pragma once

#include "LumivastStreamingAppKit/address-bar/AutoSuggestionChannel.h"
#include "LumivastStreamingAppKit/address-bar/WebAutocompleteService.h"

#include <QImage>
#include <QString>

#include <future>
#include <optional>

namespace lumivast {

// The pictures the address bar and its suggestion rows show. Main thread only, but for
// prepareChannelPictures()'s work: what was read or decoded once is kept, since the bar asks
// again on every keystroke.

// An image asset of the package (a bitmap, a vector image, or a channel's lettermark tile), or
// none when it has no such asset.
const std::optional<QImage>& bundledImage(const QString& name);

// A channel's picture: for a suggestion the asset of its icon name + "_color" (the channel's
// lettermark tile where the package has no picture of it), for a saved
// channel its stored icon; none when that is missing or no image the channel store accepts
// (decodeImage(), ImageOrigin::channelStore).
std::optional<QImage> channelIcon(const AutoSuggestionChannel& channel);

// Makes the pictures of the first saved channels (in their order, as the rows list them) on a
// background thread, so that the first key typed finds them made; the future is ready once
// they are.
std::shared_future<void> prepareChannelPictures(const QList<Channel>& channels);
// Whether a row of the channel will find its picture made.
bool isChannelPictureMade(const Channel& channel);

// A web suggestion's picture: "link_icon" for a link, "autocomplete_search_icon" for a
// query, none for any other kind.
std::optional<QImage> suggestionIcon(const Suggestion& suggestion);

extern const QString linkIconName;
extern const QString searchIconName;

} // namespace lumivast
