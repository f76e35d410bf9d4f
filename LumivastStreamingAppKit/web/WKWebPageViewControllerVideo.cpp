// The page's video: commands to the page's scripts, the state they report, zoom styling,
// filters, volume and full screen.
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/BrowserWebPage.h"
#include "LumivastStreamingAppKit/web/PageVideoScripts.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WebFullScreenWindow.h"

#include "Quillet/QuilletController.h"

#include <QWebEngineFullScreenRequest>

#include <cmath>
#include <limits>

namespace lumivast {

namespace {

QString describe(const PIPState& state)
{
    if (state.isOff())
        return QStringLiteral("off");
    return state.mode() == PIPMode::theater ? QStringLiteral("on(theater)") : QStringLiteral("on(browser)");
}

} // namespace

// ---- commands ----------------------------------------------------------------------------

void WKWebPageViewController::perform(const ContentViewerCommand& command)
{
    // At most one branch runs. A zoom command takes the picture-in-picture route: zooming in
    // applies on(theater) and zooming out applies off, so m_isVideoZoomed and the listeners are
    // updated along with the page.
    if (const ContentViewerCommand::PlaybackRate* rate = command.asPlaybackRate())
        setPlaybackRate(rate->rate);
    else if (const ContentViewerCommand::RelativeJump* jump = command.asRelativeJump())
        relativeJump(jump->seconds);
    else if (const ContentViewerCommand::Zoom* zoom = command.asZoom())
        applyPIPState(zoom->zoomIn ? PIPState::on(PIPMode::theater) : PIPState::off());
    else if (command.isPlay())
        playHostedVideos();
    else if (command.isPause())
        pauseHostedVideos();
    else if (command.isTogglePlayPause()) {
        // The toggle goes by the state the page last reported. While that is neither playing nor
        // paused, no script is sent.
        if (m_videoContentState.isPlaying())
            pauseHostedVideos();
        else if (m_videoContentState.isPaused())
            playHostedVideos();
    }
}

// Sends the script and leaves m_videoContentState alone; the new state arrives when the page
// reports it through videoStateDidChange().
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

// ---- what the page reports ---------------------------------------------------------------

void WKWebPageViewController::videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate,
                                                  bool isZoomable)
{
    // m_videoReports turns the raw report into a list of effects, which the rest of the method
    // carries out in order. The time is passed in as UTC, so a change of time zone or daylight
    // saving does not shift it.
    const VideoReportOutcome outcome =
        m_videoReports.report(visible, paused, playbackRate, isZoomable, QDateTime::currentDateTimeUtc());
    // Stored before the notification, so that a listener reading the state back gets the new one.
    m_videoContentState = outcome.state;
    notifyStateChange();
    if (outcome.postPaused)
        postVideoStatus(*outcome.postPaused);
    // Empty means the zoom is not known, which differs from false. This has to come before the
    // next step, where applyPIPState() may set a definite false that a later reset would wipe out.
    if (outcome.forgetsZoomState)
        m_isVideoZoomed.reset();
    // Without the check for off, a report could run the zoom-off script and notify the listeners
    // again although picture-in-picture had already ended.
    if (outcome.endsPictureInPicture && !m_pipService->pipState().isOff())
        applyPIPState(PIPState::off());
    // An empty value means no change: the service keeps what it has.
    if (outcome.zoomAvailable)
        m_contentViewerService->isZoomAvailable().setValue(*outcome.zoomAvailable);

    if (const std::optional<platform::Url> url = m_page ? platform::Url::fromQUrl(m_page->url()) : std::nullopt)
        m_contentViewerService->recordVideoState(m_videoContentState, *url);
}

void WKWebPageViewController::postVideoStatus(bool paused)
{
    WebViewVideoStatusNotification(paused).post();
}

