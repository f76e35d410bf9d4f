#pragma once

#include <QPointer>
#include <QWindow>

class QObject;
class QWidget;

namespace lumivast::platform {

// Keeps an event filter on the native window (the QWindow) of a widget's window, which sees
// every input event of the window before the widgets do, a web view's included. `watched` is
// the handle the filter is on: when the window's handle is another one (the window was made
// again, or the widget moved to another window) the filter moves to it. Main thread only.
void followWindowHandle(QPointer<QWindow>& watched, const QWidget* widget, QObject* filter);
// The same for the widget's own native window (a window, or a child with a native window of its
// own); none while it has none.
void followOwnWindowHandle(QPointer<QWindow>& watched, const QWidget* widget, QObject* filter);

} // namespace lumivast::platform
