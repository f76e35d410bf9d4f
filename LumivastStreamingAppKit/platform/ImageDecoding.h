#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

namespace lumivast::platform {

// The largest side an image is decoded at when the caller names no bound: a larger picture
// is decoded scaled down, so a small file that claims a huge size cannot fill memory.
inline constexpr int kLargestDecodedSide = 4096;

// Decodes image file bytes of any installed format (the format is read from the bytes, not
// from a name). A picture larger than `maximumPixelSize` (or than kLargestDecodedSide on a
// side) is decoded scaled down into it, the aspect ratio kept; it is never scaled up. For a
// file that holds several pictures (an icon file), `preferredSide` picks the one whose
// larger side is the smallest that reaches it, else the largest. Nothing for bytes that are
// no readable image; never throws.
std::optional<QImage> decodeImage(const QByteArray& bytes, std::optional<QSize> maximumPixelSize = std::nullopt,
                                  std::optional<int> preferredSide = std::nullopt);

} // namespace lumivast::platform
