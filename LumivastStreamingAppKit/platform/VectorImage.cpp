/*
 * Draws a bundled SVG at the exact pixel size needed instead of scaling a finished bitmap.
 * vectorImage works out the pixels and wraps the result in a pixmap; vectorImagePixels loads and
 * renders.
 */
#include "LumivastStreamingAppKit/platform/VectorImage.h"

#include <QPainter>
#include <QSvgRenderer>

namespace lumivast::platform {

std::optional<QPixmap> vectorImage(const QString& name, QSize size, qreal devicePixelRatio, const Bundle& bundle)
{
    if (size.isEmpty() || devicePixelRatio <= 0)
        return std::nullopt;
    // A 24x24 size at ratio 1.5 is drawn as 36x36 pixels; the ratio set on the pixmap below makes
    // it measure 24x24 again.
    const std::optional<QImage> image = vectorImagePixels(name, size * devicePixelRatio, bundle);
    if (!image)
        return std::nullopt;
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

std::optional<QImage> vectorImagePixels(const QString& name, QSize pixelSize, const Bundle& bundle)
{
    if (pixelSize.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> bytes = bundle.resourceData(name, QStringLiteral("svg"), QStringLiteral("images"));
    if (!bytes)
        return std::nullopt;
    QSvgRenderer renderer(*bytes);
    if (!renderer.isValid())
        return std::nullopt;
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the drawing need not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    return image;
}

} // namespace lumivast::platform
