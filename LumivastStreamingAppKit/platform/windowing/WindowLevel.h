#pragma once

class QWidget;

namespace lumivast::platform {

// Whether a window stays above the windows of other programs (Qt::WindowStaysOnTopHint; the
// EWMH state _NET_WM_STATE_ABOVE on X11). X11 window managers keep such windows in a layer of
// their own: a window opened later without the state opens beneath them, out of sight.
bool isKeptOnTop(const QWidget* window);
// Puts the window in that layer or takes it out. A window already made by the window system
// changes in place: Qt's own change of the flag re-creates it hidden and shows it again, which
// loses its place among the windows and the keyboard. Nothing for a widget that is no window.
//
// Once a window is kept on top, so is every dialog (a message box, an alert, a file dialog, a
// sheet) shown while one of the program's windows or dialogs is, for as long as it shows: in the
// lower layer it would open beneath that window, where it holds the keyboard unseen, and a modal
// one leaves the program looking frozen. Shown later, it opens in front. A dialog shown while
// no window is kept on top is not.
void setKeptOnTop(QWidget* window, bool onTop);

} // namespace lumivast::platform
