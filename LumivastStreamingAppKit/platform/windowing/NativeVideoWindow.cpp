/*
 * Compares Qt's platform name, so running through XWayland counts as X11 too.
 */
#include "LumivastStreamingAppKit/platform/windowing/NativeVideoWindow.h"

#include <QGuiApplication>

namespace lumivast::platform {

bool videoDrawsIntoNativeWindow()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

} // namespace lumivast::platform
