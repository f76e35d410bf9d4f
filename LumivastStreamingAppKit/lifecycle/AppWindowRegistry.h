#pragma once

#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/ContentWindowCoordinator.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"

#include <QList>
#include <QPointer>

#include <memory>

class QObject;
class QWindow;

namespace lumivast {

// Keeps the application's window coordinators and knows which window the user works in.
//
// The current main window is the active main window, else the main window activated last (it
// may be hidden), else the first main window among the window coordinators: on this desktop
// every main window is a window group of its own, and the selected window of its group. Taking
// the active one first makes a command chosen in one window's menu bar act on that window. The
// current window is that main window, else the active picture-in-picture window. Main thread
// only.
class AppWindowRegistry {
public:
    // Hears the application's focus changes from now on, when there is a GUI application.
    AppWindowRegistry();
    ~AppWindowRegistry();
    AppWindowRegistry(const AppWindowRegistry&) = delete;
    AppWindowRegistry& operator=(const AppWindowRegistry&) = delete;

    // The main-window, onboarding and preferences window coordinators, in the order they were
    // added.
    QList<std::shared_ptr<WindowCoordinator>>& windowCoordinators() { return m_windowCoordinators; }
    const QList<std::shared_ptr<WindowCoordinator>>& windowCoordinators() const { return m_windowCoordinators; }
    QList<std::shared_ptr<PIPWindowControllerCoordinator>>& pipWindowCoordinators() { return m_pipWindowCoordinators; }
    const QList<std::shared_ptr<PIPWindowControllerCoordinator>>& pipWindowCoordinators() const
    {
        return m_pipWindowCoordinators;
    }

    std::shared_ptr<AppWindowControllerCoordinator> currentAppWindowCoordinator() const;
    // The current main window's coordinator, else the picture-in-picture coordinator whose
    // window is active; none without either.
    std::shared_ptr<ContentWindowCoordinator> currentWindowCoordinator() const;

    bool hasMainWindow() const;
    // Picture-in-picture windows included.
    bool isAnyWindowVisible() const;
    // The windows of windowCoordinators() only.
    bool isAnyMainWindowVisible() const;

    // The window of a window coordinator; none before it made one.
    static QWidget* windowOf(const WindowCoordinator& coordinator);

private:
    std::shared_ptr<AppWindowControllerCoordinator> mainWindowCoordinatorShowing(const QWidget* window) const;
    void noteActivatedWindow(const QWindow* focusWindow);

    QList<std::shared_ptr<WindowCoordinator>> m_windowCoordinators;
    QList<std::shared_ptr<PIPWindowControllerCoordinator>> m_pipWindowCoordinators;
    QPointer<QWidget> m_lastActivatedWindow;
    // Lives as long as the registry: the application's focus changes are heard through it.
    std::unique_ptr<QObject> m_activationWatcher;
};

} // namespace lumivast
