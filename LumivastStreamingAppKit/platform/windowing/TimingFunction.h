#pragma once

#include <QEasingCurve>

namespace lumivast::platform {

// The desktop's standard animation timing curves, as cubic Bézier easings for
// QPropertyAnimation / QVariantAnimation.
namespace TimingFunction {

QEasingCurve easeIn();        // (0.42, 0) (1, 1)
QEasingCurve easeOut();       // (0, 0) (0.58, 1)
QEasingCurve easeInEaseOut(); // (0.42, 0) (0.58, 1)

} // namespace TimingFunction

} // namespace lumivast::platform
