#include "LumivastStreamingAppKit/platform/StartupWarmUp.h"

#include "LumivastStreamingAppKit/platform/MainQueue.h"

#include <QFontDatabase>
#include <QImageReader>

namespace lumivast::platform {

void readFontsAndImageFormatsInBackground()
{
    // Both are safe off the main thread: Qt guards the font database and the plugin loader.
    BackgroundQueue::async([] {
        QFontDatabase::families();
        QImageReader::supportedImageFormats();
    });
}

} // namespace lumivast::platform