void WKWebPageViewController::volumeDidChange(double volume, bool muted)
{
    // Narrowing a number beyond the float range is undefined: such a number is as unusable as
    // infinity, which the service drops.
    const bool fitsFloat = std::isfinite(volume) && std::abs(volume) <= std::numeric_limits<float>::max();
    // The volume is rounded to float precision, so 0.1 is passed on as about 0.1000000015. NaN, or
    // 1e39, which is above the float maximum of about 3.4e38, becomes infinity. The muted flag is
    // passed on in either case.
    m_contentSettingService->updateVideoVolume(fitsFloat ? double(float(volume)) : std::numeric_limits<double>::infinity(),
                                               muted);
}

// ---- styling and settings ----------------------------------------------------------------

void WKWebPageViewController::applyPIPState(const PIPState& state)
{
    platform::standardOutput(QStringLiteral("pipState: ") + describe(state));
    const bool theater = state.mode() == PIPMode::theater;
    // Set from the requested state before listeners are told and before the script is sent; it
    // does not wait for the page to confirm.
    m_isVideoZoomed = theater;
    notifyStateChange();
    // Outside theater mode the script is told whether picture-in-picture is off altogether: true
    // for off, false for on(browser).
    evaluate(theater ? PageVideoScripts::zoomOn() : PageVideoScripts::zoomOff(state.isOff()));
}

// Only restyles the page: unlike applyPIPState() it neither changes m_isVideoZoomed nor notifies,
// so it can be repeated for each newly loaded document.
void WKWebPageViewController::setPIPStyling(BrowserVideoState state)
{
    evaluate(state == BrowserVideoState::zoomed ? PageVideoScripts::zoomOn() : PageVideoScripts::zoomOff(false));
}

void WKWebPageViewController::updateAutoSizeVideoWhenZoomed()
{
    if (!m_webView || !m_page)
        return;
    // No value for this URL means no script is sent, and the page keeps its own setting.
    if (const std::optional<bool> autoSize = autoSizeVideoWhenZoomed(platform::Url::fromQUrl(m_page->url())))
        evaluate(PageVideoScripts::setAutoSizeVideoWhenZoomed(*autoSize));
}

void WKWebPageViewController::applyVideoFilter(double brightness, double saturation, double contrast, FilterMode filterMode)
{
    evaluateReportingErrors(PageVideoScripts::setFilter(brightness, saturation, contrast, filterMode));
}

void WKWebPageViewController::applyVideoVolume(double volume)
{
    evaluateReportingErrors(PageVideoScripts::setVolume(volume));
    evaluate(PageVideoScripts::readPlayerVolume());
}

// Wraps the script in a function that returns null on success and the error's text on a throw, so
// a string result always means failure. The script must parse as statements inside that function:
// a syntax error stops the whole wrapper from running, and a trailing line comment would swallow
// its end.
void WKWebPageViewController::evaluateReportingErrors(const QString& script)
{
    if (!m_webView || !m_quilletController)
        return;
    // The engine hands back no error: the script reports its own.
    const QString guarded = QStringLiteral("(function () { try { ") + script
                            + QStringLiteral("; return null; } catch (error) { return String(error); } })()");
    // The callback captures nothing, so a late answer does not need this object to be alive.
    m_quilletController->evaluateJavascript(guarded, [](const QVariant& result) {
        if (result.typeId() == QMetaType::QString)
            platform::standardOutput(QStringLiteral("evaluate js error: ") + result.toString());
    });
}

// ---- full screen -------------------------------------------------------------------------

void WKWebPageViewController::fullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn()) {
        // One window at a time: accepting a second request would overwrite the pointer to the
        // first window, which the exit branch has to delete.
        if (m_fullScreenWindow) {
            request.reject();
            return;
        }
        evaluate(PageVideoScripts::willEnterFullScreen());
        request.accept();
        m_fullScreenWindow = new WebFullScreenWindow(m_page, m_webView);
        return;
    }
    evaluate(PageVideoScripts::willExitFullScreen());
    request.accept();
    // The member is cleared before the window's destructor runs, so code reached from there
    // already sees no full-screen window. An exit without a window deletes null, which does
    // nothing.
    delete std::exchange(m_fullScreenWindow, nullptr);
}

} // namespace lumivast
