#include "LumivastStreamingAppKit/platform/images/VectorImage.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

namespace lumivast::platform {

namespace {

// The images drawn from the program's own bundle, which is compiled in and cannot change: an
// icon at a size is drawn once, however often a toolbar is rebuilt, and the first window's
// icons can be drawn ahead on another thread.
struct DrawnImages {
    QMutex mutex;
    QHash<QString, QImage> images;
};

DrawnImages& drawnImages()
{
    static DrawnImages drawn;
    return drawn;
}

// Far more than the icons of every screen; a program that drew more starts over.
constexpr qsizetype maximumDrawnImages = 512;

std::optional<QString> drawnImageKey(const QString& name, QSize pixelSize, const Bundle& bundle)
{
    if (!bundle.root().startsWith(QLatin1Char(':')))
        return std::nullopt;
    return QStringLiteral("%1/%2@%3x%4").arg(bundle.root(), name).arg(pixelSize.width()).arg(pixelSize.height());
}

std::optional<QImage> drawVectorImage(const QString& name, QSize pixelSize, const Bundle& bundle)
{
    const std::optional<QByteArray> bytes = bundle.resourceData(name, QStringLiteral("svg"), QStringLiteral("images"));
    if (!bytes)
        return std::nullopt;
    QSvgRenderer renderer(*bytes);
    if (!renderer.isValid())
        return std::nullopt;
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    return image;
}

} // namespace

std::optional<QPixmap> vectorImage(const QString& name, QSize size, qreal devicePixelRatio, const Bundle& bundle)
{
    if (size.isEmpty() || devicePixelRatio <= 0)
        return std::nullopt;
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
    const std::optional<QString> key = drawnImageKey(name, pixelSize, bundle);
    if (!key)
        return drawVectorImage(name, pixelSize, bundle);
    DrawnImages& drawn = drawnImages();
    {
        const QMutexLocker lock(&drawn.mutex);
        if (const auto found = drawn.images.constFind(*key); found != drawn.images.cend())
            return *found;
    }
    // Drawn outside the lock: two threads asking at once both draw, neither waits.
    std::optional<QImage> image = drawVectorImage(name, pixelSize, bundle);
    if (image) {
        const QMutexLocker lock(&drawn.mutex);
        if (drawn.images.size() >= maximumDrawnImages)
            drawn.images.clear();
        drawn.images.insert(*key, *image);
    }
    return image;
}

} // namespace lumivast::platform
