#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"

#include <QByteArray>
#include <QHash>

namespace lumivast {

const QString linkIconName = QStringLiteral("link_icon");
const QString searchIconName = QStringLiteral("autocomplete_search_icon");

namespace {

// Large enough for the row's icon views on a display of twice the density.
constexpr int assetPixelSize = 64;

// A saved channel's picture, made once per icon and name: while the user types a channel's
// address, every keystroke shows its picture again, and decoding a large icon would cost more
// than the rest of the keystroke. A few dozen are kept, far more than one typing session touches.
std::optional<QImage> storedChannelPicture(const Channel& channel)
{
    static QHash<std::pair<QByteArray, QString>, std::optional<QImage>> pictures;
    const std::pair<QByteArray, QString> key{channel.iconImage.value_or(QByteArray()), channel.name};
    if (const auto picture = pictures.constFind(key); picture != pictures.cend())
        return *picture;
    if (pictures.size() >= 64)
        pictures.clear();
    return *pictures.insert(key, channelPicture(channel.iconImage, channel.name, assetPixelSize));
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
    return storedChannelPicture(*channel.asPersistedChannel());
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
