#pragma once

#include <QEasingCurve>

#include <functional>

class QWidget;

namespace lumivast::platform {

// A widget's alpha: it dims the widget together with everything inside it, as a view's alpha
// does on the desktop the screens were drawn for. Below 1 it is a QGraphicsOpacityEffect on the
// widget; at 1 the effect is removed again, since an effect paints the whole subtree through an
// offscreen picture. A widget that carries another graphics effect loses it. Main thread only.
qreal viewAlpha(const QWidget* widget);
void setViewAlpha(QWidget* widget, qreal alpha);

// Animates the alpha from its current value; the completion runs once the alpha is reached.
// A later animateViewAlpha() or setViewAlpha() on the same widget stops this one, and its
// completion never runs; neither does it when the widget is destroyed first.
void animateViewAlpha(QWidget* widget, qreal alpha, int milliseconds, const QEasingCurve& curve = QEasingCurve::Linear,
                      std::function<void()> completion = {});

// Shows or hides the widget with a fade, as a view's animator does: a widget to be shown is shown
// at once (from alpha 0 when it was hidden) and fades to 1; one to be hidden fades to 0 and is
// hidden at the end, its alpha back at 1; a hidden one to be hidden only has its running fade
// stopped, and the completion runs at once. The completion runs as animateViewAlpha()'s does.
void animateViewHidden(QWidget* widget, bool hidden, int milliseconds, const QEasingCurve& curve = QEasingCurve::Linear,
                       std::function<void()> completion = {});

// Whether an alpha animation runs on the widget.
bool isAnimatingViewAlpha(const QWidget* widget);

} // namespace lumivast::platform
