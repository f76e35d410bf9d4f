#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace lumivast::platform {

// The largest side an image is decoded at when the caller names no bound: a larger picture
// (within the caps below) is decoded scaled down, so that no screen holds more than it shows.
inline constexpr int kLargestDecodedSide = 4096;

// Pictures beyond these are refused, not scaled: no poster, backdrop or site icon comes near
// them, while a decoder may have to hold the whole picture before it can scale it down.
// - a file of more bytes than kLargestImageFileBytes (the image loader's and the image
//   cache's own limit: nothing larger arrives there in the first place);
inline constexpr qint64 kLargestImageFileBytes = 16 * 1024 * 1024;
// - a picture that declares a side longer than kLargestImageSide, or more pixels than
//   kLargestImagePixelCount: 25 million pixels are 100 MB at four bytes a pixel, the most one
//   decode may then take; a 5K backdrop has 15 million, a large poster 2000 x 3000.
inline constexpr int kLargestImageSide = 16384;
inline constexpr qint64 kLargestImagePixelCount = 5000 * 5000;

// Where the bytes come from, which decides what of them is decoded. Pictures reach us from
// servers anybody can run, and a picture that named a file of this machine would show that
// file in a poster, a pop-up or a channel icon; so they decode only from formats that cannot
// name anything outside themselves, never from whatever an installed plug-in reads.
enum class ImageOrigin {
    // Fetched from the network (posters, the pop-up message's image, site icons), and the
    // image cache's copies of such downloads. Accepted: PNG, JPEG, GIF, WebP, BMP, icon files
    // (ICO, CUR), and SVG that draws from itself alone. An SVG is refused
    // - when an href (xlink:href, or under any prefix) is anything but a "#fragment" of the
    //   same document: a path, a file:, qrc: or web address (Qt's SVG reader loads paths of
    //   this machine), or a data: address (its bytes may be another SVG);
    // - when a url(...) in an attribute or in style text names anything but a "#fragment";
    // - when its style text holds an @import or a backslash (a CSS escape can spell "url" so
    //   that no search finds it);
    // - when its DOCTYPE has an internal subset (entities can expand into any of the above;
    //   the plain SVG 1.1 DOCTYPE of drawing programs is taken, as no reader fetches its DTD),
    //   when it holds a processing instruction, or when it is no well-formed XML.
    // Compressed SVG (svgz) is refused: its text cannot be checked before it is drawn. TIFF,
    // TGA, the PBM family, XPM, XBM, WBMP, ICNS, MNG and whatever an installed plug-in adds
    // are refused: no site uses them for pictures, and each reader is one more place for
    // hostile bytes to go wrong.
    network,
    // A channel icon kept in the channel store. The program stores those itself, as TIFF or
    // PNG (ChannelIcon's iconImageData), but it stores pictures that came from the network,
    // and the store is a file on disk: what network accepts, and TIFF.
    channelStore,
};

// Decodes image file bytes, the format read from the bytes (never from a name) and accepted
// only as `origin` allows; bytes over kLargestImageFileBytes and pictures over
// kLargestImageSide or kLargestImagePixelCount give nothing, whatever the bound. A picture
// larger than `maximumPixelSize` (or than kLargestDecodedSide on a side) is decoded scaled
// down into it, the aspect ratio kept; it is never scaled up. For a file that holds several
// pictures (an icon file), `preferredSide` picks the one whose larger side is the smallest
// that reaches it, else the largest, leaving out pictures over the caps. Nothing for bytes
// that are no readable or no accepted image; never throws. Any thread may call.
std::optional<QImage> decodeImage(const QByteArray& bytes, ImageOrigin origin,
                                  std::optional<QSize> maximumPixelSize = std::nullopt,
                                  std::optional<int> preferredSide = std::nullopt);

} // namespace lumivast::platform
