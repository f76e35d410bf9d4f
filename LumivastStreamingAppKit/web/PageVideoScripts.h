#pragma once

#include <QString>

namespace lumivast {

// The script calls by which a web page drives the video inside it. The page's boot scripts
// define what they call (window.lumivast.videoController, lmv_videoSetting).
namespace PageVideoScripts {

// The shortest decimal text that reads back to the same value, with ".0" for whole numbers:
// 1.5 -> "1.5", 1 -> "1.0", 0.1f -> "0.1".
QString number(double value);
QString number(float value);

QString pause();                        // "window.lumivast.videoController.pause()"
QString play();                         // "window.lumivast.videoController.play()"
QString setPlaybackRate(float rate);    // "window.lumivast.videoController.setPlaybackRate(<rate>)"
QString jump(double seconds);           // "window.lumivast.videoController.jump(<seconds>)"
QString togglePlayPause();              // "lumivast.togglePlayPauseVideo();"

} // namespace PageVideoScripts

} // namespace lumivast
