#pragma once

class QWidget;

namespace lumivast::platform {

// The window-system calls behind the program's presence on the desktop.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Keeps a window out of the taskbar, or puts it back.
    virtual void setSkipTaskbar(QWidget* window, bool skip) = 0;
    // Shows a window on every workspace, or only on its own.
    virtual void setOnAllWorkspaces(QWidget* window, bool onAll) = 0;
};

// X11 through the connection Qt holds: the EWMH states _NET_WM_STATE_SKIP_TASKBAR and
// _NET_WM_STATE_STICKY, asked of the window manager for a mapped window and written into the
// property of one not yet mapped, or of any while no window manager runs (Qt keeps it when it
// maps the window); on every workspace also
// sets _NET_WM_DESKTOP to all desktops, the same way. Off, a window on all desktops is put on the
// current one (a window not yet mapped loses the property; other desktops are left to the window
// manager). Does nothing on other platforms (offscreen, Wayland).
class X11WindowSystem : public WindowSystem {
public:
    void setSkipTaskbar(QWidget* window, bool skip) override;
    void setOnAllWorkspaces(QWidget* window, bool onAll) override;
};

// Who holds the keyboard on the X server. Qt reports the program inactive when the focus leaves
// its window and no other of its windows takes it within a moment; on a loaded machine the
// arrival can come later than that moment, so a caller that acts on losing the keyboard asks
// the server. The window manager's own window, which some managers focus between two windows,
// counts as nobody's, as the root and no window do.
enum class KeyboardHolder {
    unknown, // no X server (offscreen, Wayland)
    thisProgram,
    anotherProgram,
    nobody,
};
KeyboardHolder keyboardHolder();

} // namespace lumivast::platform
