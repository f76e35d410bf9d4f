/*
 * Paints a veil whose opacity is an animated property, and reports clicks by one of two routes
 * that both end in handleClick(). A regular overlay ignores the mouse itself and watches presses
 * through an event filter on the application, while a pip overlay handles its own press and
 * release events. Nothing is painted until setupAppearance() has run, and installClickHandling()
 * both starts the listening and fades the veil in.
 */
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"

#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace lumivast {

namespace {

constexpr int fadeMilliseconds = 100;

} // namespace

WindowOverlayView::WindowOverlayView(const QRect& frame, WindowOverlayType overlayType, QWidget* parent)
    : QWidget(parent), m_overlayType(overlayType), m_fade(new QPropertyAnimation(this, "alpha", this))
{
    setGeometry(frame);
    m_fade->setDuration(fadeMilliseconds);
    m_fade->setEasingCurve(platform::TimingFunction::easeIn());
    // The stored completion is emptied before it is called, so it may itself start another fade
    // with a new completion without that one being lost.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (auto completion = std::exchange(m_fadeCompletion, {}))
            completion();
    });
    // The regular veil only watches: the click belongs to whatever lies under it.
    if (overlayType == WindowOverlayType::regular)
        setAttribute(Qt::WA_TransparentForMouseEvents);
}

WindowOverlayView::~WindowOverlayView()
{
    removeMouseDownMonitor();
    platform::standardOutput(QStringLiteral("[Window] deinit window overlay"));
}

void WindowOverlayView::setupAppearance()
{
    m_appearanceReady = true;
    setAlpha(0);
}

void WindowOverlayView::installClickHandling()
{
    if (m_overlayType == WindowOverlayType::pip) {
        // Only the pip type sets this flag, which the mouse handlers check before they count a
        // press.
        m_clickRecognizerInstalled = true;
    } else if (parentWidget() && !m_monitoredWindow) {
        m_monitoredWindow = window();
        // Presses reach the window's QWindow once each, before Qt picks the widget under the
        // pointer; the application sees them first.
        QCoreApplication::instance()->installEventFilter(this);
    }
    animateAlpha(1.0);
}

void WindowOverlayView::animateAlpha(qreal alpha, std::function<void()> completion)
{
    // Stopping early does not emit finished(), so the replaced fade's completion is dropped, not
    // run. The new fade starts from the current alpha: interrupted at 0.4 on the way to 1, a fade
    // to 0 runs from 0.4 down, still over the full 100 ms.
    m_fade->stop();
    m_fadeCompletion = std::move(completion);
    m_fade->setStartValue(m_alpha);
    m_fade->setEndValue(alpha);
    m_fade->start();
}

void WindowOverlayView::removeAfterFade()
{
    hide();
    setParent(nullptr);
    // Deletion is deferred because this may be called from a completion, while the overlay's own
    // animation is still emitting its signal.
    deleteLater();
}

void WindowOverlayView::removeMouseDownMonitor()
{
    // At exit the application may be gone before the overlay.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_monitoredWindow.clear();
}

void WindowOverlayView::removeClickRecognizer()
{
    m_clickRecognizerInstalled = false;
    m_pressedOnOverlay = false;
}

void WindowOverlayView::setAlpha(qreal alpha)
{
    m_alpha = alpha;
    update();
}

bool WindowOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    // The application filter sees the same press again as it is delivered to widgets; accepting
    // only the monitored window's QWindow keeps it to one call per press.
    if (event->type() != QEvent::MouseButtonPress || !watched->isWindowType() || !m_monitoredWindow
        || watched != m_monitoredWindow->windowHandle())
        return false;
    if (m_sparedView && m_sparedView->isVisible()) {
        const QPoint global = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (m_sparedView->rect().contains(m_sparedView->mapFromGlobal(global)))
            return false;
    }
    handleClick();
    // Returning false lets the press travel on to the widget under the pointer.
    return false;
}

void WindowOverlayView::paintEvent(QPaintEvent*)
{
    if (!m_appearanceReady)
        return;
    QPainter painter(this);
    painter.setOpacity(std::clamp(m_alpha, 0.0, 1.0));
    const style::WindowVeil& st = style::windowVeil::standard();
    const QColor veil = m_overlayType == WindowOverlayType::regular ? st.regular : st.dark;
    painter.fillRect(rect(), veil);
}

void WindowOverlayView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() == Qt::LeftButton)
        m_pressedOnOverlay = m_clickRecognizerInstalled;
}

void WindowOverlayView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // The exchange ends the press on every left release, so pressing here and releasing outside
    // counts as no click and leaves nothing pending.
    if (event->button() != Qt::LeftButton || !std::exchange(m_pressedOnOverlay, false))
        return;
    if (m_clickRecognizerInstalled && rect().contains(event->position().toPoint()))
        handleClick();
}

void WindowOverlayView::handleClick()
{
    if (onClick)
        onClick(*this);
}

} // namespace lumivast
