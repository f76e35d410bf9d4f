#pragma once

#include "LumivastStreamingAppKit/playback/ToolWindowGeometry.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace lumivast {

// Whether the pointer is over a window (or a view) or outside it.
enum class State { mouseOver, mouseOut };

enum class ToolWindowAccessoryState {
    iddle,     // no accessory window, or none that matters
    mouseOver, // the pointer is over an accessory window
    mouseOut,  // the pointer has left the accessory windows
};

enum class WindowState { chromeless, normal };

class WindowStateProvider {
public:
    virtual ~WindowStateProvider() = default;
    virtual WindowState windowState() const = 0;
};

// The tool-window state of a window, kept by the widget it shows (the window content view
// controller). The tool-window routines find it with windowToolProvider().
class WindowToolProvider {
public:
    virtual ~WindowToolProvider() = default;

    // Pointer over the window (or its child windows) or not.
    State state() const { return m_state; }
    void setState(State state) { m_state = state; }
    ToolWindowAccessoryState accessoryWindowState() const { return m_accessoryWindowState; }
    void setAccessoryWindowState(ToolWindowAccessoryState state) { m_accessoryWindowState = state; }
    // Pointer over the control that anchors accessory windows or not.
    State accessoryAnchoringViewState() const { return m_accessoryAnchoringViewState; }
    void setAccessoryAnchoringViewState(State state) { m_accessoryAnchoringViewState = state; }

    // The widget the tool window shows while it lives: the tool window owns it, this holds it
    // weakly. Filled from toolContentViewController() when empty.
    QWidget* cachedToolContentViewController() const { return m_toolContentViewController; }
    void setCachedToolContentViewController(QWidget* controller) { m_toolContentViewController = controller; }

    // A new widget for the tool window at every call, parentless; nullptr for none.
    virtual QWidget* toolContentViewController() = 0;

private:
    State m_state = State::mouseOut;
    ToolWindowAccessoryState m_accessoryWindowState = ToolWindowAccessoryState::iddle;
    State m_accessoryAnchoringViewState = State::mouseOut;
    QPointer<QWidget> m_toolContentViewController;
};

// Implemented by the controls shown in a tool window: the row of controls that accessory
// windows are placed against.
class ToolWindowViewProvider {
public:
    virtual ~ToolWindowViewProvider() = default;
    virtual QWidget* rootStackView() const = 0;
};

// A frameless floating window that shows a window's control bar below (or above) it. It
// belongs to its parent window (Qt parent, Qt::Tool; on Wayland a pop-up of it, which the
// compositor places against it), has a transparent background, does not take the focus when
// shown, and owns the widget it shows. Keys with Control or Alt that reach it are its owner
// window's (platform::forwardShortcutsToOwnerWindows()). Prints "Deinit tool window" when
// destroyed.
class ToolWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget* parentWindow = nullptr);
    ~ToolWindow() override;

    // Below at first; every frame computation sets it.
    WindowPosition windowPosition() const { return m_windowPosition; }
    void setWindowPosition(WindowPosition position) { m_windowPosition = position; }

    QWidget* contentViewController() const { return m_contentViewController; }
    // Takes ownership; the previous content is deleted.
    void setContentViewController(QWidget* controller);

private:
    WindowPosition m_windowPosition = WindowPosition::below;
    QPointer<QWidget> m_contentViewController;
};

// A small floating window opened next to a control of a tool window (a volume or rate panel).
// Same look as ToolWindow, but it may take the keyboard focus. Prints "Deinit accessory
// window" when destroyed.
class ToolAccessoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit ToolAccessoryWindow(QWidget* parentWindow = nullptr);
    ~ToolAccessoryWindow() override;

    // Runs just before the accessory-closing routine closes the window.
    std::function<void()> windowWillClose;

    QWidget* contentViewController() const { return m_contentViewController; }
    void setContentViewController(QWidget* controller);

private:
    QPointer<QWidget> m_contentViewController;
};

// The routines below take windows (top-level widgets); frames are y-up (platform::Rect) and
// converted where they meet a window. The picture-in-picture window manager is the one of
// mainContainer(); without one, its steps are skipped. Main thread only.

