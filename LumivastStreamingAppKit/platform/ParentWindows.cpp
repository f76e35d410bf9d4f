/*
 * Finds window relations from Qt's widget parents, climbing from a parent widget to the window
 * around it.
 */
#include "LumivastStreamingAppKit/platform/ParentWindows.h"

#include <QWidget>

namespace lumivast::platform {

QWidget* parentWindow(const QWidget* window)
{
    const QWidget* parent = window ? window->parentWidget() : nullptr;
    return parent ? parent->window() : nullptr;
}

QList<QWidget*> childWindows(const QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // findChildren searches the whole tree, so windows owned by a child window turn up too and
        // are dropped here.
        if (widget->isWindow() && parentWindow(widget) == window)
            found.append(widget);
    }
    return found;
}

} // namespace lumivast::platform
