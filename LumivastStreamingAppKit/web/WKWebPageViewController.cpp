/*
 * Hosts one web page: it builds the engine view on first show, joins it to the script bridge and
 * routes engine signals to the services, the delegate and the video and preload helpers. The show
 * event drives the sequence of building the view, connecting signals, registering as content
 * viewer and loading the start URL, so the signals are connected before the first request.
 * Callbacks handed to services hold a QPointer and check it. Teardown drops the address and title
 * signals first, then stops the page and lets go of the bridge.
 */
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFilesService.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/platform/process/Bundle.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/BrowserWebPage.h"
#include "LumivastStreamingAppKit/web/CSSWebPlugin.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/web/ChromeWebPlugin.h"
#include "LumivastStreamingAppKit/web/GeolocationWebPlugin.h"
#include "LumivastStreamingAppKit/web/HistoryWebPlugin.h"
#include "LumivastStreamingAppKit/web/LMVWKPreferences.h"
#include "LumivastStreamingAppKit/web/LocalPageIsolation.h"
#include "LumivastStreamingAppKit/web/PageTitle.h"
#include "LumivastStreamingAppKit/web/PreferencesWebPlugin.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WebProfile.h"
#include "LumivastStreamingAppKit/web/WebsiteDataStore.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include "Quillet/QuilletController.h"
#include "Quillet/ResourceDirectory.h"
#include "Quillet/TestPlugin.h"

#include <QAction>
#include <QGridLayout>
#include <QShowEvent>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

namespace lumivast {

// What the bridge controller hears for the page: its requests to be closed. Dialogs keep the
// bridge's own answers: alerts show nothing, confirmations are answered true at once and
// prompts with their default text.
class WKWebPageViewController::BridgeDelegate : public quillet::QuilletControllerDelegate {
public:
    // Holds the page weakly, because the bridge may still pass on a close request while the page
    // is going away.
    explicit BridgeDelegate(WKWebPageViewController* page) : m_page(page) {}

