/*
 * Weighs each report against what earlier ones left behind, the last paused flag and the time a
 * video was last seen, and returns what to do without doing it.
 */
#include "LumivastStreamingAppKit/web/PageVideoReports.h"

namespace lumivast {

VideoReportOutcome PageVideoReports::report(bool visible, bool paused, std::optional<float> playbackRate,
                                            bool isZoomable, const QDateTime& now)
{
    VideoReportOutcome outcome;
    if (visible) {
        m_lastVideoSeenDate = now;
        outcome.state = paused ? ContentViewerVideoState::paused(playbackRate) : ContentViewerVideoState::playing(playbackRate);
        // Reports without video leave m_videoPaused alone: a video that vanishes while playing and
        // comes back playing posts nothing.
        if (paused != m_videoPaused) {
            outcome.postPaused = paused;
            m_videoPaused = paused;
        }
        outcome.zoomAvailable = isZoomable;
        return outcome;
    }

    outcome.state = ContentViewerVideoState::noVideo();
    outcome.forgetsZoomState = true;
    if (m_lastVideoSeenDate) {
        // At 999 ms the outcome leaves zoomAvailable unset; at 1000 ms it goes on to end both. The
        // date is not refreshed here, so repeated empty reports do not prolong the grace period.
        if (m_lastVideoSeenDate->msecsTo(now) < 1000)
            return outcome;
        m_lastVideoSeenDate.reset();
    }
    outcome.endsPictureInPicture = true;
    outcome.zoomAvailable = false;
    return outcome;
}

} // namespace lumivast
