#pragma once

class QWidget;

namespace lumivast::platform {

// The window-system calls behind the program's presence on the desktop.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Keeps a window out of the taskbar, or puts it back.
    virtual void setSkipTaskbar(QWidget* window, bool skip) = 0;
};

// X11 through the connection Qt holds: the EWMH state _NET_WM_STATE_SKIP_TASKBAR, asked of the
// window manager for a mapped window and written into the property of one not yet mapped (Qt
// keeps it when it maps the window). Does nothing on other platforms (offscreen, Wayland).
class X11WindowSystem : public WindowSystem {
public:
    void setSkipTaskbar(QWidget* window, bool skip) override;
};

} // namespace lumivast::platform
