#pragma once

#include <QKeySequence>

class QAction;
class QWidget;

namespace lumivast::platform {

// The program's shortcuts work whichever of its windows has the keyboard. A window tied to
// another one (a tool window's control bar, an accessory or pop-up window, the channel selector)
// has neither a menu bar nor the keys of the window it belongs to, and a window system may give
// it the keyboard of its own accord (Wayland does, to a window that just opened). So a key with
// Control or Alt that no widget of such a window took goes to its owner window: the enabled entry
// of the owner's menus (or of its own actions) with that shortcut runs, else the owner gets the
// key as if pressed there (Ctrl+P, the picture-in-picture key, is a window's own key).
//
// Installed once for the whole program; each call after the first does nothing. Main thread only.
void forwardShortcutsToOwnerWindows();

// The window at the end of a child window's chain of parent windows; the window itself for a
// window of its own.
QWidget* ownerWindow(QWidget* window);
// An enabled action of the window, or of its menu bar's menus, that the keys trigger.
QAction* shortcutAction(const QWidget* window, const QKeySequence& keys);

} // namespace lumivast::platform