    void pageDidRequestClose() override
    {
        if (m_page)
            m_page->dismiss();
    }

private:
    QPointer<WKWebPageViewController> m_page;
};

// Only stores what it is given; no view or web page exists until the first show. m_video is built
// from the service members, not from the parameter, whose pointers have been moved out by then, so
// those members must be declared ahead of it.
WKWebPageViewController::WKWebPageViewController(std::optional<StartURL> startURL,
                                                 WebPagePresentationMode presentationMode, Services services,
                                                 std::optional<WebViewConfiguration> configuration,
                                                 std::shared_ptr<di::Resolver> resolver, QWidget* parent)
    : QWidget(parent)
    , m_contentViewerService(std::move(services.contentViewerService))
    , m_pipService(std::move(services.pipService))
    , m_navigationService(std::move(services.navigationService))
    , m_siteService(std::move(services.siteService))
    , m_contentSettingService(std::move(services.contentSettingService))
    , m_chromeService(std::move(services.chromeService))
    , m_workspaceService(std::move(services.workspaceService))
    , m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
    , m_startURL(std::move(startURL))
    , m_wkWebConfiguration(std::move(configuration))
    , m_presentationMode(presentationMode)
    , m_bridgeDelegate(std::make_unique<BridgeDelegate>(this))
    , m_video(*this, *this, m_contentViewerService, m_pipService, m_contentSettingService)
    , m_preloadOverlay(*this)
{
}

WKWebPageViewController::~WKWebPageViewController()
{
    // Done first, while the web page, its view and the members are all still there.
    m_video.closeFullScreenWindow();
    // The web view is a child widget, deleted by the QWidget destructor only after this class's
    // members are gone. Signals still connected at that point would run handlers on destroyed
    // members, so both sets of connections are cut here.
    invalidateObservations();
    for (const QMetaObject::Connection& connection : m_navigationConnections)
        disconnect(connection);
    if (m_page)
        m_page->stopDeciding();
    // A QPointer to this object is still set while its destructor runs, so the check inside the
    // callbacks would not hold them back. Releasing the observers is what ends the calls into
    // m_video.
    m_contentSettingObserver.reset();
    m_pipServiceObserver.reset();
    m_disposeBag.dispose();
    if (m_quilletController) {
        // The bridge was given the delegate as a raw pointer, so it is taken away before the
        // delegate dies with this object. The bridge itself goes while its page, a descendant
        // widget's child, still exists.
        m_quilletController->setDelegate(nullptr);
        m_quilletController->tearDown();
        m_quilletController.reset();
    }
    platform::standardOutput(QStringLiteral("Deinit WKWebPageViewController(0x%1)").arg(quintptr(this), 0, 16));
}

// ---- view lifecycle ----------------------------------------------------------------------

void WKWebPageViewController::loadViewIfNeeded()
{
    // The container doubles as the mark that the view was built, so later shows return here.
    if (m_mainContentView)
        return;
    auto* pageLayout = new QGridLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_mainContentView = new QWidget(this);
    m_mainContentView->setAutoFillBackground(true);
    QPalette palette = m_mainContentView->palette();
    palette.setColor(QPalette::Window, style::webPageView::standard().container);
    m_mainContentView->setPalette(palette);
    pageLayout->addWidget(m_mainContentView, 0, 0);
    m_mainContentLayout = new QGridLayout(m_mainContentView);
    m_mainContentLayout->setContentsMargins(0, 0, 0, 0);

    QPointer<WKWebPageViewController> self(this);
    createWebView([self](TransparentWKWebView* webView) {
        if (self)
            self->setUpWebView(webView);
    });
    // createWebView calls its completion before it returns, so m_webView is already set when
    // viewDidLoad gives it a delegate.
    viewDidLoad();
}

void WKWebPageViewController::createWebView(const std::function<void(TransparentWKWebView*)>& completion)
{
    platform::startTrace::mark("page: web view made");
    // A profile from the configuration wins; otherwise the page uses the application's own.
    QWebEngineProfile* profile =
        m_wkWebConfiguration && m_wkWebConfiguration->profile ? m_wkWebConfiguration->profile : applicationWebProfile();
    auto* webView = new TransparentWKWebView(m_mainContentView);
    // A page taken from start-up is given to the view as its child, as a new one is from the
    // outset, so the view deletes the page in either case.
    BrowserWebPage* page = takePageMadeAtStart(profile);
    if (page)
        page->setParent(webView);
    else
        page = new BrowserWebPage(profile, webView);
    if (profile == applicationWebProfile()) {
        // Before the page loads: the cache cleaner's store hears of every cookie pages set, and
        // has the page empty its storage when its site is cleared.
        applicationWebsiteDataStore()->watchPage(page);
    }
    // Settings and request interceptor are in place before the page joins the view and before
    // anything is loaded, so they hold for the first request too.
    LMVWKPreferences::apply(*page->settings());
    page->setUrlRequestInterceptor(new LocalPageRequestInterceptor(page));
    webView->setPage(page);
    m_page = page;

    const auto resourceDirectory = std::make_shared<quillet::BundleResourceDirectory>(platform::Bundle::main().root());
    // The video plugin reports back to this object through a weak reference, while this object
    // owns the bridge that receives the plugins. The CSS plugin and the bridge share one resource
    // directory.
    quillet::QuilletController::Plugins plugins{
        std::make_shared<quillet::TestPlugin>(),
        std::make_shared<ChromeWebPlugin>(m_chromeService, m_pipService),
        std::make_shared<VideosWebPlugin>(VideosWebPluginDelegate::weakReference()),
        std::make_shared<GeolocationWebPlugin>(m_resolver),
        std::make_shared<CSSWebPlugin>(resourceDirectory, m_resolver),
        std::make_shared<PreferencesWebPlugin>(m_resolver),
        std::make_shared<HistoryWebPlugin>(m_siteService),
    };
    platform::startTrace::mark("page: bridge");
    m_quilletController = std::make_unique<quillet::QuilletController>(
        page, m_bridgeDelegate.get(), std::move(plugins), resourceDirectory, platform::Bundle::main().shortVersion());
    // The bridge has to exist by now, because the completion calls setup on it.
    completion(webView);
    platform::startTrace::mark("page: web view set up");
}

void WKWebPageViewController::setUpWebView(TransparentWKWebView* webView)
{
    m_webView = webView;
    m_quilletController->setup(quillet::QuilletCustomization{});
    // Transparent until the first navigation finishes: the grey container shows meanwhile.
    m_page->setBackgroundColor(style::webPageView::standard().loadingPage);
    BrowserWebPage::applyUserAgent(m_page->profile(), m_resolver, std::nullopt);

    m_mainContentLayout->addWidget(webView, 0, 0);
    m_preloadOverlay.placeWebView(webView, *m_mainContentLayout);
    // Nothing has been loaded yet: the start URL is asked for later, in viewDidAppear. Connecting
    // here lets the handlers see that first navigation from its beginning.
    observeWebView();
    startPageDecisions();
}

void WKWebPageViewController::viewDidLoad()
{
    QPointer<WKWebPageViewController> self(this);
    // The returned observer is kept in a member, so the destructor can end the observation by
    // resetting it.
    m_pipServiceObserver = m_pipService->observe([self](const PIPState& state) {
        if (self)
            self->m_video.applyPIPState(state);
    });
    m_contentSettingObserver = m_contentSettingService->observe([self](ContentSettingService& service) {
        if (self)
            self->m_video.applyVideoFilter(service.videoBrightness(), service.saturation(), service.contrast(),
                                           service.filterMode());
    });
    // Goes into the dispose bag with the video state observer below; the destructor disposes of
    // both together.
    m_disposeBag.add(m_contentSettingService->userVolumeObserver().observe([self](const double& volume) {
        if (self)
            self->m_video.applyVideoVolume(volume);
    }));
    if (m_webView) {
        m_webView->setAcceptDrops(true);
        // A drag entering the view comes back to webViewDraggingEntered, which hands it on to the
        // page's own delegate.
        m_webView->setDelegate(TransparentWkWebViewDelegate::weakReference());
    }
    m_disposeBag.add(m_contentViewerService->browserVideoStateObserver().observe([self](const BrowserVideoState& state) {
        if (self)
            self->m_video.setPIPStyling(state);
    }));
}

void WKWebPageViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The page was not newly presented then, so it is neither registered nor loaded
    // again.
    if (event->spontaneous())
        return;
    // Builds the view only once, while the steps after it run on each non-spontaneous show. The
    // view must come first, since loadStartURL does nothing without it.
    loadViewIfNeeded();
    viewWillAppear();
    viewDidAppear();
    showWindowTitle();
}

