/*
 * Decides what a web engine page may load, and what replaces a load that fails. Each navigation
 * request enters through acceptNavigationRequest(), and while the page is deciding it goes to the
 * workspace service, whose answer may come during the call or later. A late answer refuses the
 * request first and then repeats it through loadDecided(), which leaves an approval for the next
 * main-frame request to use up. Error pages are navigations too and take the same path, recognised
 * by the address that showErrorPage() stores. Work put off to the main queue holds the page by
 * QPointer, since the page may be gone by then.
 */
#include "LumivastStreamingAppKit/web/BrowserWebPage.h"

#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/web/PageLoadFailure.h"
#include "LumivastStreamingAppKit/web/PageNavigationPolicy.h"
#include "LumivastStreamingAppKit/web/UserAgentService.h"
#include "LumivastStreamingAppKit/web/WebPopupWindowOpener.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"

#include "LumivastDIKit/Container.h"

#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>

#include <utility>

namespace lumivast {

namespace {

// The engine's own user agent of a profile, kept before the first change.
const char* const engineUserAgentProperty = "lumivastEngineUserAgent";

QString describe(const std::optional<platform::Url>& url)
{
    return url ? url->absoluteString() : QStringLiteral("none");
}

// The engine asks for a site's root with its path ("/") whether or not it was written.
QUrl comparable(const QUrl& url)
{
    if (url.path().isEmpty() && !url.host().isEmpty()) {
        QUrl withPath = url;
        withPath.setPath(QStringLiteral("/"));
        return withPath;
    }
    return url;
}

} // namespace

BrowserWebPage::BrowserWebPage(QWebEngineProfile* profile, QObject* parent) : quillet::QuilletWebPage(profile, parent) {}

void BrowserWebPage::startDeciding(Deciding deciding)
{
    // Dropping the earlier connections first lets a second call replace the decisions; otherwise
    // each signal would be handled twice.
    stopDeciding();
    m_deciding = std::move(deciding);
    m_decisionConnections = {
        connect(this, &QWebEnginePage::loadingChanged, this, &BrowserWebPage::loadingDidChange),
        connect(this, &QWebEnginePage::renderProcessTerminated, this,
                [this](RenderProcessTerminationStatus status, int) {
                    // A renderer that ends normally is no crash and causes no reload.
                    if (status != NormalTerminationStatus)
                        renderProcessDidTerminate();
                }),
        connect(this, &QWebEnginePage::newWindowRequested, this, &BrowserWebPage::newWindowRequestedByPage),
    };
}

void BrowserWebPage::stopDeciding()
{
    // The connections go before m_deciding does, because newWindowRequestedByPage() reads
    // m_deciding without checking it.
    for (const QMetaObject::Connection& connection : m_decisionConnections)
        disconnect(connection);
    m_decisionConnections.clear();
    m_deciding.reset();
}

void BrowserWebPage::applyUserAgent(QWebEngineProfile* profile, const std::shared_ptr<di::Resolver>& resolver,
                                    const std::optional<platform::Url>& url)
{
    if (!profile)
        return;
    // Stored once per profile: after the first setHttpUserAgent() the profile reports the replaced
    // value, so saving again would lose the engine's own one, which is the fallback below.
    if (!profile->property(engineUserAgentProperty).isValid())
        profile->setProperty(engineUserAgentProperty, profile->httpUserAgent());
    const auto service = resolver ? resolver->require<UserAgentService>() : nullptr;
    profile->setHttpUserAgent(service ? service->userAgent(url) : profile->property(engineUserAgentProperty).toString());
}

// ---- navigation requests -----------------------------------------------------------------

bool BrowserWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    // The bridge is prepared for each request before the decision, also when nothing decides and
    // when the request is then refused.
    prepareBridgeForNavigation(url, isMainFrame);
    return m_deciding ? decideNavigation(url, type, isMainFrame) : true;
}

