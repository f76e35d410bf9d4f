/*
 * Works out which window the user is in by matching Qt's active window against the registered
 * coordinators. Focus changes feed m_lastActivatedWindow, the fallback for when no main window is
 * active. The lists are searched anew at each query, so coordinators added or removed through the
 * accessors count from the next call on.
 */
#include "LumivastStreamingAppKit/lifecycle/AppWindowRegistry.h"

#include <QApplication>
#include <QWindow>

#include <algorithm>

namespace lumivast {

namespace {

bool isWindowVisible(const WindowCoordinator& coordinator)
{
    const QWidget* window = AppWindowRegistry::windowOf(coordinator);
    return window && window->isVisible();
}

} // namespace

QWidget* AppWindowRegistry::windowOf(const WindowCoordinator& coordinator)
{
    return coordinator.windowController ? coordinator.windowController->window() : nullptr;
}

AppWindowRegistry::AppWindowRegistry()
{
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        m_activationWatcher = std::make_unique<QObject>();
        // The watcher goes with the registry, and its connection with it.
        QObject::connect(application, &QGuiApplication::focusWindowChanged, m_activationWatcher.get(),
                         [this](QWindow* focusWindow) { noteActivatedWindow(focusWindow); });
    }
}

AppWindowRegistry::~AppWindowRegistry() = default;

std::shared_ptr<AppWindowControllerCoordinator> AppWindowRegistry::mainWindowCoordinatorShowing(const QWidget* window) const
{
    // Without this check a null window would match the first main coordinator that has not made
    // its window yet.
    if (!window)
        return nullptr;
    for (const std::shared_ptr<WindowCoordinator>& child : m_windowCoordinators) {
        auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
        if (main && windowOf(*main) == window)
            return main;
    }
    return nullptr;
}

void AppWindowRegistry::noteActivatedWindow(const QWindow* focusWindow)
{
    // A null focus window keeps the remembered one, so the last main window can still be found
    // while none has the focus.
    if (!focusWindow)
        return;
    for (const std::shared_ptr<WindowCoordinator>& child : m_windowCoordinators) {
        // Only main windows are remembered; focus on a preferences or picture-in-picture window
        // leaves the pointer as it was.
        QWidget* window = dynamic_cast<AppWindowControllerCoordinator*>(child.get()) ? windowOf(*child) : nullptr;
        if (window && window->windowHandle() == focusWindow) {
            m_lastActivatedWindow = window;
            return;
        }
    }
}

std::shared_ptr<AppWindowControllerCoordinator> AppWindowRegistry::currentAppWindowCoordinator() const
{
    if (auto active = mainWindowCoordinatorShowing(QApplication::activeWindow()))
        return active;
    // The QPointer turns null when its window is deleted, and a window whose coordinator has left
    // the list is not matched, so both cases go on to the search below.
    if (auto lastActivated = mainWindowCoordinatorShowing(m_lastActivatedWindow))
        return lastActivated;
    // Each window is the selected window of its own group: the first main window with a window.
    for (const std::shared_ptr<WindowCoordinator>& child : m_windowCoordinators) {
        auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
        if (main && windowOf(*main))
            return main;
    }
    return nullptr;
}

std::shared_ptr<ContentWindowCoordinator> AppWindowRegistry::currentWindowCoordinator() const
{
    // Any main coordinator with a window wins here, even while a picture-in-picture window is the
    // active one.
    if (auto main = currentAppWindowCoordinator())
        return main;
    const QWidget* active = QApplication::activeWindow();
    if (!active)
        return nullptr;
    for (const std::shared_ptr<PIPWindowControllerCoordinator>& pip : m_pipWindowCoordinators) {
        if (windowOf(*pip) == active)
            return pip;
    }
    return nullptr;
}

// Goes by the coordinator's type alone, so a main window counts while it is hidden or not yet
// made.
bool AppWindowRegistry::hasMainWindow() const
{
    return std::any_of(m_windowCoordinators.cbegin(), m_windowCoordinators.cend(), [](const auto& child) {
        return dynamic_cast<AppWindowControllerCoordinator*>(child.get()) != nullptr;
    });
}

bool AppWindowRegistry::isAnyWindowVisible() const
{
    if (isAnyMainWindowVisible())
        return true;
    return std::any_of(m_pipWindowCoordinators.cbegin(), m_pipWindowCoordinators.cend(),
                       [](const auto& pip) { return isWindowVisible(*pip); });
}

bool AppWindowRegistry::isAnyMainWindowVisible() const
{
    // There is no type check here, so a visible onboarding or preferences window counts as well.
    return std::any_of(m_windowCoordinators.cbegin(), m_windowCoordinators.cend(),
                       [](const auto& child) { return isWindowVisible(*child); });
}

} // namespace lumivast
