#pragma once

#include "LumivastStreamingAppKit/core/Channel.h"

#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace lumivast {

// The ready-made channels and the built-in channel icons. A provider is made where it is
// needed and dropped after use: it caches nothing, and every provider draws its channels'
// identifiers anew. It touches no storage. Main thread, or one thread at a time.
class DefaultChannelProvider {
public:
    // The built-in icons, in this order.
    enum class ChannelIcon {
        lumivastStreaming,
        netflix,
        youtube,
        hbo,
        hulu,
        twitch,
        anytime,
        showtime,
        amazonPrime,
        disneyPlus,
        starz,
        hboMax,
        boomerang,
        peacock,
        tubiTv,
        imdbTv,
        rokuChannel,
        hoopla,
        kanopy,
        plutoTv,
        fuboTv,
        espn,
        paramountPlus,
        attTvNow,
        acornTv,
        discoveryPlus,
        crackle,
    };
    static constexpr int channelIconCount = 27;
    // Every icon in declaration order.
    static const std::array<ChannelIcon, channelIconCount>& allChannelIcons();

    // The image asset of an icon: its case name, except "amazon" (amazonPrime), "HBOmax" (hboMax)
    // and "tubi" (tubiTv). Case-sensitive.
    static QString assetName(ChannelIcon icon);
    // "<asset name>_color".
    static QString colorAssetName(ChannelIcon icon);

    // A picture by asset name; nothing when there is none.
    using ImageSource = std::function<std::optional<QImage>(const QString& assetName)>;

    // The icon of a channel that has none of its own: the program's lettermark, white on
    // transparent, drawn at ImageAssets::defaultPixelSize. (The package's picture of the program
    // is its logo on an opaque tile: whitened, that is a blank square.)
    static QImage defaultIcon();

    // Builds the nine ready-made channels, loading, whitening and encoding their icons. Without
    // a source the pictures come from ImageAssets::main() at its default size.
    explicit DefaultChannelProvider(ImageSource images = {});

    // Netflix, YouTube, Amazon, Disney+, Hulu, HBO Max, Showtime, Twitch: not in index order.
    const QList<Channel>& defaultChannels() const { return m_defaultChannels; }
    // Netflix, YouTube, Hulu, AnyTime. Netflix, YouTube and Hulu are the very values (same id)
    // of defaultChannels().
    const QList<Channel>& reviewChannels() const { return m_reviewChannels; }

    // The plain asset: tinted white for netflix up to fuboTv, as stored from espn on; for
    // lumivastStreaming the defaultIcon().
    std::optional<QImage> image(ChannelIcon icon) const;
    // The colour asset, never tinted.
    std::optional<QImage> colorImage(ChannelIcon icon) const;
    // image() / colorImage() of every icon in declaration order, missing ones left out.
    QList<QImage> iconImages() const;
    QList<QImage> colorIconImages() const;

private:
    QList<QImage> imagesOfAllIcons(std::optional<QImage> (DefaultChannelProvider::*picture)(ChannelIcon) const) const;

    ImageSource m_images;
    QList<Channel> m_defaultChannels;
    QList<Channel> m_reviewChannels;
};

} // namespace lumivast
