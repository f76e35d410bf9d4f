#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/ImageDecoding.h"

#include <QByteArray>
#include <QHash>

namespace lumivast {

const QString linkIconName = QStringLiteral("link_icon");
const QString searchIconName = QStringLiteral("autocomplete_search_icon");

namespace {

// Large enough for the row's icon views on a display of twice the density.
constexpr int assetPixelSize = 64;

// A saved channel's icon, decoded once per content: while the user types a channel's address,
// every keystroke shows its icon again, and decoding a large icon would cost more than the rest
// of the keystroke. A few dozen are kept, far more than one typing session touches.
std::optional<QImage> decodedIcon(const std::optional<QByteArray>& data)
{
    if (!data)
        return std::nullopt;
    static QHash<QByteArray, std::optional<QImage>> icons;
    if (const auto icon = icons.constFind(*data); icon != icons.cend())
        return *icon;
    if (icons.size() >= 64)
        icons.clear();
    return *icons.insert(*data, platform::decodeImage(*data, platform::ImageOrigin::channelStore));
}

// Drawn once per name: every keystroke shows the rows again.
QImage lettermark(const QString& channelName)
{
    static QHash<QString, QImage> lettermarks;
    if (const auto drawn = lettermarks.constFind(channelName); drawn != lettermarks.cend())
        return *drawn;
    if (lettermarks.size() >= 1024)
        lettermarks.clear();
    return *lettermarks.insert(channelName, channelLettermark(channelName, assetPixelSize));
}

} // namespace

const std::optional<QImage>& bundledImage(const QString& name)
{
    static QHash<QString, std::optional<QImage>> images;
    auto image = images.constFind(name);
    if (image == images.cend())
        image = images.insert(name, ImageAssets::main().image(name, assetPixelSize));
    return *image;
}

std::optional<QImage> channelIcon(const AutoSuggestionChannel& channel)
{
    if (const ChannelSuggestion* suggestion = channel.asSuggestion())
        return bundledImage(suggestion->iconImage.localName + QStringLiteral("_color"));
    const Channel& stored = *channel.asPersistedChannel();
    if (std::optional<QImage> icon = decodedIcon(stored.iconImage))
        return icon;
    // A channel without a picture of its own (or with bytes that are none) shows the lettermark
    // of its name, as in the channel grids and menus.
    return lettermark(stored.name);
}

std::optional<QImage> suggestionIcon(const Suggestion& suggestion)
{
    if (suggestion.asLink())
        return bundledImage(linkIconName);
    if (suggestion.asQuery())
        return bundledImage(searchIconName);
    return std::nullopt;
}

} // namespace lumivast
