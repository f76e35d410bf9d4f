/*
 * Holds the tab view that fills a window's content and reports pointer movement, dropped addresses
 * and the need for tool content to a delegate, doing without it when there is none. Pointer moves
 * come from the window's handle once there is one to follow, and from the widget's own events
 * until then. The drop overlay lies above the tabs as a child outside the layout; showing and
 * dismissing it both go through one named fade, so the later request replaces the earlier. Tool
 * windows are laid out again or hidden as the content resizes or hides.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"

#include "LumivastStreamingAppKit/platform/windowing/TimingFunction.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace lumivast {

namespace {

const StoryboardScene<AppWindowContentViewController> scene(QStringLiteral("AppWindowContentViewController"));

// Doubles as the object name by which fadeOverlay finds a fade that is still running on an
// overlay.
const char* const overlayFadeName = "lumivast-drop-overlay-fade";

void fadeOverlay(DraggingOperationView* overlay, qreal to, int durationMs, const QEasingCurve& curve,
                 std::function<void()> completion = {})
{
    // Without this, an overlay shown again during its fade-out would still be hidden and deleted
    // when the old fade ended.
    if (auto* running = overlay->findChild<QPropertyAnimation*>(overlayFadeName, Qt::FindDirectChildrenOnly)) {
        // A replaced fade never completes.
        running->disconnect();
        running->stop();
        running->deleteLater();
    }
    auto* fade = new QPropertyAnimation(overlay, "alpha", overlay);
    fade->setObjectName(overlayFadeName);
    fade->setDuration(durationMs);
    fade->setEasingCurve(curve);
    // Starts from the present alpha, so an overlay dismissed at 0.4 goes from 0.4 to 0 without
    // first jumping to 1.
    fade->setStartValue(overlay->alpha());
    fade->setEndValue(to);
    if (completion)
        QObject::connect(fade, &QAbstractAnimation::finished, overlay, std::move(completion));
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

AppWindowContentViewController::AppWindowContentViewController(QWidget* parent)
    : QWidget(parent), m_contentTabView(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("AppWindowContentViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentTabView);
    installMouseTrackingArea();
}

AppWindowContentViewController::~AppWindowContentViewController() = default;

void AppWindowContentViewController::installMouseTrackingArea()
{
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
    platform::followWindowHandle(m_trackedWindow, this, this);
}

QWidget* AppWindowContentViewController::toolContentViewController()
{
    if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get()) {
        if (QWidget* controls = delegate->makeToolContentViewController())
            return controls;
    }
    // The result is never null; this stand-by widget has no parent, so the caller has to take it
    // over.
    return new QWidget;
}

void AppWindowContentViewController::showDropOverlay()
{
    // An overlay that is still held has not been hidden yet, even if it is fading out, because the
    // dismissal hides and forgets it in one step. It can be used again without show().
    if (m_dragOperationView) {
        m_dragOperationView->setAlpha(0);
    } else {
        m_dragOperationView = new DraggingOperationView(rect(), this);
        m_dragOperationView->setDelegate(DraggingOperationViewDelegate::weakReference());
        m_dragOperationView->setAlpha(0);
        m_dragOperationView->show();
    }
    m_dragOperationView->raise();
    fadeOverlay(m_dragOperationView, 1.0, dropOverlayFadeInMs, platform::TimingFunction::easeIn());
}

void AppWindowContentViewController::dismissDragOperationView()
{
    DraggingOperationView* overlay = m_dragOperationView;
    if (!overlay)
        return;
    const QPointer<AppWindowContentViewController> weakSelf(this);
    fadeOverlay(overlay, 0.0, dropOverlayFadeOutMs, platform::TimingFunction::easeOut(), [weakSelf, overlay] {
        if (!weakSelf)
            return;
        overlay->hide();
        overlay->deleteLater();
        // Forgets just the overlay this fade belonged to, and lets the next drag make a new one.
        if (weakSelf->m_dragOperationView == overlay)
            weakSelf->m_dragOperationView = nullptr;
    });
}

void AppWindowContentViewController::openDroppedURL(const platform::Url& url)
{
    if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get())
        delegate->openDroppedURL(url);
}

void AppWindowContentViewController::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get())
        delegate->contentMouseEntered();
}

void AppWindowContentViewController::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Onto a window over the content (the native player's overlay): the pointer is still on
    // the content, and hiding what it went to would bring it back at once.
    const QPoint pointer = QCursor::pos();
    const QWidget* under = QApplication::widgetAt(pointer);
    // All four conditions must hold for the exit to be held back. Over a widget of the same
    // window, or where this program has no widget and `under` is null, the exit is reported.
    if (under && under->window() != window() && isVisible() && rect().contains(mapFromGlobal(pointer)))
        return;
    if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get())
        delegate->contentMouseExited();
}

void AppWindowContentViewController::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // With a window to watch, moves are reported from there, children's included.
    if (m_trackedWindow)
        return;
    if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get())
        delegate->contentMouseMoved();
}

void AppWindowContentViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor runs before the widget is placed in its window, and it may later be moved to
    // another, so the handle to follow is looked up again at each show.
    installMouseTrackingArea();
}

void AppWindowContentViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Without a parent this widget is its own window, and then there is no surrounding window
    // whose tool windows would need hiding.
    if (window() != this)
        hideToolWindows(window());
}

void AppWindowContentViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The overlay is not in the layout, so it has to be given the new size by hand.
    if (m_dragOperationView)
        m_dragOperationView->setGeometry(rect());
    if (window() != this)
        layoutVisibleToolWindows(window());
}

bool AppWindowContentViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The comparison with the present handle drops moves from a window that this widget has since
    // left.
    if (watched == m_trackedWindow && event->type() == QEvent::MouseMove && window()->windowHandle() == m_trackedWindow) {
        const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
        // The window reports moves over its whole area, so those outside the content, or made
        // while it is hidden, are left out here.
        if (isVisible() && rect().contains(mapFromGlobal(global).toPoint())) {
            if (AppWindowContentViewControllerDelegate* delegate = m_delegate.get())
                delegate->contentMouseMoved();
        }
    }
    // The move is only observed: the base class does not filter it out, so it still reaches the
    // widget under the pointer.
    return QWidget::eventFilter(watched, event);
}

} // namespace lumivast
