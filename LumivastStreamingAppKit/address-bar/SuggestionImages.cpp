#include "LumivastStreamingAppKit/address-bar/SuggestionImages.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <memory>

namespace lumivast {

const QString linkIconName = QStringLiteral("link_icon");
const QString searchIconName = QStringLiteral("autocomplete_search_icon");

namespace {

// Large enough for the row's icon views on a display of twice the density.
constexpr int assetPixelSize = 64;

// Saved channels' pictures, made once per icon and name: while the user types a channel's
// address, every keystroke shows its picture again, and decoding an icon costs more than the
// rest of a row. Those of the first channels listed are made ahead, off the main thread
// (prepareChannelPictures()), for the first rows of the first key; those past the bound are made
// each time they show.
constexpr qsizetype keptChannelPictures = 128;

using PictureKey = std::pair<QByteArray, QString>;

struct ChannelPictures {
    QMutex mutex;
    QHash<PictureKey, std::optional<QImage>> pictures;
};

ChannelPictures& channelPictures()
{
    static ChannelPictures shared;
    return shared;
}

PictureKey pictureKey(const Channel& channel)
{
    return {channel.iconImage.value_or(QByteArray()), channel.name};
}

std::optional<std::optional<QImage>> keptPicture(const PictureKey& key)
{
    ChannelPictures& kept = channelPictures();
    QMutexLocker lock(&kept.mutex);
    if (const auto picture = kept.pictures.constFind(key); picture != kept.pictures.cend())
        return *picture;
    return std::nullopt;
}

void keepPicture(const PictureKey& key, const std::optional<QImage>& picture)
{
    ChannelPictures& kept = channelPictures();
    QMutexLocker lock(&kept.mutex);
    if (kept.pictures.size() < keptChannelPictures)
        kept.pictures.insert(key, picture);
}

std::optional<QImage> storedChannelPicture(const Channel& channel)
{
    const PictureKey key = pictureKey(channel);
    if (std::optional<std::optional<QImage>> kept = keptPicture(key))
        return *kept;
    std::optional<QImage> picture = channelPicture(channel.iconImage, channel.name, assetPixelSize);
    keepPicture(key, picture);
    return picture;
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

std::shared_future<void> prepareChannelPictures(const QList<Channel>& channels)
{
    auto made = std::make_shared<std::promise<void>>();
    std::shared_future<void> done = made->get_future().share();
    QList<std::pair<PictureKey, Channel>> missing;
    {
        QList<std::pair<PictureKey, Channel>> first;
        QSet<PictureKey> wanted;
        for (const Channel& channel : channels.mid(0, keptChannelPictures)) {
            first.append({pictureKey(channel), channel});
            wanted.insert(first.last().first);
        }
        ChannelPictures& kept = channelPictures();
        QMutexLocker lock(&kept.mutex);
        // What the list no longer holds (a channel removed, renamed, given another icon) makes
        // room for what it does.
        kept.pictures.removeIf([&wanted](const auto& picture) { return !wanted.contains(picture.key()); });
        for (auto& entry : first) {
            if (!kept.pictures.contains(entry.first))
                missing.append(std::move(entry));
        }
    }
    if (missing.isEmpty()) {
        made->set_value();
        return done;
    }
    platform::BackgroundQueue::async([missing = std::move(missing), made] {
        for (const auto& [key, channel] : missing) {
            // A row may have made it meanwhile.
            if (!keptPicture(key))
                keepPicture(key, channelPicture(channel.iconImage, channel.name, assetPixelSize));
        }
        made->set_value();
    });
    return done;
}

bool isChannelPictureMade(const Channel& channel)
{
    return keptPicture(pictureKey(channel)).has_value();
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
