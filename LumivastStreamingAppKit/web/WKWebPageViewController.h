#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/web/PagePreloadOverlay.h"
#include "LumivastStreamingAppKit/web/PageVideoController.h"
#include "LumivastStreamingAppKit/web/PopupWindowController.h"
#include "LumivastStreamingAppKit/web/StartURL.h"
#include "LumivastStreamingAppKit/web/TransparentWkWebViewDelegate.h"
#include "LumivastStreamingAppKit/web/VideosWebPlugin.h"
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/web/WebPagePresentationMode.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QWebEngineLoadingInfo;
class QWebEnginePage;

namespace quillet {
class QuilletController;
}

namespace lumivast {

namespace di {
class Resolver;
}

class BrowserWebPage;
class ChromeService;
class ContentSettingService;
class ContentViewerService;
class NavigationService;
class PIPService;
class SiteService;
class TransparentWKWebView;
class WorkspaceService;

// Shows one web page inside a main window: it builds the view around the page's web view and
// bridge (with the application's seven plug-ins), relays what the page does to the window's
// services, and carries the window's video commands to the page's scripts. What the page may
// do is its BrowserWebPage's to decide. While it is shown it is the window's content viewer.
//
// Life of a page:
//  - made with what it loads first and the window's services; nothing is built yet;
//  - loadViewIfNeeded() (showing the page calls it) builds the view: a grey container with
//    the web view (transparent until its first navigation finishes) in the given
//    configuration's profile or applicationWebProfile(), the bridge set up, the window's
//    services observed;
//  - each show registers the page as the window's content viewer, then loads the start URL
//    when the web view shows nothing yet (no URL, or "about:home"); a page without a start URL
//    (a pop-up's page) loads nothing itself;
//  - willBePopped(), closePopupContent() or destruction tear it down.
//
// What the page relays (the "tab only" ones only for WebPagePresentationMode::tab()):
//  - back/forward availability: the delegate's webPageStateDidChange (tab only);
//  - URL changes: the content viewer service's handleURLChange and the site service's selected
//    navigation for the browser tab, a local-file navigation for a "file:" URL when a
//    LocalFilesService is registered (tab only);
//  - the page title: the title of the window the web view is in;
//  - load progress, 0 to 100: the navigation service's progress centre, and the progress bar
//    of a PreloadViewController child.
//
// What the page may do (navigations, pop-ups, crashes, failed loads) its BrowserWebPage decides,
// with the workspace service and the resolver given here, from when the view is built until it
// is torn down; a page is hosted by a tab while it has a delegate. Each finished navigation
// posts "WebContentLoaded".
//
// Video is its video(): a PageVideoController, for which the page is the PageVideoHost, turns
// the content viewer's commands and the window's changes into calls of the page's scripts, keeps
// the state the videos plug-in reports and shows the video in a full-screen window when the page
// asks. The window's picture-in-picture state, browser video state and content settings
// (filters, the volume the user sets) reach it as they change, and again after each finished
// navigation.
//
// The overlay that covers the page while it first loads is its preloadOverlay(); each finished
// or failed load, each crash and each commit starts hiding it.
//
// Main thread only.
class WKWebPageViewController : public QWidget,
                                public WebPage,
                                public VideosWebPluginDelegate,
                                public TransparentWkWebViewDelegate,
                                public PopupContentClosable,
                                public Poppable,
                                public PageVideoHost {
    Q_OBJECT
public:
    // The window's services; every one is required.
    struct Services {
        std::shared_ptr<ContentViewerService> contentViewerService;
        std::shared_ptr<PIPService> pipService;
        std::shared_ptr<NavigationService> navigationService;
        std::shared_ptr<SiteService> siteService;
        std::shared_ptr<ContentSettingService> contentSettingService;
        std::shared_ptr<WorkspaceService> workspaceService;
        std::shared_ptr<ChromeService> chromeService;
    };

    // `configuration` is present for a page that hosts a pop-up. Optional services (user agent,
    // local files, geolocation, preferences, feature flags, the pop-up window opener) come from
    // `resolver`, the main container when none.
    WKWebPageViewController(std::optional<StartURL> startURL, WebPagePresentationMode presentationMode,
                            Services services, std::optional<WebViewConfiguration> configuration = std::nullopt,
                            std::shared_ptr<di::Resolver> resolver = nullptr, QWidget* parent = nullptr);
    ~WKWebPageViewController() override;

    // ---- view lifecycle
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_mainContentView != nullptr; }
    // Registers the page as the window's content viewer.
    void viewWillAppear();
    // Loads the start URL when the web view shows nothing yet, then tells the delegate.
    void viewDidAppear();

    // ---- WebPage
    QWidget* pageView() override { return this; }
    TransparentWKWebView* webView() const override;
    platform::WeakReference<WebPageDelegate> delegate() const override { return m_delegate; }
    void setDelegate(platform::WeakReference<WebPageDelegate> delegate) override { m_delegate = std::move(delegate); }
    void setDismissFunction(DismissFunction dismissFunction) override { m_dismissFunction = std::move(dismissFunction); }