void WKWebPageViewController::viewWillAppear()
{
    m_contentViewerService->registerContentViewer(*this);
}

void WKWebPageViewController::viewDidAppear()
{
    // The page, not the view: the view gives another page while the full-screen window has it.
    QUrl shown = m_page ? m_page->url() : QUrl();
    // A load under way counts: the engine gives its address as the requested URL until the page
    // commits, and the page can appear twice before that (the window shows, then its tab).
    if (shown.isEmpty() && m_page)
        shown = m_page->requestedUrl();
    // A tab shown again with a site in it keeps that site; the start URL is loaded only when the
    // page has no address, not even a requested one, or stands at "about:home".
    if (!m_webView || shown.isEmpty() || shown.toString() == QLatin1String("about:home"))
        loadStartURL();
    // Told on each appearance, whether or not a load was started.
    if (WebPageDelegate* delegate = m_delegate.get())
        delegate->webPageStateDidChange(*this);
}

void WKWebPageViewController::loadStartURL()
{
    if (!m_startURL || !m_webView || !m_page)
        return;
    // At once rather than from the main queue: a window that has just been shown has its first
    // paint waiting there, and the page's request would wait behind it.
    platform::startTrace::mark("page: load asked");
    // A local start is rebuilt from its path, so "/tmp/a.html" becomes a file URL; a site's URL is
    // passed on as it is.
    const QUrl url = m_startURL->isSite() ? m_startURL->url().toQUrl() : QUrl::fromLocalFile(m_startURL->url().path());
    if (m_startURLDecided)
        m_page->loadDecided(url);
    else
        m_page->load(url);
}

void WKWebPageViewController::setWindowTitle(const QString& title)
{
    // Kept even when the window cannot show it now: showEvent puts it up once the page is visible.
    m_windowTitle = title;
    showWindowTitle();
}

void WKWebPageViewController::showWindowTitle() const
{
    // A web view that was never placed is its own window: it is in no window. Behind another
    // tab (a file in the player) the window shows that tab's title.
    if (m_webView && m_webView->window() != m_webView && m_webView->isVisibleTo(m_webView->window()))
        m_webView->window()->setWindowTitle(m_windowTitle);
}

QWebEnginePage* WKWebPageViewController::webEnginePage() const
{
    return m_page;
}

std::optional<platform::Url> WKWebPageViewController::currentMainFrameRequest() const
{
    return m_page ? m_page->currentMainFrameRequest() : std::nullopt;
}

// ---- observation of the web view ---------------------------------------------------------

