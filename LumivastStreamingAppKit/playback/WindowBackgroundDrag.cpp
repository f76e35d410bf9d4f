/*
 * Moves a window by a left-button drag on its content while the widgets under the pointer still
 * get their clicks, by filtering the events of the window's native handle. A press decides whether
 * a drag may begin, moves either hand it to the window system or shift the frame from here, and
 * the release ends it. Tool windows and the PIP service are told of the movement along the way.
 * The condition given at construction is asked again on press, move and release.
 */
#include "LumivastStreamingAppKit/playback/WindowBackgroundDrag.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace lumivast {

namespace {

bool hasSystemMove()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

} // namespace

WindowBackgroundDrag::WindowBackgroundDrag(QWidget* window, Condition dragsNow, ServiceSource pipService)
    : QObject(window), m_window(window), m_dragsNow(std::move(dragsNow)), m_pipService(std::move(pipService))
{
    // On other platforms this stays empty, and mouseDragged() moves the frame itself from the
    // first move on.
    if (hasSystemMove())
        m_systemMove = [](QWindow& handle) { return handle.startSystemMove(); };
}

void WindowBackgroundDrag::watchWindowHandle()
{
    platform::followWindowHandle(m_watchedHandle, m_window, this);
}

bool WindowBackgroundDrag::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_watchedHandle)
        return false;
    if (m_movedBySystem) {
        // The window system gives the pointer back without the release it kept: whatever comes
        // first from the pointer ends the move.
        const QEvent::Type type = event->type();
        const bool buttonHeld = type == QEvent::MouseMove && (static_cast<const QMouseEvent*>(event)->buttons() & Qt::LeftButton);
        const bool pointerBack = type == QEvent::Enter || type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
                                 || (type == QEvent::MouseMove && !buttonHeld);
        if (!pointerBack)
            return false;
        mouseReleased();
        // A press that ended the system's move is also the start of a new click, so it goes on to
        // the switch; the other events have done their work here.
        if (type != QEvent::MouseButtonPress)
            return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        if (takesDoubleClick(*mouse)) {
            // Set before the handler runs, as this object may be gone afterwards. It keeps the
            // double-click event and the release from the widgets, which never got this press.
            m_swallowsRestOfClick = true;
            // Last: the handler may end the window.
            const std::function<void()> handler = m_doubleClickHandler;
            handler();
            return true;
        }
        mouseDown(mouse->globalPosition(), mouse->position());
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (m_swallowsRestOfClick)
            return true;
        break;
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->buttons() & Qt::LeftButton)
            mouseDragged(mouse->globalPosition());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // Clearing the flag here limits the swallowing to one click; the next press and release
        // reach the widgets again.
        if (std::exchange(m_swallowsRestOfClick, false))
            return true;
        mouseReleased();
        break;
    default:
        break;
    }
    // Whatever the drag did, the widgets (a web page too) still get the event.
    return false;
}

bool WindowBackgroundDrag::takesDoubleClick(const QMouseEvent& press)
{
    if (!m_doubleClickHandler)
        return false;
    // A button keeps its own clicks, however quick.
    const QWidget* target = m_window->childAt(press.position().toPoint());
    if (target && qobject_cast<const QAbstractButton*>(target)) {
        // Forgetting the press before keeps a click beside the button, then one on it, then
        // another beside it from pairing up.
        m_lastPress.reset();
        return false;
    }
    // Told apart as the window system tells a double click: soon enough after the press before,
    // close enough to it.
    const QStyleHints* hints = QGuiApplication::styleHints();
    // With an interval of 400 ms and a distance of 5, a press 399 ms later and (2, 3) away is a
    // second one; at 400 ms, or (3, 3) away, it is not.
    const bool second = m_lastPress && press.timestamp() - m_lastPress->timestamp < ulong(hints->mouseDoubleClickInterval())
                        && (press.position() - m_lastPress->position).manhattanLength() <= hints->mouseDoubleClickDistance();
    if (second) {
        // A third quick press thus starts a new pair instead of counting as another double click.
        m_lastPress.reset();
        return true;
    }
    m_lastPress = Press{press.timestamp(), press.position()};
    return false;
}

