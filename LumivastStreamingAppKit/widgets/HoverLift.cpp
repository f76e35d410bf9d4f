#include "LumivastStreamingAppKit/widgets/HoverLift.h"

#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lumivast {

namespace {

// Draws its widget scaled about the centre over a soft black shadow, as far as the lift has gone.
class LiftEffect : public QGraphicsEffect {
public:
    LiftEffect(const HoverLift* lift, QObject* parent) : QGraphicsEffect(parent), m_lift(lift) {}

    QRectF boundingRectFor(const QRectF& sourceRect) const override
    {
        if (!m_lift)
            return sourceRect;
        // The full lift's room, so that the bounds do not change on every step.
        const HoverLiftStyle& style = m_lift->style();
        const qreal growX = sourceRect.width() * std::max(0.0, style.scale - 1) / 2 + style.shadowRadius;
        const qreal growY = sourceRect.height() * std::max(0.0, style.scale - 1) / 2 + style.shadowRadius + shadowDrop;
        return sourceRect.adjusted(-growX, -growY, growX, growY);
    }

protected:
    void draw(QPainter* painter) override
    {
        if (!m_lift || m_lift->progress() <= 0) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
        if (pixmap.isNull())
            return;
        const QRectF frame(offset, QSizeF(pixmap.size()) / pixmap.devicePixelRatio());

        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = frame.center();
        const qreal scale = m_lift->scale();
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        // A soft edge of stacked translucent frames: light enough to draw on every step.
        const int rings = int(std::ceil(m_lift->shadowRadius()));
        painter->setPen(Qt::NoPen);
        for (int ring = rings; ring >= 1; --ring) {
            const qreal alpha = 0.35 * (1.0 - qreal(ring - 1) / qreal(rings)) / rings * 2;
            painter->setBrush(style::withAlpha(style::palette::shadow(), std::min(alpha, 1.0)));
            painter->drawRoundedRect(frame.adjusted(-ring, -ring + shadowDrop, ring, ring + shadowDrop), ring, ring);
        }
        painter->drawPixmap(frame, pixmap, QRectF(pixmap.rect()));
        painter->restore();
    }

private:
    static constexpr int shadowDrop = 2; // the shadow falls a little below, lit from above
    // The lift goes with its target's children, before the target lets go of its effect.
    QPointer<const HoverLift> m_lift;
};

} // namespace

HoverLift::HoverLift(QWidget* target, const HoverLiftStyle& style) : QObject(target), m_target(target), m_style(style)
{
}

HoverLift::~HoverLift() = default;

void HoverLift::setHovered(bool hovered, bool animated)
{
    m_hovered = hovered;
    if (hovered && m_style.raisesAboveNeighbours)
        m_target->raise();
    if (m_animation)
        m_animation->stop();
    const qreal target = hovered ? 1.0 : 0.0;
    if (!m_effect && hovered && (m_style.scale != 1.0 || m_style.shadowRadius > 0)) {
        // Worn only away from rest: at rest the target's children may draw effects of their own.
        auto* effect = new LiftEffect(this, m_target);
        m_target->setGraphicsEffect(effect);
        m_effect = effect;
    }
    if (!animated || m_style.milliseconds <= 0 || m_progress == target) {
        applyProgress(target);
        finish(hovered);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(m_progress);
    animation->setEndValue(target);
    animation->setDuration(m_style.milliseconds);
    animation->setEasingCurve(platform::TimingFunction::easeOut());
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { applyProgress(value.toReal()); });
    connect(animation, &QVariantAnimation::finished, this, [this, hovered] { finish(hovered); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool HoverLift::isAnimating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

bool HoverLift::isLifted() const
{
    return m_effect && m_target->graphicsEffect() == m_effect;
}

qreal HoverLift::alpha() const
{
    return m_style.restingAlpha + (m_style.hoveredAlpha - m_style.restingAlpha) * m_progress;
}

qreal HoverLift::scale() const
{
    return 1 + (m_style.scale - 1) * m_progress;
}

qreal HoverLift::shadowRadius() const
{
    return m_style.shadowRadius * m_progress;
}

QRectF HoverLift::drawnGeometry() const
{
    const QRectF frame(m_target->geometry());
    const QPointF centre = frame.center();
    const QSizeF size = frame.size() * scale();
    return QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size);
}

void HoverLift::applyProgress(qreal progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    if (m_effect)
        m_effect->update();
    emit alphaChanged(alpha());
}

void HoverLift::finish(bool hovered)
{
    // Back at rest: the target is drawn plainly again.
    if (!hovered && !m_hovered && m_effect) {
        if (m_target->graphicsEffect() == m_effect)
            m_target->setGraphicsEffect(nullptr); // deletes it
        else
            delete m_effect;
    }
    emit settled(hovered);
}

} // namespace lumivast
