#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

namespace lumivast::platform {

// Gives a widget the role a screen reader reads it by where Qt's own interface says another: a
// checkable button that selects a page reads as a page tab, not a check box; the bar that holds
// such buttons as a page tab list. A button keeps its name (its accessible name, else its text),
// says checked and selected while checked, and offers a press that clicks it.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

// What the widget's labels that show say, joined: the name of a row or tile that has none of its
// own.
QString textOfLabels(const QWidget& widget);

} // namespace lumivast::platform
