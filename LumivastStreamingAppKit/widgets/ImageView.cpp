/*
 * Paints an optional image centred in the widget; the setters store their value and request a
 * repaint, and painting asks imageRect() for the place, so a resize needs no bookkeeping.
 */
#include "LumivastStreamingAppKit/widgets/ImageView.h"

#include <QPainter>

namespace lumivast {

ImageView::ImageView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageView::setImage(std::optional<QImage> image)
{
    // A null image is stored as none, so imageRect() and paintEvent() need one test.
    if (image && image->isNull())
        image.reset();
    m_image = std::move(image);
    update();
}

void ImageView::setImageScaling(Scaling scaling)
{
    m_scaling = scaling;
    update();
}

QRectF ImageView::imageRect() const
{
    if (!m_image)
        return {};
    const QSizeF natural = m_image->deviceIndependentSize();
    QSizeF drawn = natural;
    const bool fits = natural.width() <= width() && natural.height() <= height();
    // A 200 x 100 image in a 100 x 100 view becomes 100 x 50, placed at (0, 25).
    if (m_scaling == Scaling::proportionallyUpOrDown || !fits)
        drawn = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

void ImageView::paintEvent(QPaintEvent*)
{
    if (!m_image)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), *m_image);
}

} // namespace lumivast
