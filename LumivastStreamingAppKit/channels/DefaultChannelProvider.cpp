/*
 * Turns a fixed table of channels into Channel values and looks up the built-in icon pictures by
 * asset name. The constructor does the loading, tinting and encoding once, then copies the
 * finished values by index into the default and the review list. Later picture requests go from an
 * icon to its asset name and through the same source function the constructor used, so a source
 * given by the caller serves both.
 */
#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QUuid>

namespace lumivast {

namespace {

using ChannelIcon = DefaultChannelProvider::ChannelIcon;

struct PredefinedChannel {
    // Shown to the user, and read as UTF-8; the other two fields are Latin-1 lookup keys.
    const char* name;
    const char* asset;
    const char* key;
};

// By index.
constexpr std::array<PredefinedChannel, 9> kPredefinedChannels{{
    {"Netflix", "netflix", "NETFLIX_URL"},
    {"YouTube", "youtube", "YOUTUBE_URL"},
    {"Amazon", "amazon", "AMAZON_URL"},
    {"Disney+", "disneyPlus", "DISNEYPLUS_URL"},
    {"HBO Max", "HBOmax", "HBOMAX_URL"},
    {"Hulu", "hulu", "HULU_URL"},
    {"Twitch", "twitch", "TWITCHTV_URL"},
    {"AnyTime", "anytime", "SHOWTIMEANYTIME_URL"},
    {"Showtime", "showtime", "SHOWTIME_URL"},
}};
// Indexes of the two lists, in their own order.
constexpr std::array<int, 8> kDefaultChannels{0, 1, 2, 3, 5, 4, 8, 6};
// Index 7 (AnyTime) is in this list alone; 0, 1 and 5 are in both.
constexpr std::array<int, 4> kReviewChannels{0, 1, 5, 7};

// In declaration order.
constexpr std::array<const char*, DefaultChannelProvider::channelIconCount> kAssetNames{
    "lumivastStreaming", "netflix", "youtube",  "hbo",      "hulu",          "twitch",      "anytime",
    "showtime",          "amazon",  "disneyPlus", "starz",  "HBOmax",        "boomerang",   "peacock",
    "tubi",              "imdbTv",  "rokuChannel", "hoopla", "kanopy",       "plutoTv",     "fuboTv",
    "espn",              "paramountPlus", "attTvNow", "acornTv", "discoveryPlus", "crackle",
};

// The plain icons before espn are whitened; the later ones are shown as stored.
bool isTintedWhite(ChannelIcon icon)
{
    // Compares positions in the enum, so moving a case across espn changes how its icon is drawn.
    return icon < ChannelIcon::espn;
}

} // namespace

const std::array<ChannelIcon, DefaultChannelProvider::channelIconCount>& DefaultChannelProvider::allChannelIcons()
{
    // Built on the first call and shared afterwards. The cast from a counter holds only while the
    // cases have the values 0 to channelIconCount - 1 without gaps.
    static const std::array<ChannelIcon, channelIconCount> icons = [] {
        std::array<ChannelIcon, channelIconCount> all{};
        for (int i = 0; i < channelIconCount; ++i)
            all[size_t(i)] = static_cast<ChannelIcon>(i);
        return all;
    }();
    return icons;
}

QString DefaultChannelProvider::assetName(ChannelIcon icon)
{
    // The name table runs parallel to the enum: hboMax is case 11 and entry 11 is "HBOmax". A new
    // case needs its name at the same position.
    return QString::fromLatin1(kAssetNames[size_t(icon)]);
}

QString DefaultChannelProvider::colorAssetName(ChannelIcon icon)
{
    return assetName(icon) + QStringLiteral("_color");
}

DefaultChannelProvider::DefaultChannelProvider(ImageSource images) : m_images(std::move(images))
{
    // Calling an empty std::function throws, so the fallback has to be in place before the loop
    // below.
    if (!m_images)
        m_images = [](const QString& name) { return ImageAssets::main().image(name); };

    QList<Channel> channels;
    for (int index = 0; index < int(kPredefinedChannels.size()); ++index) {
        const PredefinedChannel& predefined = kPredefinedChannels[size_t(index)];
        std::optional<QImage> icon = m_images(QString::fromLatin1(predefined.asset));
        // A missing picture skips only the tinting; the channel is still added.
        if (icon)
            icon = tinted(*icon, style::palette::text());
        channels.append(Channel{index, iconImageData(icon), QUuid::createUuid(), QString::fromUtf8(predefined.name),
                                ChannelURL::defaultURL(QString::fromLatin1(predefined.key))});
    }
    // Each identifier was drawn once in the loop above, so a channel copied into both lists keeps
    // one id.
    for (const int index : kDefaultChannels)
        m_defaultChannels.append(channels[index]);
    for (const int index : kReviewChannels)
        m_reviewChannels.append(channels[index]);
}

QImage DefaultChannelProvider::defaultIcon()
{
    return channelLettermark(QStringLiteral("Lumivast Streaming"), ImageAssets::defaultPixelSize);
}

std::optional<QImage> DefaultChannelProvider::image(ChannelIcon icon) const
{
    // Answered before the source is asked, so a custom source cannot replace this icon.
    if (icon == ChannelIcon::lumivastStreaming)
        return defaultIcon();
    std::optional<QImage> picture = m_images(assetName(icon));
    if (picture && isTintedWhite(icon))
        picture = tinted(*picture, style::palette::text());
    return picture;
}

std::optional<QImage> DefaultChannelProvider::colorImage(ChannelIcon icon) const
{
    return m_images(colorAssetName(icon));
}

QList<QImage> DefaultChannelProvider::iconImages() const
{
    return imagesOfAllIcons(&DefaultChannelProvider::image);
}

QList<QImage> DefaultChannelProvider::colorIconImages() const
{
    return imagesOfAllIcons(&DefaultChannelProvider::colorImage);
}

// The member pointer lets the plain and the colour pictures share one loop. A missing picture
// shortens the result, so a position in it need not match the icon's number.
QList<QImage> DefaultChannelProvider::imagesOfAllIcons(std::optional<QImage> (DefaultChannelProvider::*picture)(ChannelIcon) const) const
{
    QList<QImage> images;
    for (const ChannelIcon icon : allChannelIcons()) {
        if (std::optional<QImage> found = (this->*picture)(icon))
            images.append(std::move(*found));
    }
    return images;
}

} // namespace lumivast