void WKWebPageViewController::observeWebView()
{
    if (!m_webView || !m_page)
        return;
    QPointer<WKWebPageViewController> self(this);
    // The signal's value is dropped, because the delegate receives the page itself and can ask
    // canHandleNavigation.
    const auto historyChanged = [self](bool) {
        if (self)
            self->webViewHistoryDidChange();
    };
    // Kept apart from the navigation connections because they end earlier: closing or popping
    // drops these before the page is stopped, while the others last until detachWebView has given
    // its last orders to the page.
    m_observations = {
        connect(m_page->action(QWebEnginePage::Back), &QAction::enabledChanged, this, historyChanged),
        connect(m_page->action(QWebEnginePage::Forward), &QAction::enabledChanged, this, historyChanged),
        connect(m_page, &QWebEnginePage::urlChanged, this, &WKWebPageViewController::webViewURLDidChange),
        connect(m_page, &QWebEnginePage::titleChanged, this, &WKWebPageViewController::webViewTitleDidChange),
        connect(m_page, &QWebEnginePage::loadProgress, this, &WKWebPageViewController::webViewProgressDidChange),
    };
    m_navigationConnections = {
        connect(m_page, &QWebEnginePage::loadingChanged, this, &WKWebPageViewController::loadingDidChange),
        connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
                [self](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    // A renderer that crashed or was killed may never report its load as finished,
                    // which would leave the preload cover up, so it is taken down here.
                    if (self && status != QWebEnginePage::NormalTerminationStatus)
                        self->m_preloadOverlay.hidePreloadView();
                }),
        connect(m_page, &BrowserWebPage::navigationDidFinish, this, &WKWebPageViewController::didFinishNavigation),
        connect(m_page, &QWebEnginePage::fullScreenRequested, this,
                [this](QWebEngineFullScreenRequest request) { m_video.fullScreenRequested(std::move(request)); }),
    };
}

void WKWebPageViewController::startPageDecisions()
{
    if (!m_page)
        return;
    QPointer<WKWebPageViewController> self(this);
    // The last entry is evaluated when the page calls it, not now, so a delegate set or lost later
    // counts. It answers false once this object is gone.
    m_page->startDeciding({m_workspaceService, m_resolver, [self] { return self && self->m_delegate.get() != nullptr; }});
}

void WKWebPageViewController::invalidateObservations()
{
    for (const QMetaObject::Connection& connection : m_observations)
        disconnect(connection);
    // Emptied so that a second call, such as the destructor's after a popup was closed, finds
    // nothing to disconnect.
    m_observations.clear();
}

void WKWebPageViewController::webViewHistoryDidChange()
{
    // Pages presented in other ways do not report their history to the delegate.
    if (!m_presentationMode.isTab())
        return;
    if (WebPageDelegate* delegate = m_delegate.get())
        delegate->webPageStateDidChange(*this);
}

void WKWebPageViewController::webViewURLDidChange(const QUrl& qurl)
{
    // The first address change of a navigation not yet marked as committed is taken as its commit.
    // This stands ahead of the tab check, so that pages in other presentation modes commit as
    // well.
    if (m_navigationInProgress && !m_navigationCommitted)
        didCommitNavigation();
    if (!m_presentationMode.isTab())
        return;
    const std::optional<platform::Url> url = platform::Url::fromQUrl(qurl);
    if (!url)
        return;
    m_contentViewerService->handleURLChange(*url);
    // Files are selected through an accessor from the local files service. Without that service
    // nothing is selected, but the branch still returns, so a file is never selected as a site.
    if (url->absoluteString().startsWith(QLatin1String("file:"))) {
        if (const auto localFiles = m_resolver->require<LocalFilesService>())
            m_siteService->setSelectedNavigation(Navigation::localFile(localFiles->makeFileAccessor(*url, std::nullopt)),
                                                 *url, SiteServiceTab::browser);
        return;
    }
    // A link followed keeps the address the page opened at: the channel it was reached through.
    std::optional<platform::Url> openedAt;
    // Stays empty for a page opened from a local file or without a start URL.
    if (m_startURL && m_startURL->isSite())
        openedAt = m_startURL->url();
    m_siteService->setSelectedNavigation(Navigation::site(*url, true, std::move(openedAt)), *url, SiteServiceTab::browser);
    // Sites differ in who sizes the zoomed video, so a move to another address can change the
    // answer.
    m_video.updateAutoSizeVideoWhenZoomed();
}

void WKWebPageViewController::webViewTitleDidChange(const QString& engineTitle)
{
    // When no title comes out of the engine's text, the window keeps the one it had.
    if (const std::optional<QString> title = documentTitle(engineTitle, m_page ? m_page->url() : QUrl()))
        setWindowTitle(*title);
}

