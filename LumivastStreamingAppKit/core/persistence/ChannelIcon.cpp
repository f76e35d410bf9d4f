/*
 * Turns a site into the channel it gets by default, from picture to stored bytes. An image goes
 * from the site image provider through the white repaint into CustomChannelData, and
 * defaultChannel() then encodes it into the bytes a Channel keeps. Apart from the image format,
 * chosen once per process, nothing is remembered between calls.
 */
#include "LumivastStreamingAppKit/core/persistence/ChannelIcon.h"

#include "LumivastStreamingAppKit/core/ImageAssets.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace lumivast {

std::optional<QImage> bundledSiteImage(const SiteIdentifier& site)
{
    const std::optional<QString> name = site.imageName();
    if (!name)
        return std::nullopt;
    return ImageAssets::main().image(*name);
}

QImage paintedWhite(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    // White is laid on in proportion to the alpha already there: a half transparent pixel with
    // alpha 128 keeps 128 and becomes half transparent white. Plain filling would turn the whole
    // rectangle into an opaque tile.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(QPoint(0, 0), copy.size()), Qt::white);
    painter.end();
    return copy;
}

std::optional<QByteArray> iconImageData(const std::optional<QImage>& image)
{
    if (!image || image->isNull())
        return std::nullopt;
    // Evaluated on the first call and kept, so one run writes all its icons in the same format.
    static const QByteArray format =
        QImageWriter::supportedImageFormats().contains("tiff") ? QByteArray("tiff") : QByteArray("png");
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(*image))
        return std::nullopt;
    return data;
}

std::optional<CustomChannelData> defaultChannelData(const SiteIdentifier& site, const SiteImageProvider& siteImages)
{
    std::optional<platform::Url> url = site.defaultURL();
    if (!url)
        return std::nullopt;
    return defaultChannelData(site, std::move(*url), siteImages);
}

CustomChannelData defaultChannelData(const SiteIdentifier& site, platform::Url address, const SiteImageProvider& siteImages)
{
    // An address of the user's own has no picture of its site: the program's logo painted white
    // would be a blank white tile, where a channel without an icon shows its name's lettermark.
    std::optional<QImage> icon = siteImages && !site.isCustom() ? siteImages(site) : std::nullopt;
    // A null image passes through unchanged and becomes "no icon" later, in iconImageData().
    if (icon)
        icon = paintedWhite(*icon);
    return CustomChannelData{site.displayName(), std::move(address), std::move(icon)};
}

Channel defaultChannel(const SiteIdentifier& site, platform::Url address, const SiteImageProvider& siteImages)
{
    CustomChannelData data = defaultChannelData(site, std::move(address), siteImages);
    // Index 0 is only a placeholder, to be replaced once the channel's position in a list is
    // known. An icon that cannot be encoded leaves the channel without one.
    return Channel{0, iconImageData(data.iconImage), QUuid::createUuid(), data.name, ChannelURL::custom(data.url)};
}

} // namespace lumivast
