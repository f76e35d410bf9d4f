#include "LumivastStreamingAppKit/windows/MainViewController.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/BaseDomain.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include <QTimer>
#include <QWebEnginePage>

#include <utility>

namespace lumivast {

MainViewController::MainViewController(Services services, std::optional<WebViewConfiguration> wkWebConfiguration,
                                       std::shared_ptr<di::Resolver> resolver, QWidget* parent)
    : platform::TabViewController(parent)
    , m_services(std::move(services))
    , m_wkWebConfiguration(std::move(wkWebConfiguration))
    , m_resolver(resolver ? std::move(resolver) : sharedMainContainer())
{
    m_replacedPagesGrace.setSingleShot(true);
    m_replacedPagesGrace.setInterval(replacedPageGraceMs);
    connect(&m_replacedPagesGrace, &QTimer::timeout, this, &MainViewController::deleteReplacedPages);
}

MainViewController::~MainViewController() = default;

TransparentWKWebView* MainViewController::webView() const
{
    return m_webView;
}

AppTabViewController* MainViewController::selectedAppTabViewController() const
{
    return qobject_cast<AppTabViewController*>(selectedViewController());
}

WebPage* MainViewController::currentPage() const
{
    const AppTabViewController* tab = selectedAppTabViewController();
    return tab ? tab->currentPage() : nullptr;
}

// ---- view lifecycle ----------------------------------------------------------------------

void MainViewController::viewDidLoad()
{
    platform::TabViewController::viewDidLoad();
    setTransitionOptions(TransitionOption::crossfade | TransitionOption::allowUserInteraction);
    tabView()->setAutoFillBackground(false);
    // With the translation on, as the page asks of every address it goes to: this question is
    // the start URL's only one.
    load(initialStartURL(), true);
    // A new tab shows its home page first: the browser is asked for its first page before it
    // ever appears.
    if (m_services.startsWithoutNavigation)
        m_takesNavigationRequests = true;
}

void MainViewController::viewDidAppear()
{
    platform::TabViewController::viewDidAppear();
    m_takesNavigationRequests = true;
}

// ---- what a page loads -------------------------------------------------------------------

Navigation MainViewController::initialNavigation() const
{
    const auto featureFlags = m_resolver->require<FeatureFlagsService>();
    const bool inProductionMode = featureFlags && featureFlags->isEnabled(QStringLiteral("inProductionMode"));
    if (const std::optional<Navigation>& requested = m_services.navigationService->requestedNavigation())
        return *requested;
    if (std::optional<Navigation> selected = m_services.siteService->selectedNavigation())
        return std::move(*selected);
    const AppProperties& appProperties = *m_services.appProperties;
    return Navigation::site(inProductionMode ? appProperties.defaultSiteProd() : appProperties.defaultSite(), true);
}

std::optional<StartURL> MainViewController::initialStartURL() const
{
    if (m_wkWebConfiguration)
        return std::nullopt;
    // A new empty tab shows its home page: nothing loads behind it until something is asked for.
    if (m_services.startsWithoutNavigation && !m_services.navigationService->requestedNavigation())
        return std::nullopt;
    const Navigation navigation = initialNavigation();
    const std::optional<platform::Url> url = navigation.url();
    if (!url)
        return std::nullopt;
    if (url->scheme() == QLatin1String("file"))
        return firstChannelStartURL();
    // Only a page coming back (the stored selection) returns to its channel's own address: an
    // address asked for now - a channel of the home page, a pick in the selector, an opened link
    // - opens as asked, even where another channel shares its site.
    if (m_services.navigationService->requestedNavigation())
        return StartURL::site(*url);
    const Navigation::Site* site = navigation.asSite();
    if (std::optional<StartURL> channel = channelStartURL(*url, m_services.persistenceService->getChannels(),
                                                          SiteURLLocalization::current(),
                                                          site ? site->channelURL : std::nullopt))
        return channel;
    return StartURL::site(*url);
}

std::optional<StartURL> MainViewController::firstChannelStartURL() const
{
    for (const Channel& channel : m_services.persistenceService->getChannels()) {
        if (std::optional<platform::Url> url = channel.channelURL.url())
            return StartURL::site(std::move(*url));
    }
    return std::nullopt;
}

std::optional<StartURL> MainViewController::channelStartURL(const platform::Url& url, const QList<Channel>& channels,
                                                            const SiteURLLocalization& localization,
                                                            const std::optional<platform::Url>& openedAt)
{
    const std::optional<BaseDomain> domain = BaseDomain::fromHost(url.host());
    if (!domain)
        return std::nullopt;
    std::optional<platform::Url> first;
    std::optional<platform::Url> samePage;
    for (const Channel& channel : channels) {
        const std::optional<platform::Url> channelURL = channel.channelURL.url(localization);
        if (!channelURL)
            continue;
        const std::optional<QString> host = channelURL->host();
        const std::optional<BaseDomain> channelDomain = BaseDomain::fromHost(host ? *host : channelURL->absoluteString());
        if (!channelDomain || !domain->matches(*channelDomain))
            continue;
        // Channels may share a site: the one the page was reached through, else the one that is
        // the page itself, else the first.
        if (openedAt && channelURL->absoluteString() == openedAt->absoluteString())
            return StartURL::site(*channelURL);
        if (!samePage && channelURL->absoluteString() == url.absoluteString())
            samePage = channelURL;
        if (!first)
            first = channelURL;
    }
    if (samePage)
        return StartURL::site(*samePage);
    if (first)
        return StartURL::site(*first);
    return std::nullopt;
}

// ---- loading -----------------------------------------------------------------------------

void MainViewController::load(const std::optional<StartURL>& startURL, bool shouldTranslateItunesURL)
{
    const std::optional<platform::Url> url = startURL ? std::optional<platform::Url>(startURL->url()) : std::nullopt;
    QPointer<MainViewController> self(this);
    m_services.workspaceService->openAppURL(url, shouldTranslateItunesURL, [self, startURL](OpenAppResult result) {
        // Another application took the URL, or the user declined: the paused page stays.
        if (!self || result != OpenAppResult::fail)
            return;
        self->installWebPage(startURL);
    });
}

void MainViewController::installWebPage(const std::optional<StartURL>& startURL)
{
    WKWebPageViewController::Services pageServices{
        m_services.contentViewerService, m_services.pipService,  m_services.navigationService,
        m_services.siteService,          m_services.contentSettingService, m_services.workspaceService,
        m_services.chromeService,
    };
    auto* page = new WKWebPageViewController(startURL, WebPagePresentationMode::tab(), std::move(pageServices),
                                             m_wkWebConfiguration, m_resolver);
    // load() has asked the workspace service: a second question would reach the user twice.
    page->setStartURLDecided(true);
    auto* tab = new AppTabViewController(page);
    tab->setAppTabDelegate(AppTabViewControllerDelegate::weakReference());
    page->setDelegate(tab->WebPageDelegate::weakReference());
    QPointer<MainViewController> self(this);
    page->setDismissFunction([self](WebPage&) {
        if (self)
            self->window()->close();
    });
    // The page builds its web view now, so that the window can reach it before it is shown.
    page->loadViewIfNeeded();
    setTabViewItems({tab});
    m_webView = page->webView();
    currentPageChange.send();
    if (m_replacedPages.isEmpty())
        return;
    // The shown page's load, not that of a page replaced since.
    const QPointer<WKWebPageViewController> shown(page);
    if (QWebEnginePage* engine = page->webEnginePage())
        connect(engine, &QWebEnginePage::loadFinished, this, [this, shown] {
            if (shown && currentPage() == shown.data())
                deleteReplacedPages();
        });
    m_replacedPagesGrace.start();
}

void MainViewController::releaseReplacedPage(QWidget* page)
{
    auto* tab = qobject_cast<AppTabViewController*>(page);
    auto* web = tab ? dynamic_cast<WKWebPageViewController*>(tab->currentPage()) : nullptr;
    if (!web) {
        TabViewController::releaseReplacedPage(page);
        return;
    }
    // A web view deleted while the page replacing it starts can leave that page undrawn until
    // the window is resized, so the old one waits; hidden, it must not be heard or report.
    tab->setAppTabDelegate({});
    if (QWebEnginePage* engine = web->webEnginePage()) {
        engine->triggerAction(QWebEnginePage::Stop);
        engine->setAudioMuted(true);
    }
    m_replacedPages << page;
}

void MainViewController::deleteReplacedPages()
{
    m_replacedPagesGrace.stop();
    for (const QPointer<QWidget>& page : std::exchange(m_replacedPages, {}))
        platform::deleteWidgetLater(page);
}

void MainViewController::loadKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL)
{
    const auto* shown = dynamic_cast<WKWebPageViewController*>(currentPage());
    QWebEnginePage* engine = shown ? shown->webEnginePage() : nullptr;
    if (!engine) {
        load(StartURL::site(url), shouldTranslateItunesURL);
        return;
    }
    // The page asks whether another application takes the address, as it does of every address
    // it goes to; asked here as well, the user would be asked twice.
    engine->load(url.toQUrl());
}

