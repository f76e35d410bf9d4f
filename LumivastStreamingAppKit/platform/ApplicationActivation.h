#pragma once

#include "LumivastStreamingAppKit/platform/WindowSystem.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast::platform {

enum class ActivationPolicy {
    // The program's windows are in the taskbar; closing its last window ends it, unless its
    // status item is in the tray.
    regular,
    // No window in the taskbar; the program stays, in the tray, when its last window closes.
    accessory,
};

// How the program as a whole shows itself on the desktop. The policy reaches every main window
// (a top-level widget of type Qt::Window: not a dialog, tool window or pop-up) through the
// window system, those shown later included. One per process: it sets the application's
// quit-on-last-window-closed, off while the policy is accessory or the status item is in the
// tray (the way back to a window). Main thread only.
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

    std::shared_ptr<WindowSystem> m_windowSystem;
    ActivationPolicy m_policy = ActivationPolicy::regular;
    bool m_statusItemShown = false;
    QPointer<QWidget> m_lastActiveWindow;
};

} // namespace lumivast::platform
