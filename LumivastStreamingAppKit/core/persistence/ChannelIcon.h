#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <optional>

namespace lumivast {

// A site's picture; none when the site has none.
using SiteImageProvider = std::function<std::optional<QImage>(const SiteIdentifier& site)>;

// The image asset named by the site, from ImageAssets::main(): the package's picture, else the
// site's lettermark.
std::optional<QImage> bundledSiteImage(const SiteIdentifier& site);

// Every pixel that is not fully transparent becomes white; transparency stays.
QImage paintedWhite(const QImage& image);

// The image file bytes stored for a channel icon: TIFF where the image plug-in for it is
// installed, PNG otherwise (readers detect the format). None for no or a null image.
std::optional<QByteArray> iconImageData(const std::optional<QImage>& image);

// The site's display name, default address and white icon (none for an address of the user's own);
// none when the site has no address.
std::optional<CustomChannelData> defaultChannelData(const SiteIdentifier& site, const SiteImageProvider& siteImages);
// The same at the given address; any thread may call it.
CustomChannelData defaultChannelData(const SiteIdentifier& site, platform::Url address, const SiteImageProvider& siteImages);

// The channel a store makes of a site at its default address, before it takes its place in the
// list: defaultChannelData() with its icon's bytes and a new id.
Channel defaultChannel(const SiteIdentifier& site, platform::Url address, const SiteImageProvider& siteImages);

} // namespace lumivast
