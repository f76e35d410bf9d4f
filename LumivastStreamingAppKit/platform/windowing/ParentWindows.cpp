/*
 * Works out which windows belong together by reading the widget tree and the application's list of
 * top-level widgets anew on each call.
 */
#include "LumivastStreamingAppKit/platform/windowing/ParentWindows.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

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
        // findChildren() descends the whole tree, so the windows of a child window turn up too;
        // comparing the parent window leaves those out.
        if (widget->isWindow() && parentWindow(widget) == window)
            found.append(widget);
    }
    return found;
}

QWidget* programWindow(const QObject* receiver)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.begin(), windows.end(),
                                    [receiver](const QWidget* window) { return static_cast<const QObject*>(window) == receiver; });
    return found == windows.end() ? nullptr : *found;
}

} // namespace lumivast::platform