    // ---- ContentViewer: the video's.
    ContentViewerVideoState videoContentState() const override { return m_video.videoContentState(); }
    void onContentViewerStateChange(StateChangeCallback callback) override
    {
        m_video.onContentViewerStateChange(std::move(callback));
    }
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override { return m_video.isVideoZoomed(); }
    std::optional<ContentViewerType> contentViewerKind() const override { return ContentViewerType::browser; }

    // ---- WebNavigationHandler
    // back: goes back, or when there is no history and the page is pushed asks the dismiss
    // function; forward, reload; togglePlayPause: the page's script. Nothing without a web view.
    void handleNavigation(WebNavigationAction action) override;
    // reload always; back/forward by the history (back also when pushed); togglePlayPause while
    // the page reports a video.
    bool canHandleNavigation(WebNavigationAction action) const override;

    // ---- VideosWebPluginDelegate: the video's.
    void videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate, bool isZoomable) override;
    void volumeDidChange(double volume, bool muted) override;

    // ---- TransparentWkWebViewDelegate: forwarded to the delegate.
    void webViewDraggingEntered() override;

    // ---- teardown
    // The web view stops, blanks itself ("about:blank"), drops its delegates and leaves the
    // page's view. Called by the pop-up window when it closes.
    void closePopupContent() override;
    // The web view stops, drops its delegates and leaves the page's view.
    void willBePopped() override;

    // ---- video (the page's script answers its commands; nothing without a web view)
    void pauseHostedVideos() override;
    PageVideoController& video() { return m_video; }

    // ---- load failures
    // Loads the error page for the message and URL into the web view; nothing without either,
    // or without a web view.
    void showErrorPage(const QString& message, const std::optional<platform::Url>& url);

    // ---- the overlay shown while the first page loads
    PagePreloadOverlay& preloadOverlay() { return m_preloadOverlay; }

    // ---- state
    const std::optional<StartURL>& startURL() const { return m_startURL; }
    // The maker has asked whether another application takes the start URL, and none did: the
    // page loads it without asking again. Off at first.
    void setStartURLDecided(bool decided) { m_startURLDecided = decided; }
    const WebPagePresentationMode& presentationMode() const { return m_presentationMode; }
    // The page sits above another in a navigation stack: "back" without history closes it.
    bool isPushed() const { return m_pushed; }
    void setPushed(bool pushed) { m_pushed = pushed; }
    // The page's request of its last main-frame navigation that was decided; kept through
    // failures.
    std::optional<platform::Url> currentMainFrameRequest() const;
    QWidget* mainContentView() const { return m_mainContentView; }

    // ---- PageVideoHost (the web view is WebPage's)
    quillet::QuilletController* quilletController() const override { return m_quilletController.get(); }
    // The page's web engine page, which the full-screen window borrows from the web view: ask
    // it, not webView()->page(), for what the page shows.
    QWebEnginePage* webEnginePage() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class BridgeDelegate;

    // building
    void createWebView(const std::function<void(TransparentWKWebView*)>& completion);
    void setUpWebView(TransparentWKWebView* webView);
    void viewDidLoad();
    void observeWebView();
    void invalidateObservations();
    void detachWebView(bool blank);
    void loadStartURL();
    // The window shows the page's title while the page is the window's front tab; the page
    // keeps it for when it comes to the front again.
    void setWindowTitle(const QString& title);
    void showWindowTitle() const;

    // relays
    void webViewURLDidChange(const QUrl& url);
    void webViewTitleDidChange(const QString& title);
    void webViewProgressDidChange(int progress);
    void webViewHistoryDidChange();

    // what the view shows of navigations
    void loadingDidChange(const QWebEngineLoadingInfo& info);
    void didCommitNavigation();
    void didFinishNavigation();
    void startPageDecisions();
    void dismiss();

    // given
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<ChromeService> m_chromeService;
    std::shared_ptr<WorkspaceService> m_workspaceService;
    std::shared_ptr<di::Resolver> m_resolver;
    std::optional<StartURL> m_startURL;
    bool m_startURLDecided = false;
    std::optional<WebViewConfiguration> m_wkWebConfiguration;
    WebPagePresentationMode m_presentationMode;

    // state
    bool m_pushed = false;
    QWidget* m_mainContentView = nullptr;
    QGridLayout* m_mainContentLayout = nullptr;
    platform::DisposeBag m_disposeBag;
    platform::WeakReference<WebPageDelegate> m_delegate;
    DismissFunction m_dismissFunction;
    QPointer<TransparentWKWebView> m_webView;
    QString m_windowTitle;
    QPointer<BrowserWebPage> m_page;
    std::unique_ptr<BridgeDelegate> m_bridgeDelegate;
    std::unique_ptr<quillet::QuilletController> m_quilletController;
    PageVideoController m_video;
    PagePreloadOverlay m_preloadOverlay;
    platform::NotificationToken m_pipServiceObserver;
    platform::NotificationToken m_contentSettingObserver;
    std::vector<QMetaObject::Connection> m_observations;
    std::vector<QMetaObject::Connection> m_navigationConnections;
    bool m_navigationInProgress = false;
    bool m_navigationCommitted = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WKWebPageViewController)

} // namespace lumivast
