/*
 * Drives the video in one page by sending script text through the host's bridge, and passes on
 * what the page reports. Commands and settings end in evaluate or evaluateReportingErrors. Reports
 * enter at videoStateDidChange, where PageVideoReports judges them and the controller applies the
 * outcome to its own state, the callback and the services. Both directions meet in applyPIPState,
 * which changes the zoom state and styles the page. Full-screen requests run apart from this,
 * around one owned window.
 */
#include "LumivastStreamingAppKit/web/PageVideoController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/PageVideoScripts.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WebFullScreenWindow.h"

#include "Quillet/QuilletController.h"

#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>

#include <cmath>
#include <limits>
#include <utility>

namespace lumivast {

namespace {

QString describe(const PIPState& state)
{
    if (state.isOff())
        return QStringLiteral("off");
    return state.mode() == PIPMode::theater ? QStringLiteral("on(theater)") : QStringLiteral("on(browser)");
}

} // namespace

PageVideoController::PageVideoController(PageVideoHost& host, ContentViewer& viewer,
                                         std::shared_ptr<ContentViewerService> contentViewerService,
                                         std::shared_ptr<PIPService> pipService,
                                         std::shared_ptr<ContentSettingService> contentSettingService)
    : m_host(host)
    , m_viewer(viewer)
    , m_contentViewerService(std::move(contentViewerService))
    , m_pipService(std::move(pipService))
    , m_contentSettingService(std::move(contentSettingService))
{
}

PageVideoController::~PageVideoController()
{
    // The window is a plain owning pointer and borrows the host's page, so it has to go while the
    // host still exists.
    closeFullScreenWindow();
}

// ---- commands ----------------------------------------------------------------------------

void PageVideoController::perform(const ContentViewerCommand& command)
{
    // At most one branch runs. Zoom shares the picture-in-picture path: zooming in acts as
    // theater, zooming out as off, and the PIPService is not told.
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
        // Goes by the last reported state. When that is neither playing nor paused, nothing is
        // sent to the page.
        if (m_videoContentState.isPlaying())
            pauseHostedVideos();
        else if (m_videoContentState.isPaused())
            playHostedVideos();
    }
}

void PageVideoController::pauseHostedVideos()
{
    evaluate(PageVideoScripts::pause());
}

void PageVideoController::playHostedVideos()
{
    evaluate(PageVideoScripts::play());
}

void PageVideoController::setPlaybackRate(float rate)
{
    evaluate(PageVideoScripts::setPlaybackRate(rate));
}

void PageVideoController::relativeJump(double seconds)
{
    evaluate(PageVideoScripts::jump(seconds));
}

void PageVideoController::togglePlayPause()
{
    evaluate(PageVideoScripts::togglePlayPause());
}

// ---- what the page reports ---------------------------------------------------------------

void PageVideoController::videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate, bool isZoomable)
{
    const VideoReportOutcome outcome =
        m_videoReports.report(visible, paused, playbackRate, isZoomable, QDateTime::currentDateTimeUtc());
    // Stored before the callback runs, so a listener that asks for videoContentState() gets the
    // new value.
    m_videoContentState = outcome.state;
    notifyStateChange();
    if (outcome.postPaused)
        postVideoStatus(*outcome.postPaused);
    if (outcome.forgetsZoomState)
        m_isVideoZoomed.reset();
    // Skipped when the service already says off, so a page that keeps reporting no video is not
    // restyled each time. applyPIPState styles the page and leaves the service's own state alone.
    if (outcome.endsPictureInPicture && !m_pipService->pipState().isOff())
        applyPIPState(PIPState::off());
    if (outcome.zoomAvailable)
        m_contentViewerService->isZoomAvailable().setValue(*outcome.zoomAvailable);

    // The state is recorded against the page's current address; without a page, or with an address
    // that does not convert, it is not recorded.
    QWebEnginePage* page = m_host.webEnginePage();
    if (const std::optional<platform::Url> url = page ? platform::Url::fromQUrl(page->url()) : std::nullopt)
        m_contentViewerService->recordVideoState(m_videoContentState, *url);
}

void PageVideoController::postVideoStatus(bool paused)
{
    WebViewVideoStatusNotification(paused).post();
}

void PageVideoController::volumeDidChange(double volume, bool muted)
{
    // Narrowing a number beyond the float range is undefined: such a number is as unusable as
    // infinity, which the service drops.
    const bool fitsFloat = std::isfinite(volume) && std::abs(volume) <= std::numeric_limits<float>::max();
    // The round trip through float drops the extra digits: 0.1 goes on as 0.10000000149011612. A
    // volume of 1e39, above the float maximum of about 3.4e38, or a NaN goes on as infinity.
    m_contentSettingService->updateVideoVolume(fitsFloat ? double(float(volume)) : std::numeric_limits<double>::infinity(),
                                               muted);
}