bool BrowserWebPage::decideNavigation(const QUrl& qurl, NavigationType type, bool isMainFrame)
{
    if (type == NavigationTypeRedirect)
        platform::standardOutput(QStringLiteral("Redirect ") + this->url().toString());

    // The error page stands for the address that failed.
    const bool isErrorPage = isMainFrame && m_errorPageAddress && qurl.scheme() == QLatin1String("data");
    // For an error page the service is asked about the failed address, which also becomes the
    // current request, so the data URL never shows up as the page's address there.
    const std::optional<platform::Url> url = platform::Url::fromQUrl(isErrorPage ? *m_errorPageAddress : qurl);
    // The stored address serves one main-frame request only; a later data: navigation is then
    // judged as itself.
    if (isMainFrame)
        m_errorPageAddress.reset();
    struct Decision {
        bool engineWaiting = true;
        std::optional<OpenAppResult> result;
    };
    // Shared with the callback, which may run after this function has returned. engineWaiting
    // tells it whether the return value can still carry the answer.
    const auto decision = std::make_shared<Decision>();
    QPointer<BrowserWebPage> self(this);
    QPointer<QWebEngineProfile> profile = this->profile();
    const std::shared_ptr<di::Resolver> resolver = m_deciding->resolver;

    const auto decided = [self, profile, resolver, url, qurl, isMainFrame, decision](OpenAppResult result) {
        if (isMainFrame) {
            if (self)
                self->setCurrentMainFrameRequest(url);
            // This needs only the profile, so the user agent is set even when the page was
            // destroyed before the answer came.
            applyUserAgent(profile, resolver, url);
        }
        // While openAppURL() is still running, the answer is just recorded, and the return
        // statements below turn it into the engine's reply.
        if (decision->engineWaiting) {
            decision->result = result;
            return;
        }
        // The engine could not wait for a sheet: a main-frame web address that no other
        // application took is loaded again, and let through when it comes back.
        if (self && isMainFrame && allowsNavigation(result, url) && isFollowableFromPage(platform::Url::fromQUrl(qurl))) {
            self->loadDecided(qurl);
        }
    };

    // The exchange empties the approval at each main-frame request, matching or not, so it never
    // lets a later one through. The result fail stands for "no other application took it", and as
    // engineWaiting is still true, decided() only updates the request and the user agent here.
    if (isMainFrame && std::exchange(m_approvedRequest, std::nullopt) == comparable(qurl)) {
        decided(OpenAppResult::fail);
        return true;
    }
    m_deciding->workspaceService->openAppURL(url, true, decided);
    // An answer from here on is late. For a web page the sequence is: result is empty, the request
    // is refused, decided() runs later and calls loadDecided(), and the repeated request matches
    // the approval above.
    decision->engineWaiting = false;
    // The error page loads only if the answer is already there and is fail; an empty result
    // compares unequal and refuses it.
    if (isErrorPage)
        return decision->result == OpenAppResult::fail;
    return decision->result && allowsNavigation(*decision->result, url);
}

void BrowserWebPage::loadDecided(const QUrl& url)
{
    // The approval has to be in place before load(), whose request comes back through
    // acceptNavigationRequest().
    m_approvedRequest = comparable(url);
    load(url);
}

void BrowserWebPage::setCurrentMainFrameRequest(const std::optional<platform::Url>& request)
{
    m_currentMainFrameRequest = request;
    platform::standardOutput(QStringLiteral("[WK] currentRequest ") + describe(request));
}

// ---- load failures -----------------------------------------------------------------------

void BrowserWebPage::loadingDidChange(const QWebEngineLoadingInfo& info)
{
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // The HTTP status is looked at before the load status: one with an error text leads to the
    // error page and gives no navigationDidFinish(), even if the engine calls the load a success.
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The engine shows a main-frame response before it can be refused: its error status
        // replaces it with the error page.
        if (const std::optional<QString> text = httpErrorText(info.errorCode())) {
            scheduleErrorPage(*text, platform::Url::fromQUrl(info.url()));
            return;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus)
            Q_EMIT navigationDidFinish();
        return;
    }
    if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
        Q_EMIT navigationDidFinish();
        return;
    }
    // Two lookups, from the engine's code to a URL-loading error and from that to its text. A
    // failure that either of them does not know shows no error page.
    const std::optional<int> code = urlErrorCode(info.errorCode());
    const std::optional<QString> text = code ? errorText(*code) : std::nullopt;
    if (!text)
        return;
    // The failed request as it stands when the page is shown.
    QPointer<BrowserWebPage> self(this);
    platform::MainQueue::asyncAfter(0.5, [self, message = *text] {
        if (self)
            self->showErrorPage(message, self->m_currentMainFrameRequest);
    });
}

