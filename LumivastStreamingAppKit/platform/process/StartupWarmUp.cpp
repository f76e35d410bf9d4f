#include "LumivastStreamingAppKit/platform/process/StartupWarmUp.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/images/VectorImage.h"

#include <QFontDatabase>

#include <utility>

namespace lumivast::platform {

namespace {

// The vector icons the first window draws and their sizes in device-independent pixels. An
// icon missing here is drawn when the window asks for it, as any other.
const std::pair<const char*, int> firstWindowIcons[] = {
    // the toolbar
    {"back_chevron_button", 16}, {"forward_chevron_button", 16}, {"reload_button", 18}, {"vertical_dots", 18},
    {"slider_icon", 18}, {"pip_enter", 18},
    // the player's controls, made with the window though hidden
    {"back_chevron_button", 14}, {"vlc_play_button", 24}, {"chrome_skip_back_button", 20},
    {"skip_forward_10_button", 20}, {"folder_icon_tintable", 20}, {"vlc_volume_icon", 18},
    // the picture-in-picture controls
    {"pip_hide_windows", 18}, {"pip_off", 18},
};

} // namespace

void warmUpFirstWindowInBackground(qreal devicePixelRatio)
{
    // All of it is safe off the main thread: Qt guards the font database, and the icons are drawn
    // on images.
    BackgroundQueue::async([devicePixelRatio] {
        QFontDatabase::families();
        for (const auto& [name, size] : firstWindowIcons)
            vectorImagePixels(QString::fromLatin1(name), QSize(size, size) * devicePixelRatio);
    });
}

} // namespace lumivast::platform
