#pragma once

#include "LumivastStreamingAppKit/platform/process/Bundle.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumivast {

// The application's pictures by asset name: the one place the channel screens, the menus and
// the onboarding page take them from.
//
// A name resolves, in this order, to
// 1. the package's bitmap "images/<name>.png", as stored (its own size; `pixelSize` is not
//    applied), read anew on every call;
// 2. the package's vector image "images/<name>.svg", drawn on a transparent square of
//    `pixelSize` pixels, read anew on every call;
// 3. for a channel asset name (isChannelAssetName()), a lettermark of `pixelSize` pixels:
//    - "<channel>": the site's initials alone, white on transparent, so that a tint keeps them
//      and the colour of whatever is behind shows around them;
//    - "<channel>_color": the same white initials on a rounded square of lettermarkColor().
//    Lettermarks are drawn at run time once per name and pixel size and kept in memory by this
//    lookup for its lifetime; nothing is written to disk.
// Any other name, a `pixelSize` below 1 or above maximumPixelSize, or an unreadable file gives
// nothing. Names are case-sensitive. Any thread may call.
class ImageAssets {
public:
    static constexpr int defaultPixelSize = 128;
    static constexpr int maximumPixelSize = 1024;

    // Over the application package; lives to the end of the process.
    static ImageAssets& main();

    // Over another package (tests use a folder of their own).
    explicit ImageAssets(platform::Bundle bundle);
    ImageAssets(const ImageAssets&) = delete;
    ImageAssets& operator=(const ImageAssets&) = delete;

    std::optional<QImage> image(const QString& name, int pixelSize = defaultPixelSize) const;

    // The plain channel asset names: every site's image name ("netflix", "HBOmax", "tubi", ...),
    // "lumivastStreaming", and the image names of the package's channel suggestions that no
    // site uses ("tubiTv"). Each also exists with the suffix "_color".
    static const QStringList& channelAssetNames();
    static bool isChannelAssetName(const QString& name);
    // The text a channel asset's lettermark shows: lettermarkInitials() of the site's display
    // name ("disneyPlus" "D+", "HBOmax" "HM"); nothing for other names. "_color" may be given.
    static std::optional<QString> lettermarkText(const QString& name);
    // The colour behind the letters of "<name>_color": one of a fixed palette, picked by a hash
    // of the plain name that is the same in every run and on every machine.
    static QColor lettermarkColor(const QString& plainName);

private:
    platform::Bundle m_bundle;
    mutable QMutex m_mutex;
    mutable QHash<QString, QImage> m_lettermarks; // "<name>@<pixel size>"
};

// The upper-cased first letters of the first two words of a display name, with a "+" when the
// name ends in one: "Disney+" "D+", "HBO Max" "HM", "The Roku Channel" "TR", "Netflix" "N".
// A word's letter is its first letter or digit (its first character when it has none). Empty
// for a name of blanks only.
QString lettermarkInitials(const QString& displayName);

// What a channel without a picture of its own shows: lettermarkInitials() of its name, white on a
// transparent square of `pixelSize` pixels, as the whitened channel icons are, so that the dark
// tiles and menus behind it show around the letters. A name of blanks gives the bare square; a
// `pixelSize` below 1 or above ImageAssets::maximumPixelSize a null image.
QImage channelLettermark(const QString& channelName, int pixelSize);

// What stands for a stored channel in the grids, menus and suggestions: its icon bytes decoded
// into `pixelSize` pixels, else (no bytes, or none that decode) channelLettermark() of its name.
// Nothing for a `pixelSize` out of range. Any thread may call.
std::optional<QImage> channelPicture(const std::optional<QByteArray>& iconBytes, const QString& name, int pixelSize);

} // namespace lumivast
