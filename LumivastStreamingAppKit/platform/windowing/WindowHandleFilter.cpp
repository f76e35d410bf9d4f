/*
 * Moves one event filter from the native window it sits on to the widget's present one; the
 * caller's QPointer records where it sits.
 */
#include "LumivastStreamingAppKit/platform/windowing/WindowHandleFilter.h"

#include <QWidget>

namespace lumivast::platform {

namespace {

void follow(QPointer<QWindow>& watched, QWindow* handle, QObject* filter)
{
    if (watched == handle)
        return;
    // A destroyed handle has already cleared the QPointer, so there is nothing to remove the
    // filter from.
    if (watched)
        watched->removeEventFilter(filter);
    watched = handle;
    if (handle)
        handle->installEventFilter(filter);
}

} // namespace

void followWindowHandle(QPointer<QWindow>& watched, const QWidget* widget, QObject* filter)
{
    follow(watched, widget->window()->windowHandle(), filter);
}

void followOwnWindowHandle(QPointer<QWindow>& watched, const QWidget* widget, QObject* filter)
{
    follow(watched, widget->windowHandle(), filter);
}

} // namespace lumivast::platform