void WindowBackgroundDrag::mouseDown(const QPointF& globalPosition, const QPointF& localPosition)
{
    m_mouseUp = false;
    // The condition comes first, so no resize starts while dragging is off. A press the system
    // took for a resize is no drag press, and the moves after it are ignored.
    m_isDragPress = m_dragsNow() && !startsSystemResize(localPosition);
    m_systemMoveAsked = false;
    if (!m_isDragPress)
        return;
    m_pressPosition = globalPosition;
    const platform::Rect frame = platform::windowFrame(m_window);
    const platform::Point pointer =
        platform::flippedPoint({globalPosition.x(), globalPosition.y()}, platform::primaryScreenHeight());
    // The pointer's offset within the frame, which both sides of the subtraction need in the same
    // flipped coordinates: a pointer at (500, 400) over a frame at (300, 250) gives (200, 150).
    m_dragState.initialLocation = platform::Point{pointer.x - frame.x, pointer.y - frame.y};
}

void WindowBackgroundDrag::mouseDragged(const QPointF& globalPosition)
{
    if (!m_isDragPress || !m_dragsNow())
        return;
    // The system is asked once per press. If it refuses, the flag is set but the drag is not
    // handed over, so this move and the later ones fall through to dragFrame().
    if (m_systemMove && !m_systemMoveAsked) {
        if (handsDragToSystem(globalPosition)) {
            m_dragState.setDragging(true);
            giveMovementNotice();
            return;
        }
        if (!m_systemMoveAsked)
            return; // not yet the drag distance: it may still be a click
    }
    platform::dragFrame(m_window, m_dragState, globalPosition);
    giveMovementNotice();
}

bool WindowBackgroundDrag::handsDragToSystem(const QPointF& globalPosition)
{
    // A click's jitter stays a click: a window system that takes the pointer would keep the
    // release from the page under it.
    if ((globalPosition - m_pressPosition).manhattanLength() < QGuiApplication::styleHints()->startDragDistance())
        return false;
    m_systemMoveAsked = true;
    QWindow* handle = m_window->windowHandle();
    // A window without a native handle counts as a refusal.
    m_movedBySystem = handle && m_systemMove(*handle);
    return m_movedBySystem;
}

void WindowBackgroundDrag::mouseReleased()
{
    m_mouseUp = true;
    m_movedBySystem = false;
    // Cleared whatever the condition says, so a second call for the same press does nothing more.
    const bool wasDragPress = std::exchange(m_isDragPress, false);
    if (!wasDragPress || !m_dragsNow())
        return;
    // Wayland does not let a client place its own top-level windows.
    if (!platform::isNativeWayland())
        platform::constrainFrameToScreen(m_window);
    m_dragState.setDragging(false);
    giveMovementNotice();
}

bool WindowBackgroundDrag::startsSystemResize(const QPointF& localPosition)
{
    if (m_resizeBand <= 0)
        return false;
    const Qt::Edges edges = platform::edgesNear(m_window->size(), localPosition, m_resizeBand);
    QWindow* handle = m_window->windowHandle();
    // The system is asked last, only for a press within the band along an edge; true means it took
    // the resize.
    return edges && handle && handle->startSystemResize(edges);
}

void WindowBackgroundDrag::giveMovementNotice()
{
    const bool moving = m_dragState.isDragging;
    if (moving) {
        withholdToolWindows(m_window, true);
    } else {
        // The delayed call may run after the window or this object is gone, hence the guarded
        // pointers. With only this object gone, the tool windows still return.
        const QPointer<QWidget> window(m_window);
        const QPointer<WindowBackgroundDrag> self(this);
        platform::MainQueue::asyncAfter(toolWindowReturnDelaySeconds, [window, self] {
            // A drag begun again since holds the bar back until it ends in turn.
            if (!window || (self && self->m_dragState.isDragging))
                return;
            withholdToolWindows(window, false);
            showToolWindow(window);
        });
    }
    // Told at once, unlike the tool windows, whose return waits for the delay. The service is
    // fetched anew for each notice and may be none.
    if (const std::shared_ptr<PIPService> service = m_pipService())
        service->setPIPWindowIsMoving(moving);
}

} // namespace lumivast
