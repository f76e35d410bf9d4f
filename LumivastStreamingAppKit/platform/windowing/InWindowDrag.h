#pragma once

#include <Qt>

class QDrag;

namespace lumivast::platform {

// Carries out a drag inside the window of its source (the QDrag's parent widget), by the
// program itself rather than the window system: the drag's picture follows the pointer over the
// window, the widget under the pointer that accepts drops gets the enter, move, leave and drop
// events QDrag::exec() would give it (positions in its own coordinates, the drag's data and
// `supportedActions`), and the release of the button drops where a move was last accepted.
// Escape, or the window going, ends it without a drop. While it runs the window's widgets get no
// mouse events. Returns the action the drop took, Qt::IgnoreAction without one.
//
// On Wayland itself the compositor's drag takes the pointer from the window as it starts (Qt
// tells the window the pointer left and its button went up), which a drag that never leaves its
// window does not need.
Qt::DropAction runInWindowDrag(QDrag& drag, Qt::DropActions supportedActions);

} // namespace lumivast::platform
