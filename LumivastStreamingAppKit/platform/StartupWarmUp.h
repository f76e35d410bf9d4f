#pragma once

namespace lumivast::platform {

// Reads the fonts and the image format plugins on another thread. The first window's texts
// and icons need both, and the main thread would otherwise read them while it builds the
// window; started before the web engine, the reading is done while the engine starts.
void readFontsAndImageFormatsInBackground();

} // namespace lumivast::platform
