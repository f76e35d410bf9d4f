/*
 * Recolours images on a converted copy, tinting through a painter and greying pixel by pixel; the
 * pixmap overloads convert to an image, call the image overload and convert back.
 */
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"

#include <QPainter>

#include <algorithm>

namespace lumivast {

QImage tinted(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return {};
    QImage copy = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&copy);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in device-independent units: a 128-pixel-wide image at ratio 2 is filled
    // as 64 wide, which covers it whole.
    painter.fillRect(QRectF(QPointF(0, 0), copy.deviceIndependentSize()), color);
    painter.end();
    return copy;
}

QPixmap tinted(const QPixmap& pixmap, const QColor& color)
{
    if (pixmap.isNull())
        return {};
    return QPixmap::fromImage(tinted(pixmap.toImage(), color));
}

std::optional<QImage> grayscaled(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    constexpr double tone = 0.7;
    // Not premultiplied, so a half-transparent pixel is judged by its own colour rather than a
    // darkened one.
    QImage copy = image.convertToFormat(QImage::Format_ARGB32);
    if (copy.isNull())
        return std::nullopt;
    for (int y = 0; y < copy.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x) {
            const QRgb pixel = line[x];
            // A grey of 51 has luminance 0.2, mapped to 2 * 0.2 * 0.7 = 0.28 and stored as 71.
            const double luminance =
                (0.2125 * qRed(pixel) + 0.7154 * qGreen(pixel) + 0.0721 * qBlue(pixel)) / 255.0;
            // Overlay blend of the luminance with the tone.
            const double mapped = luminance < 0.5 ? 2.0 * luminance * tone
                                                  : 1.0 - 2.0 * (1.0 - luminance) * (1.0 - tone);
            const int grey = std::clamp(int(mapped * 255.0 + 0.5), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return copy;
}

std::optional<QPixmap> grayscaled(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return std::nullopt;
    const std::optional<QImage> image = grayscaled(pixmap.toImage());
    if (!image)
        return std::nullopt;
    return QPixmap::fromImage(*image);
}

} // namespace lumivast
