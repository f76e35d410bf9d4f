#include "LumivastStreamingAppKit/platform/ApplicationActivation.h"

#include <QApplication>
#include <QEvent>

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
    QApplication::setQuitOnLastWindowClosed(m_policy == ActivationPolicy::regular && !m_statusItemShown);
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

bool ApplicationActivation::eventFilter(QObject* watched, QEvent* event)
{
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
