/*
 * Supplies pictures by asset name, drawing initials for known channels when the bundle has neither
 * a bitmap nor a vector image. The channel names and their display names come from one list built
 * on first use, which also decides what counts as a channel asset. Lettermarks drawn for named
 * assets are kept per name and size under a mutex. Pictures for stored channels take a separate
 * path: the channel's icon bytes first, then initials drawn afresh from its name.
 */
#include "LumivastStreamingAppKit/core/ImageAssets.h"

#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"

#include <QFont>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace lumivast {

namespace {

const QString kColorSuffix = QStringLiteral("_color");

struct ChannelAsset {
    QString name;
    QString displayName;
};

QList<ChannelAsset> makeChannelAssets()
{
    QList<ChannelAsset> assets;
    // Walks the enum by number, so a site joins the list only if its value lies between homePage
    // and crackle. Sites without an image name are left out.
    for (int site = SiteIdentifier::homePage; site <= SiteIdentifier::crackle; ++site) {
        const SiteIdentifier identifier(static_cast<SiteIdentifier::Site>(site));
        if (const std::optional<QString> name = identifier.imageName())
            assets.append({*name, identifier.displayName()});
    }
    // What custom sites and the default channel icon show where the package has no picture.
    assets.append({QStringLiteral("lumivastStreaming"), QStringLiteral("Lumivast Streaming")});
    // The channel suggestions of the package name this site's picture after the site itself.
    assets.append({QStringLiteral("tubiTv"), SiteIdentifier(SiteIdentifier::tubiTv).displayName()});
    return assets;
}

const QList<ChannelAsset>& channelAssets()
{
    static const QList<ChannelAsset> assets = makeChannelAssets();
    return assets;
}

// The pointer leads into a static list that is not changed after it is built, so it stays valid.
// Null means the name is no channel asset.
const ChannelAsset* channelAsset(const QString& plainName)
{
    const QList<ChannelAsset>& assets = channelAssets();
    const auto found = std::find_if(assets.begin(), assets.end(), [&](const ChannelAsset& asset) { return asset.name == plainName; });
    return found == assets.end() ? nullptr : &*found;
}

// The plain name and whether the colour drawing was asked for.
std::pair<QString, bool> splitVariant(const QString& name)
{
    // "tubiTv_color" gives {"tubiTv", true}. The size check leaves a bare "_color" as it is, so
    // the plain name does not become empty.
    if (name.endsWith(kColorSuffix) && name.size() > kColorSuffix.size())
        return {name.chopped(kColorSuffix.size()), true};
    return {name, false};
}

// Dark and saturated enough for white letters to read on each of them. They are the tiles' own,
// as a bundled logo's colours are its own, not roles of the interface, so the style palette does
// not hold them.
constexpr std::array<QRgb, 12> kPalette{
    0xFFC62828, 0xFFD84315, 0xFFAD7A00, 0xFF2E7D32, 0xFF00796B, 0xFF0277BD,
    0xFF283593, 0xFF6A1B9A, 0xFFAD1457, 0xFF5D4037, 0xFF455A64, 0xFF00838F,
};

// FNV-1a: unlike qHash, the same on every run, machine and Qt version.
quint32 stableHash(const QByteArray& bytes)
{
    quint32 hash = 2166136261u;
    for (const char byte : bytes) {
        // char may be signed: without the cast a byte such as 0xC3 would be sign-extended and
        // change the hash between platforms. The multiplication below is meant to wrap at 32 bits.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return hash;
}

QImage drawLettermark(const QString& text, int pixelSize, const std::optional<QColor>& background)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be filled before anything is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background) {
        const qreal radius = pixelSize * 0.22;
        painter.setPen(Qt::NoPen);
        painter.setBrush(*background);
        painter.drawRoundedRect(QRectF(0, 0, pixelSize, pixelSize), radius, radius);
    }

    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Bold);
    // Any reasonable size would do, since the outline is scaled to the square below.
    font.setPixelSize(100);
    QPainterPath letters;
    letters.addText(0, 0, font, text);
    const QRectF bounds = letters.boundingRect();
    // Empty text, or glyphs without an outline, would make the scale divide by zero. The square is
    // returned with its background alone.
    if (bounds.isEmpty())
        return image;
    // Capitals at two fifths of the square's height; a wide pair narrowed to stay inside the
    // rounded corners.
    const qreal scale = std::min(0.40 * pixelSize / bounds.height(), 0.64 * pixelSize / bounds.width());
    // Painter transforms reach the path in reverse order: the letters are centred on the origin,
    // then scaled, then moved to the middle of the square. Centring by the outline's bounds
    // ignores the font's own ascent and side margins.
    painter.translate(QPointF(pixelSize / 2.0, pixelSize / 2.0));
    painter.scale(scale, scale);
    painter.translate(-bounds.center());
    painter.fillPath(letters, Qt::white);
    painter.end();
    return image;
}

} // namespace

