/*
 * Builds easing curves from one cubic Bézier segment that ends at (1, 1); the named curves differ
 * in nothing but the two control points they pass to the shared helper.
 */
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"

#include <QPointF>

namespace lumivast::platform {

namespace {

QEasingCurve bezier(QPointF first, QPointF second)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(first, second, QPointF(1, 1));
    return curve;
}

} // namespace

QEasingCurve TimingFunction::easeIn()
{
    return bezier({0.42, 0}, {1, 1});
}

QEasingCurve TimingFunction::easeOut()
{
    return bezier({0, 0}, {0.58, 1});
}

QEasingCurve TimingFunction::easeInEaseOut()
{
    return bezier({0.42, 0}, {0.58, 1});
}

} // namespace lumivast::platform