void MainViewController::handleNavigationChange(const Navigation& navigation)
{
    if (!m_takesNavigationRequests)
        return;
    if (WebPage* page = currentPage())
        page->pauseHostedVideos();
    if (const Navigation::Site* site = navigation.asSite()) {
        if (site->keepsHistory)
            loadKeepingHistory(site->url, site->shouldTranslateItunesURL);
        else
            load(StartURL::site(site->url), site->shouldTranslateItunesURL);
    } else if (const Navigation::Local* local = navigation.asLocal()) {
        load(StartURL::local(local->url), false);
    } else if (const Navigation::LocalFile* file = navigation.asLocalFile()) {
        const QString url = file->accessor ? file->accessor->url().absoluteString() : QString();
        platform::standardOutput(QStringLiteral("WKWebPageViewController can't load local file ") + url);
    }
}

// ---- ContentViewer -----------------------------------------------------------------------

ContentViewerVideoState MainViewController::videoContentState() const
{
    const WebPage* page = currentPage();
    return page ? page->videoContentState() : ContentViewerVideoState::noVideo();
}

void MainViewController::onContentViewerStateChange(StateChangeCallback callback)
{
    WebPage* page = currentPage();
    if (!page)
        return;
    if (!callback) {
        page->onContentViewerStateChange({});
        return;
    }
    const platform::WeakReference<ContentViewer> self = ContentViewer::weakReference();
    page->onContentViewerStateChange([self, callback = std::move(callback)](ContentViewer&) {
        if (ContentViewer* viewer = self.get())
            callback(*viewer);
    });
}

void MainViewController::perform(const ContentViewerCommand& command)
{
    if (WebPage* page = currentPage())
        page->perform(command);
}

std::optional<bool> MainViewController::isVideoZoomed() const
{
    const WebPage* page = currentPage();
    return page ? page->isVideoZoomed() : std::nullopt;
}

// ---- AppTabViewControllerDelegate --------------------------------------------------------

void MainViewController::appTabWebPageStateDidChange(AppTabViewController&, WebPage& page)
{
    if (&page != currentPage())
        return;
    if (MainViewControllerDelegate* delegate = m_delegate.get())
        delegate->mainViewControllerWebPageStateDidChange();
}

void MainViewController::appTabWebViewDraggingEntered(AppTabViewController&)
{
    if (MainViewControllerDelegate* delegate = m_delegate.get())
        delegate->mainViewControllerWebViewDraggingEntered();
}

} // namespace lumivast
