#pragma once

#include <QList>

class QObject;
class QWidget;

namespace lumivast::platform {

// The window a child window belongs to; none for a window of its own.
QWidget* parentWindow(const QWidget* window);
// The child windows of a window, in the order they were made.
QList<QWidget*> childWindows(const QWidget* window);
// The program's window (a top-level widget) at the address of `receiver`, if it is one; found by
// the address alone. An application-wide event filter sees what is sent to objects of every kind,
// among them the web engine's own, built without RTTI, and objects being deleted: a call on such
// a receiver takes for granted a type it may not have.
QWidget* programWindow(const QObject* receiver);

} // namespace lumivast::platform
