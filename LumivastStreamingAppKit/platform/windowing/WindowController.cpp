/*
 * Loads the controlled window on first demand and exchanges the content it shows. The content is a
 * QMainWindow's central widget or else the first item of the window's layout. Reading and
 * replacing it both go through window(), so either may trigger the loading.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"

#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>

namespace lumivast::platform {

void WindowController::loadWindowIfNeeded() const
{
    if (m_windowLoaded)
        return;
    // Set before makeWindow(), so that a call of window() from inside it returns null instead of
    // recursing. A null result is final as well: makeWindow() is not asked again.
    m_windowLoaded = true;
    auto* self = const_cast<WindowController*>(this);
    QWidget* window = self->makeWindow();
    if (!window)
        return;
    self->m_window.reset(window);
    self->windowDidLoad();
}

QWidget* WindowController::contentViewController() const
{
    QWidget* window = this->window();
    if (!window)
        return nullptr;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
        return mainWindow->centralWidget();
    QLayout* layout = window->layout();
    QLayoutItem* item = layout && layout->count() > 0 ? layout->itemAt(0) : nullptr;
    return item ? item->widget() : nullptr;
}

void WindowController::setContentViewController(QWidget* content)
{
    QWidget* window = this->window();
    if (!window)
        return;
    QWidget* previous = contentViewController();
    if (previous == content)
        return;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
        if (previous) {
            // Taken out first, because setCentralWidget() would delete the widget it replaces.
            mainWindow->takeCentralWidget();
            previous->hide();
            previous->setParent(nullptr);
        }
        if (content) {
            mainWindow->setCentralWidget(content);
            content->show();
        }
        return;
    }
    QLayout* layout = window->layout();
    if (!layout) {
        layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (previous) {
        layout->removeWidget(previous);
        previous->hide();
        previous->setParent(nullptr);
    }
    if (content) {
        layout->addWidget(content);
        content->show();
    }
}

} // namespace lumivast::platform
