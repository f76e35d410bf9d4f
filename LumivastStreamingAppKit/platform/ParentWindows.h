#pragma once

#include <QList>

class QWidget;

namespace lumivast::platform {

// The window a child window belongs to; none for a window of its own.
QWidget* parentWindow(const QWidget* window);
// The child windows of a window, in the order they were made.
QList<QWidget*> childWindows(const QWidget* window);

} // namespace lumivast::platform
