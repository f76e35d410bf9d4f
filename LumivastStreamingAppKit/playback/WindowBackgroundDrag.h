#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QMouseEvent;
class QWindow;
class QWidget;

namespace lumivast {

class PIPService;

// Drags a window by a press anywhere in it, the way the main window moves in picture-in-picture
// and a picture-in-picture window always does. It watches the window's handle, which sees every
// left-button event before the widgets (a web view too), and lets each one through: the page
// under the pointer still gets its clicks.
//
// A press starts a drag when `dragsNow` says so then. Where the window system moves windows
// (its system move: X11, and Wayland, where a program cannot place its own windows), the drag is
// the window system's: once the pointer has gone the drag distance from the press, the window
// system moves the window with the pointer until the button goes up, and the window hears
// nothing meanwhile; the first sign of the pointer back (the release, a move without the button,
// the pointer entering the window, a press) ends the drag as a release does. Elsewhere each drag
// event moves the window by the pointer's offset from where the press began
// (platform::dragFrame: the top edge stays below the top of the main screen's visible frame; an
// event not right of and above the window's bottom-left corner ends the drag). The release
// slides the window back into its screen's visible frame (0.25 s; not on Wayland, where the
// compositor keeps windows on the screen and tells nobody where they are). The window gives its
// movement notice as the drag starts, at each drag event it handles and as the drag ends: while
// it moves, its tool windows (with their accessory windows) are hidden and detached and the
// picture-in-picture service says it is moving; otherwise its tool window comes back 0.25 s
// later (not for a dimmed window) and the service stops saying so at once.
//
// With a resize band, a press within that many pixels of an edge asks the window system to
// resize the window from that edge instead; where it cannot, the press drags.
//
// With a double-click handler, the second press of a double click anywhere but on a button of
// the window runs the handler instead of reaching the widgets, and so does nothing else: a web
// page under the pointer sees one click, never a double click (which a page may take as its
// cue for full screen). Main thread only.
class WindowBackgroundDrag : public QObject {
    Q_OBJECT
public:
    static constexpr double toolWindowReturnDelaySeconds = 0.25;

    using Condition = std::function<bool()>;
    using ServiceSource = std::function<std::shared_ptr<PIPService>()>;
    // Asks the window system to move the window with the pointer; false when it will not.
    using SystemMove = std::function<bool(QWindow& window)>;

    // Neither callback may be empty. The drag belongs to the window (Qt parent).
    WindowBackgroundDrag(QWidget* window, Condition dragsNow, ServiceSource pipService);

    // The window's handle changes when it is made again: called when the window shows.
    void watchWindowHandle();
    void setResizeBand(int pixels) { m_resizeBand = pixels; }
    void setDoubleClickHandler(std::function<void()> handler) { m_doubleClickHandler = std::move(handler); }
    // QWindow::startSystemMove() on X11 and Wayland; none elsewhere (offscreen), where the drag
    // moves the window itself.
    void setSystemMove(SystemMove move) { m_systemMove = std::move(move); }
    // Between the window system taking a drag over and the pointer's return.
    bool isMovedBySystem() const { return m_movedBySystem; }

    const platform::WindowDragState& dragState() const { return m_dragState; }
    bool isDragging() const { return m_dragState.isDragging; }
    // None before the first press in the window; false while the left button is down there,
    // true after its release.
    std::optional<bool> mouseUp() const { return m_mouseUp; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mouseDown(const QPointF& globalPosition, const QPointF& localPosition);
    void mouseDragged(const QPointF& globalPosition);
    // Whether the window system took the drag over, which it does once the pointer has gone the
    // drag distance; false where it has no move, or refused it.
    bool handsDragToSystem(const QPointF& globalPosition);
    void mouseReleased();
    bool startsSystemResize(const QPointF& localPosition);
    // Whether the press ends a double click that the handler takes; notes it as the first
    // press of the next one otherwise.
    bool takesDoubleClick(const QMouseEvent& press);
    void giveMovementNotice();

    QWidget* m_window;
    Condition m_dragsNow;
    ServiceSource m_pipService;
    platform::WindowDragState m_dragState;
    std::optional<bool> m_mouseUp;
    bool m_isDragPress = false;
    SystemMove m_systemMove;
    QPointF m_pressPosition;
    // Asked once per press: a refusal leaves the rest of the drag to the window itself.
    bool m_systemMoveAsked = false;
    bool m_movedBySystem = false;
    int m_resizeBand = 0;
    std::function<void()> m_doubleClickHandler;
    struct Press {
        ulong timestamp = 0;
        QPointF position;
    };
    std::optional<Press> m_lastPress;
    // The release and the double-click event that follow a taken press are taken too.
    bool m_swallowsRestOfClick = false;
    QPointer<QWindow> m_watchedHandle;
};

} // namespace lumivast