void PageVideoController::notifyStateChange()
{
    if (m_onContentViewerStateChange)
        m_onContentViewerStateChange(m_viewer);
}

// ---- styling and settings ----------------------------------------------------------------

void PageVideoController::applyPIPState(const PIPState& state)
{
    platform::standardOutput(QStringLiteral("pipState: ") + describe(state));
    const bool theater = state.mode() == PIPMode::theater;
    // Set and announced before the script is sent, because evaluate may do nothing: listeners
    // learn the zoom state even while the page has no web view.
    m_isVideoZoomed = theater;
    notifyStateChange();
    // Browser mode and off both remove the zoom; isOff() merely selects which text zoomOff
    // returns.
    evaluate(theater ? PageVideoScripts::zoomOn() : PageVideoScripts::zoomOff(state.isOff()));
}

void PageVideoController::setPIPStyling(BrowserVideoState state)
{
    evaluate(state == BrowserVideoState::zoomed ? PageVideoScripts::zoomOn() : PageVideoScripts::zoomOff(false));
}

void PageVideoController::updateAutoSizeVideoWhenZoomed()
{
    QWebEnginePage* page = m_host.webEnginePage();
    if (!m_host.webView() || !page)
        return;
    // None means the address has no usable host: nothing is sent, and the page's script keeps the
    // setting it has.
    if (const std::optional<bool> autoSize = autoSizeVideoWhenZoomed(platform::Url::fromQUrl(page->url())))
        evaluate(PageVideoScripts::setAutoSizeVideoWhenZoomed(*autoSize));
}

void PageVideoController::applyVideoFilter(double brightness, double saturation, double contrast, FilterMode filterMode)
{
    evaluateReportingErrors(PageVideoScripts::setFilter(brightness, saturation, contrast, filterMode));
}

void PageVideoController::applyVideoVolume(double volume)
{
    evaluateReportingErrors(PageVideoScripts::setVolume(volume));
    evaluate(PageVideoScripts::readPlayerVolume());
}

// ---- scripts -----------------------------------------------------------------------------

void PageVideoController::evaluate(const QString& script)
{
    quillet::QuilletController* bridge = m_host.quilletController();
    // A script sent without a web view or bridge is dropped, not queued, so settings have to be
    // applied again once the view exists.
    if (m_host.webView() && bridge)
        bridge->evaluateJavascript(script);
}

void PageVideoController::evaluateReportingErrors(const QString& script)
{
    quillet::QuilletController* bridge = m_host.quilletController();
    if (!m_host.webView() || !bridge)
        return;
    // The engine hands back no error: the script reports its own.
    const QString guarded = QStringLiteral("(function () { try { ") + script
                            + QStringLiteral("; return null; } catch (error) { return String(error); } })()");
    bridge->evaluateJavascript(guarded, [](const QVariant& result) {
        // Success returns null, which does not arrive as a string; a caught error does, because of
        // String(error).
        if (result.typeId() == QMetaType::QString)
            platform::standardOutput(QStringLiteral("evaluate js error: ") + result.toString());
    });
}

// ---- full screen -------------------------------------------------------------------------

void PageVideoController::fullScreenRequested(QWebEngineFullScreenRequest request)
{
    if (request.toggleOn()) {
        // Checked before any script runs, so the page's script is not told of entering when the
        // request is refused.
        if (m_fullScreenWindow) {
            request.reject();
            return;
        }
        evaluate(PageVideoScripts::willEnterFullScreen());
        request.accept();
        // A non-null pointer is what isShowingFullScreen() and the check above go by, so it is set
        // once the request is accepted.
        m_fullScreenWindow = new WebFullScreenWindow(m_host.webEnginePage(), m_host.webView());
        return;
    }
    // A request to leave is accepted even when no window is open; closing then has nothing to
    // delete.
    evaluate(PageVideoScripts::willExitFullScreen());
    request.accept();
    closeFullScreenWindow();
}

void PageVideoController::closeFullScreenWindow()
{
    // The member is cleared before the destructor runs, so code called during the deletion already
    // sees no full-screen window. Deleting null does nothing, which makes repeated calls harmless.
    delete std::exchange(m_fullScreenWindow, nullptr);
}

} // namespace lumivast