// What a window shows: a QMainWindow's central widget, the content of a tool or accessory
// window, else the window itself, or else its first direct child that is a WindowToolProvider.
QWidget* contentViewController(QWidget* window);
// The provider of the window a child window belongs to, searched upwards from its parent.
WindowToolProvider* windowToolProvider(QWidget* childWindow);

// The frame of a tool window showing `content` below or above `window` (toolWindowFrame() on
// the content's size hint); none without content. Sets the position of the tool window that
// holds the content, if any.
std::optional<platform::Rect> toolWindowFrame(QWidget* window, QWidget* content, double margin = toolWindowMargin);

// Shows the window's tool window with the provider's content (made when none is cached),
// fading it in over 0.25 s, and dims the other picture-in-picture windows. Nothing for a
// dimmed picture-in-picture window, or without provider or content.
void showToolWindow(QWidget* window);
// Hides every tool window of the window: their accessory windows close, they leave the
// window and are deleted, and the other picture-in-picture windows come back to normal.
void hideToolWindows(QWidget* window);
void hideToolWindow(QWidget* window, QWidget* childWindow);
// While withheld (the window being dragged), the window's tool windows are hidden and the
// pointer over it brings none.
void withholdToolWindows(QWidget* window, bool withheld);
// Places the visible tool windows again, without animation.
void layoutVisibleToolWindows(QWidget* window);

// Opens an accessory window showing `content` next to `anchoringView`, a control in the tool
// window's controls (which must be a ToolWindowViewProvider). It takes the focus.
ToolAccessoryWindow* showAccessoryWindow(ToolWindow* toolWindow, QWidget* content, QWidget* anchoringView);
// Closes the accessory windows of the tool window; `hidingToolWindows` then hides the tool
// windows of its parent too.
void closeAccessoryWindows(QWidget* toolWindow, bool hidingToolWindows);
// The pointer left the anchoring control: closes the accessory windows unless the pointer is
// over one of them.
void closeAccessoryWindowsIfPointerLeft(QWidget* toolWindow);

// The pointer moved to `point` (y-up): the window's tool window follows it (10 points of
// grace around a picture-in-picture window that is not dimmed). Over a shown window that
// belongs to the window, at any depth (its tool window and theirs), or over the pop-up menu open
// while its tool window shows (a menu of the bar's), the pointer is over the window.
void handleToolWindowMouseMoved(QWidget* window, const platform::Point& point);
// The pointer moved to `point`: the accessory windows of the tool window follow it.
void handleAccessoryWindowMouseMoved(QWidget* toolWindow, const platform::Point& point);
// Both, for each window that the handler returns for the point.
using WindowsAtPoint = std::function<QList<QWidget*>(const platform::Point& point)>;
void handleMouseMovedEvent(const platform::Point& point, const WindowsAtPoint& windows);

// The pointer position, y-up.
platform::Point pointerLocation();

// Pointer moves for the tool windows of picture-in-picture windows. The local monitor is an
// application event filter that sees the pointer moving over the program's own windows; the
// global one polls the pointer position while the handler returns windows (X11 tells a
// program nothing of the pointer outside its windows), and sleeps from when it returns none
// until a window is shown. Each new position goes to handleMouseMovedEvent(), and the same
// position again once a window was shown. On Wayland, which tells a program nothing of the
// pointer once it has left its windows, there is no poll: a pointer that left the program's
// windows and entered none of them again within a poll interval is `nowhere`. Removed when
// destroyed.
class MouseMovedMonitors : public QObject {
    Q_OBJECT
public:
    static constexpr int pollIntervalMs = 50;
    // Where a pointer that left the program's windows is, as far as the tool windows care.
    static constexpr platform::Point nowhere{-1e9, -1e9};

    explicit MouseMovedMonitors(WindowsAtPoint handler);
    ~MouseMovedMonitors() override;

    bool isPolling() const { return m_poll.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void handle(const platform::Point& point);
    void poll();

    WindowsAtPoint m_handler;
    QTimer m_poll;
    std::optional<platform::Point> m_lastPoint;
    bool m_polls;
    bool m_pointerOverWindows = false;
};

std::unique_ptr<MouseMovedMonitors> addMouseMovedMonitors(WindowsAtPoint handler);

} // namespace lumivast
