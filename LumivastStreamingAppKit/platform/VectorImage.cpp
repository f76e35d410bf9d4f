#include "LumivastStreamingAppKit/platform/VectorImage.h"

#include <QPainter>
#include <QSvgRenderer>

namespace lumivast::platform {

std::optional<QPixmap> vectorImage(const QString& name, QSize size, qreal devicePixelRatio, const Bundle& bundle)
{
    if (size.isEmpty() || devicePixelRatio <= 0)
        return std::nullopt;
    const std::optional<QByteArray> bytes = bundle.resourceData(name, QStringLiteral("svg"), QStringLiteral("images"));
    if (!bytes)
        return std::nullopt;
    QSvgRenderer renderer(*bytes);
    if (!renderer.isValid())
        return std::nullopt;
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

} // namespace lumivast::platform
