#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

#include <optional>

namespace lumivast {

// A copy in which every pixel that is not fully transparent takes the colour, keeping its own
// coverage (the colour is laid "source atop" the image): a tinted icon keeps its shape.
// The source is left as it was; size and device pixel ratio stay the same. A null image
// gives a null image.
QImage tinted(const QImage& image, const QColor& color);
QPixmap tinted(const QPixmap& pixmap, const QColor& color);

// A monochrome copy in shades of the grey 0.7: each pixel's luminance is laid over that grey,
// so black stays black, white stays white and middle tones turn towards the grey. Transparency
// is kept, and so is the size in device-independent pixels (a 64 x 64 image drawn at twice the
// pixel density stays 64 x 64). A null image gives nothing.
std::optional<QImage> grayscaled(const QImage& image);
std::optional<QPixmap> grayscaled(const QPixmap& pixmap);

} // namespace lumivast
