#pragma once

#include <QGraphicsEffect>
#include <QPointer>

class QVariantAnimation;

namespace lumivast {

// The lift of a poster tile under the pointer: the whole tile drawn larger about its centre over
// a soft black shadow. A widget's own geometry cannot grow past its neighbours without moving
// them, so the tile is drawn scaled instead; the owner raises it above its neighbours. At rest
// (progress 0) the tile is drawn as it is. Qt draws no graphics effect inside another one: a
// tile whose children carry effects (a poster fading in) should wear this one only while
// hovered.
class HoverZoomEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    // `zoom` is the scale at full progress (1.06 grows the tile by 6 %); `shadowRadius` the width
    // of the shadow around it then.
    HoverZoomEffect(qreal zoom, qreal shadowRadius, QObject* parent = nullptr);

    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    // Runs to full progress (hovered) or back to rest over `milliseconds`, ease-out, from where
    // it stands; a later call takes over.
    void animateTo(bool hovered, int milliseconds);
    bool isAnimating() const;

    qreal scale() const { return 1 + (m_zoom - 1) * m_progress; }
    qreal shadowRadius() const { return m_shadowRadius * m_progress; }

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

signals:
    // An animation reached its end: fully hovered, or back at rest.
    void settled(bool hovered);

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_zoom;
    qreal m_shadowRadius;
    qreal m_progress = 0;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace lumivast
