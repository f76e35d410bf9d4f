#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>

#include <optional>

namespace lumivast {

enum class FilterMode;

// The script calls by which a web page drives the video inside it. The page's boot scripts
// define what they call (window.lumivast, lmv_videoSetting, __VideosWebPlugin__).
namespace PageVideoScripts {

// The shortest decimal text that reads back to the same value, with ".0" for whole numbers:
// 1.5 -> "1.5", 1 -> "1.0", 0.1f -> "0.1" (single precision), 0.1 -> "0.1".
QString number(double value);
QString number(float value);

QString pause();                        // "window.lumivast.videoController.pause()"
QString play();                         // "window.lumivast.videoController.play()"
QString setPlaybackRate(float rate);    // "window.lumivast.videoController.setPlaybackRate(<rate>)"
QString jump(double seconds);           // "window.lumivast.videoController.jump(<seconds>)"
QString togglePlayPause();              // "lumivast.togglePlayPauseVideo();"

// The page shows only its video (the "lmv_PIP" class on the document element), or all of
// itself again. Turning it off when picture-in-picture ends writes no blank after the ";".
QString zoomOn();
QString zoomOff(bool afterPictureInPicture);
// Whether the zoomed video is sized by the application (true) or by the site itself.
QString setAutoSizeVideoWhenZoomed(bool autoSize);
// "lmv_videoSetting.setFilter(<b>,<s>, <c>,<true|false>)": true filters the videos only.
QString setFilter(double brightness, double saturation, double contrast, FilterMode mode);
QString setVolume(double volume);       // "lmv_videoSetting.setVolume(<v>)"
QString readPlayerVolume();             // the tab's "yt-player-volume" storage item
QString willEnterFullScreen();          // "lmv_videoSetting.willEnterFullScreen()"
QString willExitFullScreen();           // "lmv_videoSetting.willExitFullScreen()"

} // namespace PageVideoScripts

// Sites whose players size their zoomed video themselves: the base domains amazon, youtube,
// hulu, netflix, showtimeanytime, showtime, apple, disneyplus, peacocktv and paramountplus,
// under any top-level domain. None without a URL or host; false for those sites; true for
// every other site.
std::optional<bool> autoSizeVideoWhenZoomed(const std::optional<platform::Url>& url);

} // namespace lumivast
