#pragma once

#include <QByteArray>
#include <QProcessEnvironment>

#include <optional>

namespace lumivast::platform {

// The window system that shows the program's windows. Wayland lets no program place its own
// top-level windows, keep one above other programs' windows or make one see-through, which
// picture-in-picture and the panels tied to a window need; XWayland, the X server of a Wayland
// session, allows all three. So the program runs through XWayland whenever the session offers
// it, unless the user asks for Wayland itself.

// The Qt platform to ask for in an environment, none to leave Qt's own choice:
//  - QT_QPA_PLATFORM set: none, the user's choice holds;
//  - LUMIVAST_WAYLAND=1: Wayland itself ("wayland;xcb": X where Wayland is missing);
//  - a Wayland session (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland) with an X server
//    (DISPLAY): "xcb", through XWayland;
//  - otherwise none.
std::optional<QByteArray> chosenQtPlatform(const QProcessEnvironment& environment);
// Applies chosenQtPlatform() to this process; before the QApplication exists.
void chooseQtPlatform();

// Whether a Wayland compositor shows the windows itself (not through XWayland). Then a top-level
// window goes where the compositor puts it and stays in its own coordinates, a window tied to
// another is a pop-up of it, and a window can be neither see-through nor kept above other
// programs' windows.
bool isNativeWayland();
// Whether a window can be made see-through (QWidget::setWindowOpacity()).
bool canSetWindowOpacity();

} // namespace lumivast::platform
