#pragma once

class QWidget;

namespace lumivast::platform {

// Each time `dialog` is shown it notes the widget that has the keyboard then (a field of the open
// channel selector, say); once the dialog is hidden that widget gets the keyboard back, rather
// than whichever window the desktop activates then, which is the dialog's parent: the page under
// the selector. Nothing is given back to a widget that is gone or hidden by then. Main thread
// only.
void returnFocusWhenHidden(QWidget* dialog);

} // namespace lumivast::platform