void WKWebPageViewController::webViewProgressDidChange(int progress)
{
    // Both receivers get the engine's percentage unscaled: 42 goes to the observers as 42.0 and to
    // the preload cover as 42.
    m_navigationService->onProgessValueChangeObservationCenter().notify(double(progress), m_navigationService.get());
    m_preloadOverlay.setProgress(progress);
}

// ---- content viewer and navigation actions -----------------------------------------------

void WKWebPageViewController::perform(const ContentViewerCommand& command)
{
    m_video.perform(command);
}

void WKWebPageViewController::pauseHostedVideos()
{
    m_video.pauseHostedVideos();
}

void WKWebPageViewController::videoStateDidChange(bool visible, bool paused, std::optional<float> playbackRate,
                                                  bool isZoomable)
{
    m_video.videoStateDidChange(visible, paused, playbackRate, isZoomable);
}

void WKWebPageViewController::volumeDidChange(double volume, bool muted)
{
    m_video.volumeDidChange(volume, muted);
}

void WKWebPageViewController::handleNavigation(WebNavigationAction action)
{
    if (!m_webView || !m_page)
        return;
    switch (action) {
    case WebNavigationAction::back:
        // The page's own history comes first. Only when that is used up does a pushed page dismiss
        // itself; a page that was not pushed does nothing.
        if (m_page->history()->canGoBack())
            m_page->triggerAction(QWebEnginePage::Back);
        else if (m_pushed)
            dismiss();
        break;
    case WebNavigationAction::forward:
        m_page->triggerAction(QWebEnginePage::Forward);
        break;
    case WebNavigationAction::reload:
        m_page->triggerAction(QWebEnginePage::Reload);
        break;
    case WebNavigationAction::togglePlayPause:
        m_video.togglePlayPause();
        break;
    }
}

bool WKWebPageViewController::canHandleNavigation(WebNavigationAction action) const
{
    switch (action) {
    case WebNavigationAction::back:
        // Has to follow the same rule as the back case in handleNavigation: a pushed page with no
        // history can still go back, because it is then dismissed.
        return m_webView && m_page && (m_page->history()->canGoBack() || m_pushed);
    case WebNavigationAction::forward:
        return m_webView && m_page && m_page->history()->canGoForward();
    case WebNavigationAction::reload:
        return true;
    case WebNavigationAction::togglePlayPause:
        // Depends on the last known video state rather than on the web page, so it turns true only
        // once a video is known.
        return m_video.videoContentState().hasVideo();
    }
    return false;
}

void WKWebPageViewController::webViewDraggingEntered()
{
    if (WebPageDelegate* delegate = m_delegate.get())
        delegate->webViewDraggingEntered();
}

void WKWebPageViewController::dismiss()
{
    // How the page goes away is up to whoever set the function. With none set, a close request
    // from a script, or going back on a pushed page, has no effect.
    if (m_dismissFunction)
        m_dismissFunction(*this);
}

// ---- teardown ----------------------------------------------------------------------------

void WKWebPageViewController::detachWebView(bool blank)
{
    if (!m_webView)
        return;
    if (m_page) {
        m_page->triggerAction(QWebEnginePage::Stop);
        // Stopping ends only a load under way; a document already shown would go on running its
        // scripts and sound. Loading the blank page replaces that document.
        if (blank)
            m_page->load(QUrl(QStringLiteral("about:blank")));
    }
    for (const QMetaObject::Connection& connection : m_navigationConnections)
        disconnect(connection);
    m_navigationConnections.clear();
    if (m_page)
        m_page->stopDeciding();
    // From here on, a close request from the page's scripts no longer leads to dismiss.
    if (m_quilletController)
        m_quilletController->setDelegate(nullptr);
    // Out of the page's view; the page still owns it.
    m_mainContentLayout->removeWidget(m_webView);
    m_webView->hide();
}

void WKWebPageViewController::closePopupContent()
{
    // Must come before the blanking: otherwise the change to "about:blank" would arrive as an
    // ordinary address and title change and could reach the window title.
    invalidateObservations();
    detachWebView(true);
}

void WKWebPageViewController::willBePopped()
{
    platform::standardOutput(QStringLiteral("will be popped"));
    invalidateObservations();
    // The document is not replaced here, unlike when a popup closes: the load is stopped and the
    // view taken out of the layout and hidden, with the page left at its address.
    detachWebView(false);
}

TransparentWKWebView* WKWebPageViewController::webView() const
{
    return m_webView;
}

} // namespace lumivast
