#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"

#include <QDateTime>

#include <optional>

namespace lumivast {

// What the page does after one report of its video.
struct VideoReportOutcome {
    ContentViewerVideoState state = ContentViewerVideoState::noVideo();
    // Post "WebViewVideoStatus" with this paused flag.
    std::optional<bool> postPaused;
    // The zoom state becomes unknown (no video).
    bool forgetsZoomState = false;
    // Picture-in-picture styling ends (when picture-in-picture is on).
    bool endsPictureInPicture = false;
    // Send this on the content viewer service's zoom availability.
    std::optional<bool> zoomAvailable;
};

// Turns the reports of the page's script into the page's video state. A video that is gone for
// less than a second keeps zoom availability and picture-in-picture styling, so a page that
// swaps its player does not drop out of picture-in-picture; a report without video a second or
// more after the last video ends them. "WebViewVideoStatus" is posted only when a visible
// video's paused flag changes (it starts paused, so a first playing report posts).
class PageVideoReports {
public:
    VideoReportOutcome report(bool visible, bool paused, std::optional<float> playbackRate, bool isZoomable,
                              const QDateTime& now);

    bool videoPaused() const { return m_videoPaused; }
    const std::optional<QDateTime>& lastVideoSeenDate() const { return m_lastVideoSeenDate; }

private:
    bool m_videoPaused = true;
    std::optional<QDateTime> m_lastVideoSeenDate;
};

} // namespace lumivast
