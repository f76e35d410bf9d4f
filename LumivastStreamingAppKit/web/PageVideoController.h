#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/web/PageVideoReports.h"

#include <QString>

#include <memory>
#include <optional>

class QWebEngineFullScreenRequest;
class QWebEnginePage;

namespace quillet {
class QuilletController;
}

namespace lumivast {

enum class FilterMode;

class ContentSettingService;
class ContentViewerService;
class PIPService;
class PIPState;
class TransparentWKWebView;
class WebFullScreenWindow;

// What the video needs of the page that shows it. Each may be none: before the page's view is
// built, and after it is torn down.
class PageVideoHost {
public:
    virtual ~PageVideoHost() = default;

    // Scripts run only while the page has a web view.
    virtual TransparentWKWebView* webView() const = 0;
    // The page the web view shows, or the full-screen window borrows.
    virtual QWebEnginePage* webEnginePage() const = 0;
    // The bridge the scripts run through.
    virtual quillet::QuilletController* quilletController() const = 0;
};

// The video inside one web page, for the page (a WKWebPageViewController) that owns it: the
// window's video commands and settings become calls of the page's scripts (PageVideoScripts),
// the videos plug-in's reports become the page's content viewer state (PageVideoReports), and a
// page that puts its video in full screen gets a full-screen window.
//
// Scripts run through the host's bridge while it has a web view; without one a command does
// nothing, but the zoom state still changes and is reported. Each change of the state it keeps
// (the video state, the zoom state) calls the state-change callback with the page's content
// viewer. "WebViewVideoStatus" is posted with {"paused"} when a video's paused flag changes.
//
// Main thread only.
class PageVideoController {
public:
    // `host` and `viewer` are the owning page, which outlives the controller.
    PageVideoController(PageVideoHost& host, ContentViewer& viewer, std::shared_ptr<ContentViewerService> contentViewerService,
                        std::shared_ptr<PIPService> pipService, std::shared_ptr<ContentSettingService> contentSettingService);
    ~PageVideoController();
    PageVideoController(const PageVideoController&) = delete;
    PageVideoController& operator=(const PageVideoController&) = delete;

    // ---- state
    ContentViewerVideoState videoContentState() const { return m_videoContentState; }
    // Unknown until picture-in-picture or a zoom command sets it, and again when the video goes.
    std::optional<bool> isVideoZoomed() const { return m_isVideoZoomed; }
    void onContentViewerStateChange(ContentViewer::StateChangeCallback callback)
    {
        m_onContentViewerStateChange = std::move(callback);
    }

    // ---- commands (the page's script answers them)
    // Play, pause, rate, jump and zoom; toggling pauses a playing video and plays a paused one.
    void perform(const ContentViewerCommand& command);
    void pauseHostedVideos();
    void playHostedVideos();
    void setPlaybackRate(float rate);
    void relativeJump(double seconds);
    // The page's own toggle, whatever state it last reported (the navigation action's).
    void togglePlayPause();

    // ---- what the videos plug-in reports
    void videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate, bool isZoomable);
    // The page's own volume and mute state go to the content setting service (the mute state
    // first, the volume at single precision; a number beyond that range counts as no number);
    // nothing goes back to the page.
    void volumeDidChange(double volume, bool muted);

    // ---- styling and settings
    // Picture-in-picture: theater zooms the page to its video (isVideoZoomed true), browser and
    // off show the whole page (false).
    void applyPIPState(const PIPState& state);
    // The browser video state's zoom styling; isVideoZoomed does not change.
    void setPIPStyling(BrowserVideoState state);
    // Tells the page's script whether to size the zoomed video (autoSizeVideoWhenZoomed).
    void updateAutoSizeVideoWhenZoomed();
    void applyVideoFilter(double brightness, double saturation, double contrast, FilterMode filterMode);
    // The volume the user set; then reads the tab's "yt-player-volume" item.
    void applyVideoVolume(double volume);

    // ---- full screen
    // The page's request to show its video in full screen or to leave it: the page's scripts
    // hear of it first, then the web view's page moves into a full-screen window or back. A
    // second request to enter is refused.
    void fullScreenRequested(QWebEngineFullScreenRequest request);
    // Whether the page's video shows in the full-screen window.
    bool isShowingFullScreen() const { return m_fullScreenWindow != nullptr; }
    // Closes the full-screen window without telling the page's scripts, handing the page back
    // to its web view: for the owner's teardown.
    void closeFullScreenWindow();

private:
    void evaluate(const QString& script);
    // Evaluates the script and writes "evaluate js error: <error>" when it throws.
    void evaluateReportingErrors(const QString& script);
    void notifyStateChange();
    void postVideoStatus(bool paused);

    PageVideoHost& m_host;
    ContentViewer& m_viewer;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;

    PageVideoReports m_videoReports;
    ContentViewerVideoState m_videoContentState = ContentViewerVideoState::noVideo();
    std::optional<bool> m_isVideoZoomed;
    ContentViewer::StateChangeCallback m_onContentViewerStateChange;
    WebFullScreenWindow* m_fullScreenWindow = nullptr;
};

} // namespace lumivast
