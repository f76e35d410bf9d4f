#pragma once

#include "LumivastStreamingAppKit/platform/windowing/WindowSystem.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace lumivast::platform {

enum class ActivationPolicy {
    // The program's windows are in the taskbar.
    regular,
    // No window in the taskbar.
    accessory,
};

// How the program as a whole shows itself on the desktop. The policy reaches every main window
// (a top-level widget of type Qt::Window: not a dialog, tool window or pop-up) through the
// window system, those shown later included. One per process: it sets the application's
// quit-on-last-window-closed, off only while the status item is in the tray (the way back to a
// window), whatever the policy: closing the last window ends the program otherwise. Main thread
// only.
//
// Window managers give the keyboard, when the window that had it goes, only to windows of the
// taskbar: under the accessory policy the program's windows are none, and the keyboard would go
// nowhere (nor could Alt+Tab, which lists the same windows, bring it back). So while the policy
// is accessory, a window of the program that the program hides or closes while it has the
// keyboard hands it back to the window of the program the user was in before it, when that one
// is still shown. A window reached from another program hands it to nobody.
class ApplicationActivation : public QObject {
public:
    explicit ApplicationActivation(std::shared_ptr<WindowSystem> windowSystem);
    ~ApplicationActivation() override;

    ActivationPolicy activationPolicy() const { return m_policy; }
    // Applies the policy, also when it already holds.
    void setActivationPolicy(ActivationPolicy policy);
    // Whether the status item is in the tray; false at first.
    void setStatusItemShown(bool shown);

    // Brings the current window to the front and gives it the keyboard: the active main window,
    // else the one last active, else a visible one. Nothing without a visible main window.
    void activateIgnoringOtherApps();

    static bool isMainWindow(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* currentWindow() const;
    void applyQuitOnLastWindowClosed();
    void windowDidActivate(QWidget* window);
    void windowWillHide(QWidget* window);

    std::shared_ptr<WindowSystem> m_windowSystem;
    ActivationPolicy m_policy = ActivationPolicy::regular;
    bool m_statusItemShown = false;
    QPointer<QWidget> m_lastActiveWindow;
    // The window of the program that has the keyboard; none while another program has it.
    QPointer<QWidget> m_activeWindow;
    // Each window that had the keyboard, with the window of the program it came from.
    std::vector<std::pair<QPointer<QWidget>, QPointer<QWidget>>> m_cameFrom;
};

} // namespace lumivast::platform
