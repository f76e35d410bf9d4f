#pragma once

#include <QObject>
#include <QPointer>

class QGraphicsEffect;
class QVariantAnimation;
class QWidget;

namespace lumivast {

// How a tile lifts under the pointer: over `milliseconds`, ease-out, its alpha goes from
// `restingAlpha` to `hoveredAlpha`, it grows to `scale` about its centre and a shadow of
// `shadowRadius` spreads round it. A tile that may grow past its neighbours is raised above them.
struct HoverLiftStyle {
    int milliseconds = 200;
    qreal restingAlpha = 1.0;
    qreal hoveredAlpha = 1.0;
    qreal scale = 1.0;
    qreal shadowRadius = 0.0;
    bool raisesAboveNeighbours = false;
};

// The lift of a poster tile under the pointer. The lifted widget is drawn scaled rather than
// given a larger geometry, which would push its neighbours or be cut off by its parent's
// layout; at rest it is drawn as it is, with no effect on it. The alpha is the owner's to draw
// (a veil, a painter's opacity): an opacity effect on the poster would not be drawn inside the
// lift's own, as Qt draws no graphics effect inside another one. For the same reason the lift
// wears its effect only away from rest, so that the children's own (a poster fading in) show
// whenever the tile is at rest. Main thread only.
class HoverLift : public QObject {
    Q_OBJECT
public:
    // Lifts `target` (drawn from it, owned by it).
    HoverLift(QWidget* target, const HoverLiftStyle& style);
    ~HoverLift() override;

    const HoverLiftStyle& style() const { return m_style; }
    bool isHovered() const { return m_hovered; }
    // Runs to full lift (hovered) or back to rest from where it stands, over the style's
    // duration or at once; a later call takes over.
    void setHovered(bool hovered, bool animated = true);

    // 0 at rest, 1 fully lifted.
    qreal progress() const { return m_progress; }
    bool isAnimating() const;
    // Whether the target wears the lift's drawing (lifted, or on its way back to rest).
    bool isLifted() const;
    qreal alpha() const;
    qreal scale() const;
    qreal shadowRadius() const;
    // The target's frame as drawn now, in its parent's coordinates.
    QRectF drawnGeometry() const;

signals:
    // Each step of the animation; the owner draws the alpha.
    void alphaChanged(qreal alpha);
    // An animation reached its end: fully hovered, or back at rest.
    void settled(bool hovered);

private:
    void applyProgress(qreal progress);
    void finish(bool hovered);

    QWidget* m_target;
    HoverLiftStyle m_style;
    bool m_hovered = false;
    qreal m_progress = 0;
    QPointer<QGraphicsEffect> m_effect;
    QPointer<QVariantAnimation> m_animation;
};

} // namespace lumivast
