#pragma once

#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"

#include <QWidget>

namespace lumivast::platform {

// Owns one window, which it may not have: before the window is made, and after it was closed
// and deleted. Coordinators and services hold the controller, never the window itself, and ask
// it for the window each time. A subclass may build its window on the first call of window()
// (makeWindow(), then windowDidLoad()), once. Main thread only.
class WindowController {
public:
    // Takes ownership of the window, when one is given.
    explicit WindowController(QWidget* window = nullptr) : m_window(window), m_windowLoaded(window != nullptr) {}
    // The window still there is deleted (see OwnedWidget).
    virtual ~WindowController() = default;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // Empty when there is none, also once Qt has deleted it. The first call loads the window.
    QWidget* window() const
    {
        loadWindowIfNeeded();
        return m_window.get();
    }
    bool isWindowLoaded() const { return m_windowLoaded; }
    // Takes ownership of the window and deletes the previous one.
    void setWindow(QWidget* window)
    {
        m_windowLoaded = true;
        m_window.reset(window);
    }

    // What the window shows: a QMainWindow's central widget, else the widget its layout holds;
    // none without window.
    QWidget* contentViewController() const;
    // The content fills the window. Contents are owned by their coordinators, not the window:
    // the previous content leaves the window parentless, hidden and undeleted. Nothing without
    // window.
    void setContentViewController(QWidget* content);

    // Shows the window in front and gives it the focus; nothing without a window.
    void showWindow() const
    {
        if (QWidget* window = this->window()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }

protected:
    // The window made at the first call of window(); none by default.
    virtual QWidget* makeWindow() { return nullptr; }
    // Runs once the made window is in place.
    virtual void windowDidLoad() {}

private:
    void loadWindowIfNeeded() const;

    OwnedWidget<QWidget> m_window;
    mutable bool m_windowLoaded;
};

} // namespace lumivast::platform
