#pragma once

#include <QtGlobal>

namespace lumivast::platform {

// Reads the fonts on another thread, then draws the icons of the first window (its toolbar, the
// player's controls) at the screen's pixel density. The first window's texts and icons need all of
// it, and the main thread would otherwise do it while it builds the window; started before the web
// engine, the work is done while the engine starts.
void warmUpFirstWindowInBackground(qreal devicePixelRatio);

} // namespace lumivast::platform
