#pragma once

#include "LumivastStreamingAppKit/platform/OwnedWidget.h"

#include <QWidget>

namespace lumivast::platform {

// Owns one window, which it may not have: before the window is made, and after it was closed
// and deleted. Coordinators and services hold the controller, never the window itself, and ask
// it for the window each time. Main thread only.
class WindowController {
public:
    // Takes ownership of the window, when one is given.
    explicit WindowController(QWidget* window = nullptr) : m_window(window) {}
    // The window still there is deleted (see OwnedWidget).
    virtual ~WindowController() = default;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // Empty when there is none, also once Qt has deleted it.
    QWidget* window() const { return m_window.get(); }
    // Takes ownership of the window and deletes the previous one.
    void setWindow(QWidget* window) { m_window.reset(window); }

    // Shows the window in front and gives it the focus; nothing without a window.
    void showWindow() const
    {
        if (QWidget* window = m_window.get()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }

private:
    OwnedWidget<QWidget> m_window;
};

} // namespace lumivast::platform
