#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace lumivast {

// A box that tells the user of a problem with their stored work, or asks what to do about it:
// over `window` (none: a window of its own), in the program's look (style::messageBox), the
// heading over the text, both plain text (they carry file names and the system's words, never
// markup), with the warning icon. Each time it closes, the keyboard goes back to the widget that
// had it when it was shown (platform::returnFocusWhenHidden). Not shown yet, without buttons;
// deleted once closed.
QMessageBox* makeStorageMessageBox(QWidget* window, const QString& heading, const QString& text);

} // namespace lumivast