void BrowserWebPage::scheduleErrorPage(const QString& message, const std::optional<platform::Url>& url)
{
    // Unlike the network failure above, the address is fixed now, so a navigation during the delay
    // does not change which address the error page names.
    QPointer<BrowserWebPage> self(this);
    platform::MainQueue::asyncAfter(0.5, [self, message, url] {
        if (self)
            self->showErrorPage(message, url);
    });
}

void BrowserWebPage::showErrorPage(const QString& message, const std::optional<platform::Url>& url)
{
    const std::optional<ErrorPage> page = makeErrorPage(message, url);
    if (!page)
        return;
    // Set before setHtml(), whose data: request decideNavigation() recognises by this address. It
    // is also the base URL of the page.
    m_errorPageAddress = QUrl(page->address);
    setHtml(page->html, *m_errorPageAddress);
}

// ---- crashes -----------------------------------------------------------------------------

void BrowserWebPage::renderProcessDidTerminate()
{
    platform::standardOutput(QStringLiteral("WebContent process has crashed. Trying to reload to restart it."));
    QPointer<BrowserWebPage> self(this);
    // Queued so that the reload starts after the engine's termination signal has returned.
    platform::MainQueue::async([self] {
        if (self)
            self->triggerAction(Reload);
    });
}

// ---- new windows -------------------------------------------------------------------------

void BrowserWebPage::newWindowRequestedByPage(QWebEngineNewWindowRequest& request)
{
    const std::optional<platform::Url> openerURL = platform::Url::fromQUrl(url());
    const std::optional<platform::Url> requestURL = platform::Url::fromQUrl(request.requestedUrl());
    // One arg() for all: a chained one reads the "%3A" of a percent-encoded address as its own.
    platform::standardOutput(QStringLiteral("createWebViewWith %1 %2 userInitiated: %3")
                                 .arg(QString::number(int(request.destination())), describe(requestURL),
                                      request.isUserInitiated() ? QStringLiteral("true") : QStringLiteral("false")));

    // m_deciding is set here, as this slot is connected only between startDeciding() and
    // stopDeciding().
    const PopupRoute route = routePopup(m_deciding->isHostedByTab(), openerURL, requestURL);
    if (route.kind == PopupRoute::Kind::refused) {
        platform::systemLog(QStringLiteral("Refused a pop-up to an address that is no web address: ")
                            + platform::quotedForLog(describe(route.url)));
        return;
    }
    // A route without an address loads nothing, and the request is left unanswered, so no window
    // opens either.
    if (route.kind == PopupRoute::Kind::loadInOpener) {
        if (route.url)
            loadLater(*route.url);
        return;
    }

    const auto opener = m_deciding->resolver->require<WebPopupWindowOpener>();
    if (!opener) {
        platform::systemLog(QStringLiteral("No window opens for the pop-up: no WebPopupWindowOpener is registered"));
        return;
    }
    // The pop-up gets the opener's profile, and with it the same cookies and user agent. If the
    // opener returns no page, the request stays unanswered.
    if (QWebEnginePage* popupPage = opener->openWindowForPopup(WebViewConfiguration{profile()}))
        request.openIn(popupPage);
}

void BrowserWebPage::loadLater(const platform::Url& url)
{
    // After the engine has heard that no window opens.
    QPointer<BrowserWebPage> self(this);
    platform::MainQueue::async([self, url] {
        if (self)
            self->load(url.toQUrl());
    });
}

QWebEnginePage* BrowserWebPage::createWindow(WebWindowType)
{
    return nullptr;
}

} // namespace lumivast
