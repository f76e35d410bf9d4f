/*
 * Dims widgets through an opacity effect and fades them by driving that effect from an animation.
 * The running animation is a child of the widget, found by its object name, so there is no other
 * record of it and it is destroyed with the widget. Setting or animating the alpha first stops the
 * animation found, and fading in or out is built on the same steps.
 */
#include "LumivastStreamingAppKit/platform/windowing/ViewAlpha.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace lumivast::platform {

namespace {

const char* const animationName = "lumivast-view-alpha";

QVariantAnimation* runningAnimation(const QWidget* widget)
{
    // Direct children only, or the fade of a widget further inside would be taken for this one's.
    return widget->findChild<QVariantAnimation*>(QLatin1String(animationName), Qt::FindDirectChildrenOnly);
}

void applyAlpha(QWidget* widget, qreal alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    // An effect of another kind gives null here: it stays at alpha 1 and is replaced below 1.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    if (alpha >= 1.0) {
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(alpha);
}

void stopAnimation(QWidget* widget)
{
    if (QVariantAnimation* animation = runningAnimation(widget)) {
        // Renamed first: the deletion is deferred and a new animation must not find this one.
        animation->setObjectName(QString());
        // Disconnected before stop(), so that the stopped animation can call neither the alpha
        // update nor its completion.
        animation->disconnect();
        animation->stop();
        animation->deleteLater();
    }
}

} // namespace

qreal viewAlpha(const QWidget* widget)
{
    if (const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

void setViewAlpha(QWidget* widget, qreal alpha)
{
    stopAnimation(widget);
    applyAlpha(widget, alpha);
}

void animateViewAlpha(QWidget* widget, qreal alpha, int milliseconds, const QEasingCurve& curve,
                      std::function<void()> completion)
{
    stopAnimation(widget);
    auto* animation = new QVariantAnimation(widget);
    animation->setObjectName(QLatin1String(animationName));
    // A fade interrupted at 0.4 continues from 0.4, without a jump.
    animation->setStartValue(viewAlpha(widget));
    animation->setEndValue(std::clamp(alpha, 0.0, 1.0));
    animation->setDuration(std::max(milliseconds, 0));
    animation->setEasingCurve(curve);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget,
                     [widget](const QVariant& value) { applyAlpha(widget, value.toReal()); });
    QObject::connect(animation, &QVariantAnimation::finished, widget,
                     [widget, animation, completion = std::move(completion)] {
                         // Sets the exact target, whatever value the easing curve ended on.
                         applyAlpha(widget, animation->endValue().toReal());
                         // Unnamed before the completion runs: a completion that starts a new fade
                         // must not find this animation, whose handler is still running.
                         animation->setObjectName(QString());
                         animation->deleteLater();
                         if (completion)
                             completion();
                     });
    animation->start();
}

void animateViewHidden(QWidget* widget, bool hidden, int milliseconds, const QEasingCurve& curve,
                       std::function<void()> completion)
{
    if (hidden && widget->isHidden()) {
        setViewAlpha(widget, 1.0);
        if (completion)
            completion();
        return;
    }
    // Alpha goes to 0 before show(), so the widget does not flash up opaque. One still visible in
    // mid fade-out skips this and fades back from its current alpha.
    if (!hidden && widget->isHidden()) {
        setViewAlpha(widget, 0);
        widget->show();
    }
    const QPointer<QWidget> target(widget);
    animateViewAlpha(widget, hidden ? 0.0 : 1.0, milliseconds, curve, [target, hidden, completion = std::move(completion)] {
        if (target && hidden) {
            target->hide();
            setViewAlpha(target, 1.0);
        }
        if (completion)
            completion();
    });
}

bool isAnimatingViewAlpha(const QWidget* widget)
{
    return runningAnimation(widget) != nullptr;
}

} // namespace lumivast::platform
