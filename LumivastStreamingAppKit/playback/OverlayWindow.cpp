#include "LumivastStreamingAppKit/playback/OverlayWindow.h"

#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"

#include <QEvent>
#include <QTimer>

namespace lumivast {

namespace {

Qt::WindowFlags overlayWindowFlags()
{
    // A Wayland compositor places a top-level window where it likes; a pop-up of the host's
    // window it places against that window, and one of this type never takes the keyboard.
    if (platform::isNativeWayland())
        return Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
    return Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
}

} // namespace

OverlayWindow::OverlayWindow(QWidget* overlay, QWidget* host)
    : QObject(host),
      // A window made for the overlay, of no parent widget, only transient for the host's
      // window: a widget that was ever inside a window composing web views through the GPU is
      // not painted as a window of its own.
      m_window(new QWidget(nullptr, overlayWindowFlags())),
      m_overlay(overlay),
      m_host(host)
{
    // Shown over the host without taking the keyboard from its window: keys the user presses
    // while the overlay is up still reach the player.
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->setPalette(overlay->palette());
    m_window->setAccessibleName(overlay->accessibleName());
    m_overlay->setParent(m_window);
    m_overlay->move(0, 0);
    m_overlay->show();
    m_window->installEventFilter(this);
    m_overlay->installEventFilter(this);
    m_host->installEventFilter(this);
}

OverlayWindow::~OverlayWindow()
{
    if (m_hostWindow)
        m_hostWindow->removeEventFilter(this);
    delete m_window;
}

void OverlayWindow::attachToHostWindow()
{
    QWidget* window = m_host->window();
    if (window != m_hostWindow) {
        if (m_hostWindow)
            m_hostWindow->removeEventFilter(this);
        m_hostWindow = window;
        m_hostWindow->installEventFilter(this);
    }
    // So that the window manager keeps it above that window, and minimizes it with it.
    QWindow* transientParent = window->windowHandle();
    m_window->winId();
    if (QWindow* handle = m_window->windowHandle(); handle && handle->transientParent() != transientParent)
        handle->setTransientParent(transientParent);
    platform::followOwnWindowHandle(m_windowHandle, m_window, this);
}

void OverlayWindow::setGeometry(const QRect& inHost)
{
    m_geometry = inHost;
    place();
}

void OverlayWindow::setShown(bool shown)
{
    m_shown = shown;
    updateVisibility();
}

void OverlayWindow::place()
{
    if (!m_host)
        return;
    m_window->setGeometry(QRect(m_host->mapToGlobal(m_geometry.topLeft()), m_geometry.size()));
    if (m_overlay)
        m_overlay->setGeometry(QRect(QPoint(0, 0), m_geometry.size()));
}

void OverlayWindow::updateVisibility()
{
    if (!m_host)
        return;
    if (m_host->isVisible())
        attachToHostWindow();
    const bool visible = m_shown && m_host->isVisible() && m_hostWindow && m_hostWindow->isVisible() &&
                         !m_hostWindow->isMinimized();
    if (visible) {
        place();
        reshape();
        m_window->show();
        m_window->raise();
    } else {
        m_window->hide();
    }
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_windowHandle) {
        if (type == QEvent::MouseMove)
            emit pointerMoved();
        // Whatever changes in what the overlay paints comes as an update request.
        else if (type == QEvent::UpdateRequest || type == QEvent::Expose)
            scheduleReshape();
    } else if (watched == m_window || watched == m_overlay) {
        if (type == QEvent::UpdateRequest || type == QEvent::LayoutRequest || type == QEvent::Resize)
            scheduleReshape();
    } else if (watched == m_host || watched == m_hostWindow) {
        switch (type) {
        case QEvent::Move:
        case QEvent::Resize: place(); break;
        case QEvent::Hide:
        case QEvent::Close:
            // At once: the host's window may be destroyed right after.
            m_window->hide();
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
        case QEvent::ParentChange:
            // Once the show or the move to another window is through.
            QTimer::singleShot(0, this, &OverlayWindow::updateVisibility);
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void OverlayWindow::scheduleReshape()
{
    if (m_reshapePending)
        return;
    m_reshapePending = true;
    QTimer::singleShot(0, this, [this] {
        m_reshapePending = false;
        reshape();
    });
}

void OverlayWindow::reshape()
{
    if (!m_overlay)
        return;
    QRegion shape = controlsShape(m_overlay).translated(m_overlay->pos());
    // An empty mask would be no mask at all: the whole window over the video.
    if (shape.isEmpty())
        shape = QRegion(0, 0, 1, 1);
    if (shape == m_shape)
        return;
    m_shape = shape;
    m_window->setMask(shape);
}

QRegion OverlayWindow::controlsShape(const QWidget* overlay)
{
    QRegion shape;
    for (const QWidget* control : overlay->findChildren<QWidget*>()) {
        if (control->isVisibleTo(overlay) && control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
            shape += QRect(control->mapTo(overlay, QPoint(0, 0)), control->size())
                         .adjusted(-controlMargin, -controlMargin, controlMargin, controlMargin);
    }
    return shape;
}

} // namespace lumivast