ImageAssets& ImageAssets::main()
{
    // Not deleted, so the reference remains usable during static destruction at exit.
    static ImageAssets* const assets = new ImageAssets(platform::Bundle::main());
    return *assets;
}

ImageAssets::ImageAssets(platform::Bundle bundle) : m_bundle(std::move(bundle)) {}

std::optional<QImage> ImageAssets::image(const QString& name, int pixelSize) const
{
    if (pixelSize < 1 || pixelSize > maximumPixelSize)
        return std::nullopt;
    // The bundle look-up is not given `pixelSize`, so a caller must not count on a bitmap having
    // that size. Both bundle look-ups use the full name, suffix included, so a colour variant can
    // have its own picture.
    if (std::optional<QImage> bitmap = m_bundle.image(name))
        return bitmap;
    if (std::optional<QImage> vector = platform::vectorImagePixels(name, QSize(pixelSize, pixelSize), m_bundle))
        return vector;

    const auto [plainName, colored] = splitVariant(name);
    const ChannelAsset* asset = channelAsset(plainName);
    if (!asset)
        return std::nullopt;
    // The full name is part of the key, which keeps "tubiTv@64" apart from "tubiTv_color@64".
    const QString key = name + u'@' + QString::number(pixelSize);
    // Held while drawing as well, so two threads asking for the same lettermark do not both draw
    // it. The bundle look-ups above run outside it.
    QMutexLocker locker(&m_mutex);
    const auto cached = m_lettermarks.constFind(key);
    if (cached != m_lettermarks.cend())
        return *cached;
    // The colour is hashed from the plain name, the same input lettermarkColor gets from other
    // callers. Without the suffix the letters stand on transparency.
    const QImage drawn = drawLettermark(lettermarkInitials(asset->displayName), pixelSize,
                                        colored ? std::optional<QColor>(lettermarkColor(plainName)) : std::nullopt);
    m_lettermarks.insert(key, drawn);
    return drawn;
}

const QStringList& ImageAssets::channelAssetNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const ChannelAsset& asset : channelAssets())
            list << asset.name;
        return list;
    }();
    return names;
}

bool ImageAssets::isChannelAssetName(const QString& name)
{
    return channelAsset(splitVariant(name).first) != nullptr;
}

std::optional<QString> ImageAssets::lettermarkText(const QString& name)
{
    const ChannelAsset* asset = channelAsset(splitVariant(name).first);
    if (!asset)
        return std::nullopt;
    return lettermarkInitials(asset->displayName);
}

QColor ImageAssets::lettermarkColor(const QString& plainName)
{
    // The remainder is an index from 0 to 11. Reordering or resizing the palette therefore gives
    // existing channels other colours.
    return QColor::fromRgb(kPalette[stableHash(plainName.toUtf8()) % kPalette.size()]);
}

QString lettermarkInitials(const QString& displayName)
{
    const QStringList words = displayName.simplified().split(u' ', Qt::SkipEmptyParts);
    QString initials;
    // Takes the first letter or digit of each of the first two words, skipping leading
    // punctuation: "(my) channel" gives "MC". A word with neither gives its first character, so "&
    // more" gives "&M". A blank name gives an empty text.
    for (const QString& word : words.mid(0, 2)) {
        const auto letter = std::find_if(word.begin(), word.end(), [](QChar c) { return c.isLetterOrNumber(); });
        initials += letter == word.end() ? word.front() : *letter;
    }
    initials = initials.toUpper();
    // A closing plus is kept as part of the name: "Video+" gives "V+". In "Video +" the plus is
    // already the second initial and is not doubled.
    if (!initials.isEmpty() && displayName.simplified().endsWith(u'+') && !initials.endsWith(u'+'))
        initials += u'+';
    return initials;
}

QImage channelLettermark(const QString& channelName, int pixelSize)
{
    // The null image is how channelPicture learns that a size above the maximum cannot be drawn.
    if (pixelSize < 1 || pixelSize > ImageAssets::maximumPixelSize)
        return {};
    // No background is passed, so the result is white letters on transparency and the caller has
    // to supply a ground they show on.
    return drawLettermark(lettermarkInitials(channelName), pixelSize, std::nullopt);
}

std::optional<QImage> channelPicture(const std::optional<QByteArray>& iconBytes, const QString& name, int pixelSize)
{
    if (pixelSize < 1)
        return std::nullopt;
    // Bytes that do not decode are treated like a missing icon and fall through to the lettermark.
    if (iconBytes) {
        if (std::optional<QImage> icon = platform::decodeImage(*iconBytes, platform::ImageOrigin::channelStore, QSize(pixelSize, pixelSize)))
            return icon;
    }
    QImage lettermark = channelLettermark(name, pixelSize);
    if (lettermark.isNull())
        return std::nullopt;
    return lettermark;
}

} // namespace lumivast
