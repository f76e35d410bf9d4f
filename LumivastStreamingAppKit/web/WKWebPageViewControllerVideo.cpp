// The page's video: commands to the page's scripts and the state they report.
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/web/ContentViewerService.h"
#include "LumivastStreamingAppKit/web/PageVideoScripts.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"

namespace lumivast {

void WKWebPageViewController::perform(const ContentViewerCommand& command)
{
    if (const ContentViewerCommand::PlaybackRate* rate = command.asPlaybackRate())
        setPlaybackRate(rate->rate);
    else if (const ContentViewerCommand::RelativeJump* jump = command.asRelativeJump())
        relativeJump(jump->seconds);
    else if (command.isPlay())
        playHostedVideos();
    else if (command.isPause())
        pauseHostedVideos();
    else if (command.isTogglePlayPause()) {
        if (m_videoContentState.isPlaying())
            pauseHostedVideos();
        else if (m_videoContentState.isPaused())
            playHostedVideos();
    }
}

void WKWebPageViewController::pauseHostedVideos()
{
    evaluate(PageVideoScripts::pause());
}

void WKWebPageViewController::playHostedVideos()
{
    evaluate(PageVideoScripts::play());
}

void WKWebPageViewController::setPlaybackRate(float rate)
{
    evaluate(PageVideoScripts::setPlaybackRate(rate));
}

void WKWebPageViewController::relativeJump(double seconds)
{
    evaluate(PageVideoScripts::jump(seconds));
}

void WKWebPageViewController::videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate, bool)
{
    m_videoContentState = !visible ? ContentViewerVideoState::noVideo()
                          : paused ? ContentViewerVideoState::paused(playbackRate)
                                   : ContentViewerVideoState::playing(playbackRate);
    notifyStateChange();
    if (const std::optional<platform::Url> url = m_page ? platform::Url::fromQUrl(m_page->url()) : std::nullopt)
        m_contentViewerService->recordVideoState(m_videoContentState, *url);
}

void WKWebPageViewController::volumeDidChange(double volume, bool muted)
{
    m_contentSettingService->updateVideoVolume(double(float(volume)), muted);
}

} // namespace lumivast
