#pragma once

#include <memory>

class QWidget;

namespace lumivast {

class PreferencesService;

// A window the user opens on its own (the preferences, the welcome tour, a message) while main
// windows are kept on top would open beneath them, in the window manager's lower layer, where
// it has the keyboard but cannot be seen. It is kept on top too while "keepWindowOnTop" is set,
// and follows the preference at once when it changes, for as long as the window exists. Being
// shown later than the main windows, it opens in front of them. Nothing without preferences.
// Main thread only.
void keepOnTopWithMainWindows(QWidget& window, const std::shared_ptr<PreferencesService>& preferences);

} // namespace lumivast
