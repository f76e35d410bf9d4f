#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace lumivast::platform {

// The window system that shows the program's windows. Wayland lets no program place its own
// top-level windows, keep one above other programs' windows or make one see-through, which
// picture-in-picture and the panels tied to a window need; XWayland, the X server of a Wayland
// session, allows all three. So the program runs through XWayland whenever the session offers
// it, unless the user asks for Wayland itself.

// The Wayland compositors whose XWayland is known apart.
enum class Compositor {
    unknown,
    weston, // its XWayland neither moves a window the program drags nor places one it asks for
    mutter,
    kwin,
};

// The compositor that offers these globals (their interface names), by the globals of its own.
Compositor compositorOffering(const QStringList& globals);
// The socket of the environment's Wayland display (WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR, "wayland-0" when unset); none when the environment names no runtime folder
// for a relative name.
std::optional<QString> waylandSocketPath(const QProcessEnvironment& environment);
// The interface names of the globals the Wayland display at `socketPath` offers, asked over its
// wire protocol (the program links no Wayland library of its own); none when the display is
// not there, answers wrongly or not within `timeout`.
std::optional<QStringList> waylandGlobals(const QString& socketPath, std::chrono::milliseconds timeout);

// The Qt platform to ask for in an environment, none to leave Qt's own choice:
//  - QT_QPA_PLATFORM set: none, the user's choice holds;
//  - LUMIVAST_WAYLAND=1: Wayland itself ("wayland;xcb": X where Wayland is missing);
//  - a Wayland session (WAYLAND_DISPLAY, or XDG_SESSION_TYPE=wayland) with an X server
//    (DISPLAY): "xcb", through XWayland, unless the compositor's XWayland cannot serve
//    picture-in-picture (weston's): then Wayland itself;
//  - otherwise none.
std::optional<QByteArray> chosenQtPlatform(const QProcessEnvironment& environment,
                                           Compositor compositor = Compositor::unknown);
// Applies chosenQtPlatform() to this process, asking the session's compositor who it is when the
// choice hangs on it; before the QApplication exists.
void chooseQtPlatform();

// Whether a Wayland compositor shows the windows itself (not through XWayland). Then a top-level
// window goes where the compositor puts it and stays in its own coordinates, a window tied to
// another is a pop-up of it, and a window can be neither see-through nor kept above other
// programs' windows.
bool isNativeWayland();
// Makes isNativeWayland() answer `native` whatever the platform, until given none: tests show a
// window's settings as a Wayland desktop offers them without a compositor.
void overrideNativeWayland(std::optional<bool> native);
// Whether a window can be made see-through (QWidget::setWindowOpacity()).
bool canSetWindowOpacity();
// Whether a window can be kept above other programs' windows (Qt::WindowStaysOnTopHint).
bool canKeepWindowAbove();
// Whether the user asked for Wayland itself (LUMIVAST_WAYLAND=1), rather than the program taking
// it for a compositor whose XWayland cannot serve it.
bool waylandAskedFor();
// The tooltip of a setting Wayland does not let work: "Wayland does not let a program " and
// `forbidden` ("make its windows see-through"), and where the user asked for Wayland itself
// (LUMIVAST_WAYLAND=1), the way back to XWayland.
QString waylandForbidsReason(const QString& forbidden);

} // namespace lumivast::platform
