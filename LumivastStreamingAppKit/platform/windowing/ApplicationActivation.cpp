#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace lumivast::platform {

ApplicationActivation::ApplicationActivation(std::shared_ptr<WindowSystem> windowSystem)
    : m_windowSystem(std::move(windowSystem))
{
    // Windows shown while the policy is accessory must leave the taskbar too, and the current
    // window is the one last activated, which only the application's events tell.
    if (qApp)
        qApp->installEventFilter(this);
}

ApplicationActivation::~ApplicationActivation() = default;

bool ApplicationActivation::isMainWindow(const QWidget* widget)
{
    return widget && widget->isWindow() && widget->windowType() == Qt::Window;
}

void ApplicationActivation::setActivationPolicy(ActivationPolicy policy)
{
    m_policy = policy;
    const bool accessory = policy == ActivationPolicy::accessory;
    applyQuitOnLastWindowClosed();
    // Windows not made yet get the hint when they are shown; making them here would be waste.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isMainWindow(widget) && widget->testAttribute(Qt::WA_WState_Created))
            m_windowSystem->setSkipTaskbar(widget, accessory);
    }
}

void ApplicationActivation::setStatusItemShown(bool shown)
{
    m_statusItemShown = shown;
    applyQuitOnLastWindowClosed();
}

void ApplicationActivation::applyQuitOnLastWindowClosed()
{
    // Without the taskbar icon the program would stay all the same, out of sight and out of reach:
    // only the tray item is a way back to a window.
    QApplication::setQuitOnLastWindowClosed(!m_statusItemShown);
}

void ApplicationActivation::activateIgnoringOtherApps()
{
    if (QWidget* window = currentWindow()) {
        window->raise();
        window->activateWindow();
    }
}

QWidget* ApplicationActivation::currentWindow() const
{
    QWidget* active = QApplication::activeWindow();
    if (isMainWindow(active))
        return active;
    if (m_lastActiveWindow && m_lastActiveWindow->isVisible())
        return m_lastActiveWindow;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isMainWindow(widget) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

void ApplicationActivation::windowDidActivate(QWidget* window)
{
    if (window == m_activeWindow)
        return;
    std::erase_if(m_cameFrom, [window](const auto& entry) { return !entry.first || entry.first == window; });
    m_cameFrom.emplace_back(window, m_activeWindow);
    m_activeWindow = window;
}

void ApplicationActivation::windowWillHide(QWidget* window)
{
    // Qt lets go of its active window before the window hides: the window's own record counts.
    if (m_policy != ActivationPolicy::accessory || window != m_activeWindow)
        return;
    const auto entry = std::find_if(m_cameFrom.begin(), m_cameFrom.end(), [window](const auto& candidate) {
        return candidate.first == window;
    });
    const QPointer<QWidget> previous = entry != m_cameFrom.end() ? entry->second : nullptr;
    if (!previous || previous == window)
        return;
    // After the hiding: the windows hidden together with this one (all of them, by the tray's
    // Hide) are hidden by then, and keep nothing.
    MainQueue::async([previous] {
        if (previous && previous->isVisible() && !previous->isMinimized()) {
            previous->raise();
            previous->activateWindow();
        }
    });
}

bool ApplicationActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationStateChange) {
        // The keyboard went to another program: the next window of the program to take it came
        // from there.
        if (QGuiApplication::applicationState() != Qt::ApplicationActive)
            m_activeWindow = nullptr;
        return false;
    }
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && window->isWindow() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip) {
            if (event->type() == QEvent::WindowActivate)
                windowDidActivate(window);
            else if (!event->spontaneous()) // a window minimised by the user keeps its place
                windowWillHide(window);
        }
    }
    if (event->type() != QEvent::Show && event->type() != QEvent::WindowActivate)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!isMainWindow(widget))
        return false;
    if (event->type() == QEvent::WindowActivate)
        m_lastActiveWindow = widget;
    else if (m_policy == ActivationPolicy::accessory)
        m_windowSystem->setSkipTaskbar(widget, true); // before Qt maps it
    return false;
}

} // namespace lumivast::platform
