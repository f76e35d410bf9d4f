#pragma once

namespace lumivast {

// How a new main window opens.
enum class WindowMode {
    tab = 0,       // joins the window group it is opened from, and may open the channel selector by itself
    newWindow = 1, // stands alone; never opens the channel selector by itself
};

} // namespace lumivast
