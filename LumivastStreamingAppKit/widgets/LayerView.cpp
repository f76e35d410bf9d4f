/*
 * Paints one background colour, optionally rounded, and can fade it to another. Direct changes and
 * animation steps both end in the private show(), which stores the colour and schedules a repaint
 * only if it differs. Starting a fade or setting a colour first stops the running animation, so
 * two never compete.
 */
#include "LumivastStreamingAppKit/widgets/LayerView.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace lumivast {

LayerView::LayerView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Leaves the animation alone because the animation's own steps call it; setBackgroundColor() here
// would stop the fade at its first step.
void LayerView::show(const QColor& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    update();
}

void LayerView::setBackgroundColor(const QColor& color)
{
    if (m_animation)
        m_animation->stop();
    show(color);
}

void LayerView::animateBackgroundColor(const QColor& color, int milliseconds)
{
    // Stopping this way emits no finished(), so the view keeps the colour reached so far and the
    // new fade starts there.
    if (m_animation)
        m_animation->stop();
    if (color == m_backgroundColor)
        return;
    if (milliseconds <= 0) {
        show(color);
        return;
    }
    auto* animation = new QVariantAnimation(this);
    // Premultiplied steps, so that a fade from clear does not pass through black.
    const QColor from = m_backgroundColor.alpha() == 0 ? QColor(color.red(), color.green(), color.blue(), 0) : m_backgroundColor;
    const QColor to = color.alpha() == 0 ? QColor(from.red(), from.green(), from.blue(), 0) : color;
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(milliseconds);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { show(value.value<QColor>()); });
    // When fading to clear, the end value carries the start colour's red, green and blue. Storing
    // the requested colour at the end keeps later equality checks exact.
    connect(animation, &QVariantAnimation::finished, this, [this, color] { show(color); });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool LayerView::isAnimating() const
{
    // A stopped animation is deleted later by the event loop, so the pointer alone does not prove
    // that one is running.
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void LayerView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void LayerView::setCircular(bool circular)
{
    m_circular = circular;
    update();
}

void LayerView::paintEvent(QPaintEvent*)
{
    if (m_backgroundColor.alpha() == 0)
        return;
    QPainter painter(this);
    const qreal radius = m_circular ? height() / 2.0 : m_cornerRadius;
    if (radius <= 0) {
        painter.fillRect(rect(), m_backgroundColor);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(path, m_backgroundColor);
}

} // namespace lumivast
