// The page's navigation decisions, their results, pop-ups and load failures.
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/StartTrace.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/web/PageLoadFailure.h"
#include "LumivastStreamingAppKit/web/PageNavigationPolicy.h"
#include "LumivastStreamingAppKit/web/PageTitle.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/UserAgentService.h"
#include "LumivastStreamingAppKit/web/WebPopupWindowOpener.h"

#include "LumivastDIKit/Container.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace lumivast {

namespace {

// The engine's own user agent of a profile, kept before the first change.
const char* const engineUserAgentProperty = "lumivastEngineUserAgent";

QString describe(const std::optional<platform::Url>& url)
{
    return url ? url->absoluteString() : QStringLiteral("none");
}

} // namespace

void WKWebPageViewController::applyUserAgent(QWebEngineProfile* profile, const std::shared_ptr<di::Resolver>& resolver,
                                             const std::optional<platform::Url>& url)
{
    if (!profile)
        return;
    if (!profile->property(engineUserAgentProperty).isValid())
        profile->setProperty(engineUserAgentProperty, profile->httpUserAgent());
    const auto service = resolver ? resolver->require<UserAgentService>() : nullptr;
    // The engine keeps one user agent per profile: the last page's request sets it for all.
    profile->setHttpUserAgent(service ? service->userAgent(url) : profile->property(engineUserAgentProperty).toString());
}

// ---- navigation actions ------------------------------------------------------------------

bool WKWebPageViewController::decideNavigation(const QUrl& qurl, int navigationType, bool isMainFrame)
{
    if (navigationType == QWebEnginePage::NavigationTypeRedirect)
        platform::standardOutput(QStringLiteral("Redirect ") + (m_page ? m_page->url().toString() : QString()));

    // The error page stands for the address that failed.
    const bool isErrorPage = isMainFrame && m_errorPageAddress && qurl.scheme() == QLatin1String("data");
    const std::optional<platform::Url> url = platform::Url::fromQUrl(isErrorPage ? *m_errorPageAddress : qurl);
    if (isMainFrame)
        m_errorPageAddress.reset();
    struct Decision {
        bool engineWaiting = true;
        std::optional<OpenAppResult> result;
    };
    const auto decision = std::make_shared<Decision>();
    QPointer<WKWebPageViewController> self(this);
    QPointer<QWebEngineProfile> profile = m_page ? m_page->profile() : nullptr;
    const std::shared_ptr<di::Resolver> resolver = m_resolver;

    const auto decided = [self, profile, resolver, url, qurl, isMainFrame, decision](OpenAppResult result) {
        if (isMainFrame) {
            if (self)
                self->setCurrentMainFrameRequest(url);
            applyUserAgent(profile, resolver, url);
        }
        if (decision->engineWaiting) {
            decision->result = result;
            return;
        }
        // The engine could not wait for a sheet: a main-frame web address that no other
        // application took is loaded again, and let through when it comes back.
        if (self && isMainFrame && allowsNavigation(result, url) && isFollowableFromPage(platform::Url::fromQUrl(qurl))) {
            self->m_approvedRequest = qurl;
            if (self->m_page)
                self->m_page->load(qurl);
        }
    };

    if (isMainFrame && m_approvedRequest == qurl) {
        m_approvedRequest.reset();
        decided(OpenAppResult::fail);
        return true;
    }
    m_workspaceService->openAppURL(url, true, decided);
    decision->engineWaiting = false;
    if (isErrorPage)
        return decision->result == OpenAppResult::fail;
    return decision->result && allowsNavigation(*decision->result, url);
}

void WKWebPageViewController::setCurrentMainFrameRequest(const std::optional<platform::Url>& request)
{
    m_currentMainFrameRequest = request;
    platform::standardOutput(QStringLiteral("[WK] currentRequest ") + describe(request));
}

// ---- progress of a navigation ------------------------------------------------------------

void WKWebPageViewController::loadingDidChange(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_navigationInProgress = true;
        m_navigationCommitted = false;
        platform::standardOutput(QStringLiteral("[WK] didStartProvisionalNavigation ") + info.url().toString() + QLatin1Char(' ')
                                 + describe(m_currentMainFrameRequest));
        // Until its first page commits, a window is titled by the site it loads rather than left
        // untitled, which shows the program's file name.
        if (m_windowTitle.isEmpty() && !info.url().host().isEmpty()) {
            if (const std::optional<platform::Url> url = platform::Url::fromQUrl(info.url()))
                setWindowTitle(SiteIdentifier::displayNameFor(*url));
        }
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        platform::startTrace::markFirst("page: loaded");
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    platform::NotificationCenter::defaultCenter().post(platform::pageDidFinishLoadingNotification, this);
    m_navigationInProgress = false;
    hidePreloadView();

    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine shows a main-frame response before it can be refused: its error status
        // replaces it with the error page.
        if (const std::optional<QString> text = httpErrorText(info.errorCode())) {
            scheduleErrorPage(*text, platform::Url::fromQUrl(info.url()));
            return;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            didFinishNavigation();
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        didFinishNavigation();
        return;
    }
    const std::optional<int> code = urlErrorCode(info.errorCode());
    const std::optional<QString> text = code ? errorText(*code) : std::nullopt;
    if (!text)
        return;
    // The failed request as it stands when the page is shown.
    QPointer<WKWebPageViewController> self(this);
    platform::MainQueue::asyncAfter(0.5, [self, message = *text] {
        if (self)
            self->showErrorPage(message, self->m_currentMainFrameRequest);
    });
}

