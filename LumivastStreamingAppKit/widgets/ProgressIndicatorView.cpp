/*
 * Animates the geometry of a coloured child widget to show progress. A call to animateProgress()
 * runs from the child's present geometry to the stored fraction; a finished run at full progress
 * starts a single-shot timer, which hides the bar and empties it for the next use.
 */
#include "LumivastStreamingAppKit/widgets/ProgressIndicatorView.h"

#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <cmath>

namespace lumivast {

namespace {

constexpr int animationMilliseconds = 300;
constexpr int hideDelayMilliseconds = 300;

} // namespace

CustomSystemColorView::CustomSystemColorView(QWidget* parent) : QWidget(parent) {}

void CustomSystemColorView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Highlight));
}

ProgressIndicatorView::ProgressIndicatorView(QWidget* parent)
    : QWidget(parent),
      m_animatedProgressView(new CustomSystemColorView(this)),
      m_animation(new QPropertyAnimation(m_animatedProgressView, "geometry", this))
{
    m_animatedProgressView->setGeometry(0, 0, 0, height());
    m_animation->setDuration(animationMilliseconds);
    m_animation->setEasingCurve(platform::TimingFunction::easeInEaseOut());
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        // Reads the progress stored at this moment, not the one the animation started with. The
        // comparison is exact, so the owner must set 1.0 itself rather than a sum that may fall
        // just short.
        if (m_progress == 1.0)
            m_hideTimer.start();
    });
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(hideDelayMilliseconds);
    connect(&m_hideTimer, &QTimer::timeout, this, &ProgressIndicatorView::hideCompletedBar);
}

void ProgressIndicatorView::animateProgress()
{
    m_hideTimer.stop();
    // stop() does not finish: an interrupted animation never hides the bar.
    m_animation->stop();
    // Rounds to the nearest pixel: a width of 333 at 0.5 gives 166.5, so 167. A negative result is
    // raised to 0 below.
    const int targetWidth = int(std::lround(width() * m_progress));
    // Starting from the present geometry lets an interrupted animation continue without a jump.
    m_animation->setStartValue(m_animatedProgressView->geometry());
    m_animation->setEndValue(QRect(0, 0, std::max(targetWidth, 0), height()));
    m_animation->start();
}

QRect ProgressIndicatorView::progressRect() const
{
    return m_animatedProgressView->geometry();
}

void ProgressIndicatorView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the height follows a resize; the coloured width matches the new bar width after the
    // next animateProgress().
    QRect part = m_animatedProgressView->geometry();
    part.setHeight(height());
    m_animatedProgressView->setGeometry(part);
}

void ProgressIndicatorView::hideCompletedBar()
{
    // Hidden before it is emptied, so the drop to width 0 is not seen.
    setHidden(true);
    QRect part = m_animatedProgressView->geometry();
    part.setWidth(0);
    m_animatedProgressView->setGeometry(part);
}

} // namespace lumivast
