/*
 * Draws a widget enlarged over a shadow by an amount that follows one number, m_progress, from 0
 * at rest to 1 when fully lifted. Progress is set directly or moved by an animation, and either
 * way a repaint is requested, in which draw() derives the scale and shadow from it. At most one
 * animation drives the progress, so a new request stops the running one first.
 */
#include "LumivastStreamingAppKit/windows/HoverZoomEffect.h"

#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace lumivast {

HoverZoomEffect::HoverZoomEffect(qreal zoom, qreal shadowRadius, QObject* parent)
    : QGraphicsEffect(parent), m_zoom(zoom), m_shadowRadius(shadowRadius)
{
}

void HoverZoomEffect::setProgress(qreal progress)
{
    if (m_animation)
        m_animation->stop();
    m_progress = std::clamp(progress, 0.0, 1.0);
    updateBoundingRect();
    update();
}

void HoverZoomEffect::animateTo(bool hovered, int milliseconds)
{
    const qreal target = hovered ? 1.0 : 0.0;
    if (m_animation)
        m_animation->stop();
    // With nothing to animate, settled() is emitted before this call returns, so a listener must
    // be connected beforehand.
    if (milliseconds <= 0 || m_progress == target) {
        setProgress(target);
        emit settled(hovered);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_progress);
    animation->setEndValue(target);
    animation->setDuration(milliseconds);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        updateBoundingRect();
        update();
    });
    // A run stopped before its end does not emit finished, so an interrupted hover reports no
    // settled().
    connect(animation, &QVariantAnimation::finished, this, [this, hovered] { emit settled(hovered); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool HoverZoomEffect::isAnimating() const
{
    // The state is checked too, because a stopped animation is deleted later and the pointer can
    // still be set.
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

QRectF HoverZoomEffect::boundingRectFor(const QRectF& sourceRect) const
{
    // Uses the full zoom and radius whatever the progress: a width of 200 with zoom 1.06 and
    // radius 10 grows by 6 + 10 = 16 on either side.
    const qreal growX = sourceRect.width() * (m_zoom - 1) / 2 + m_shadowRadius;
    const qreal growY = sourceRect.height() * (m_zoom - 1) / 2 + m_shadowRadius;
    return sourceRect.adjusted(-growX, -growY, growX, growY);
}

void HoverZoomEffect::draw(QPainter* painter)
{
    if (m_progress <= 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const qreal ratio = pixmap.devicePixelRatio();
    const QRectF frame(offset, QSizeF(pixmap.size()) / ratio);

    painter->save();
    // The pixmap and its offset are already in device coordinates, so the painter's transform
    // would otherwise be applied twice.
    painter->setWorldTransform(QTransform());
    const QPointF centre = frame.center();
    painter->translate(centre);
    painter->scale(scale(), scale());
    painter->translate(-centre);
    // A soft edge of stacked translucent frames: light enough to draw on every hover frame.
    const int rings = int(std::ceil(shadowRadius()));
    painter->setPen(Qt::NoPen);
    for (int ring = rings; ring >= 1; --ring) {
        // Rings go from the outermost inwards and their alphas add up towards the tile: with 10
        // rings, ring 10 has 0.007 and ring 1 has 0.07. With no rings the loop is skipped, so
        // nothing divides by zero.
        const qreal alpha = 0.35 * (1.0 - qreal(ring - 1) / qreal(rings)) / rings * 2;
        painter->setBrush(QColor::fromRgbF(0, 0, 0, float(std::min(alpha, 1.0))));
        painter->drawRoundedRect(frame.adjusted(-ring, -ring + 2, ring, ring + 2), ring, ring);
    }
    painter->drawPixmap(frame, pixmap, QRectF(pixmap.rect()));
    painter->restore();
}

} // namespace lumivast