void WKWebPageViewController::didCommitNavigation()
{
    m_navigationCommitted = true;
    const std::optional<platform::Url> url = m_page ? platform::Url::fromQUrl(m_page->url()) : std::nullopt;
    platform::standardOutput(QStringLiteral("[WK] didCommit ") + describe(url) + QLatin1Char(' ')
                             + describe(m_currentMainFrameRequest));
    hidePreloadView();
    setWindowTitle(url ? SiteIdentifier::displayNameFor(*url) : QStringLiteral("..."));
}

void WKWebPageViewController::didFinishNavigation()
{
    WebContentLoadedNotification().post();
    if (m_page) {
        applyVideoFilter(m_contentSettingService->videoBrightness(), m_contentSettingService->saturation(),
                         m_contentSettingService->contrast(), m_contentSettingService->filterMode());
        updateAutoSizeVideoWhenZoomed();
        setPIPStyling(m_contentViewerService->browserVideoState().value());
        // The page paints its own background from now on. The engine can keep a page
        // transparent that turned opaque while it loaded (the chrome plug-in turns it white at
        // document interactive), and ignores a colour it already has: a change is forced.
        m_page->setBackgroundColor(Qt::transparent);
        m_page->setBackgroundColor(Qt::white);
        setWindowTitle(documentTitle(m_page->title(), m_page->url()).value_or(QString()));
    }
}

// ---- load failures -----------------------------------------------------------------------

void WKWebPageViewController::scheduleErrorPage(const QString& message, const std::optional<platform::Url>& url)
{
    QPointer<WKWebPageViewController> self(this);
    platform::MainQueue::asyncAfter(0.5, [self, message, url] {
        if (self)
            self->showErrorPage(message, url);
    });
}

void WKWebPageViewController::showErrorPage(const QString& message, const std::optional<platform::Url>& url)
{
    const std::optional<ErrorPage> page = makeErrorPage(message, url);
    if (!page || !m_webView || !m_page)
        return;
    m_errorPageAddress = QUrl(page->address);
    m_page->setHtml(page->html, *m_errorPageAddress);
}

void WKWebPageViewController::renderProcessDidTerminate()
{
    hidePreloadView();
    platform::standardOutput(QStringLiteral("WebContent process has crashed. Trying to reload to restart it."));
    QPointer<QWebEnginePage> page = m_page;
    platform::MainQueue::async([page] {
        if (page)
            page->triggerAction(QWebEnginePage::Reload);
    });
}

// ---- pop-ups -----------------------------------------------------------------------------

void WKWebPageViewController::newWindowRequested(QWebEngineNewWindowRequest& request)
{
    const std::optional<platform::Url> openerURL = m_page ? platform::Url::fromQUrl(m_page->url()) : std::nullopt;
    const std::optional<platform::Url> requestURL = platform::Url::fromQUrl(request.requestedUrl());
    // One arg() for all: a chained one reads the "%3A" of a percent-encoded address as its own.
    platform::standardOutput(QStringLiteral("createWebViewWith %1 %2 userInitiated: %3")
                                 .arg(QString::number(int(request.destination())), describe(requestURL),
                                      request.isUserInitiated() ? QStringLiteral("true") : QStringLiteral("false")));

    const PopupRoute route = routePopup(m_delegate.get() != nullptr, openerURL, requestURL);
    if (route.kind == PopupRoute::Kind::refused) {
        platform::systemLog(QStringLiteral("Refused a pop-up to an address that is no web address: ")
                            + platform::quotedForLog(describe(route.url)));
        return;
    }
    if (route.kind == PopupRoute::Kind::loadInOpener) {
        if (route.url)
            loadInPage(*route.url);
        return;
    }

    const auto opener = m_resolver->require<WebPopupWindowOpener>();
    if (!opener) {
        platform::systemLog(QStringLiteral("No window opens for the pop-up: no WebPopupWindowOpener is registered"));
        return;
    }
    if (QWebEnginePage* popupPage = opener->openWindowForPopup(WebViewConfiguration{m_page ? m_page->profile() : nullptr}))
        request.openIn(popupPage);
}

void WKWebPageViewController::loadInPage(const platform::Url& url)
{
    // After the engine has heard that no window opens.
    QPointer<QWebEnginePage> page = m_page;
    platform::MainQueue::async([page, url] {
        if (page)
            page->load(url.toQUrl());
    });
}

} // namespace lumivast
