/*
 * Keeps an event filter on the native window behind a widget. Call it again when that window may
 * have changed: the filter moves to the new handle, or comes off when there is none.
 */
#include "LumivastStreamingAppKit/platform/WindowHandleFilter.h"

#include <QWidget>

namespace lumivast::platform {

void followWindowHandle(QPointer<QWindow>& watched, const QWidget* widget, QObject* filter)
{
    QWindow* handle = widget->window()->windowHandle();
    if (watched == handle)
        return;
    if (watched)
        watched->removeEventFilter(filter);
    watched = handle;
    if (handle)
        handle->installEventFilter(filter);
}

} // namespace lumivast::platform
