// What the view shows of the page's navigations: their progress, the window title, the
// settings a finished page is given.
#include "LumivastStreamingAppKit/web/WKWebPageViewController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/web/BrowserWebPage.h"
#include "LumivastStreamingAppKit/web/PageTitle.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"

#include <QWebEngineLoadingInfo>

namespace lumivast {

namespace {

QString describe(const std::optional<platform::Url>& url)
{
    return url ? url->absoluteString() : QStringLiteral("none");
}

} // namespace

// ---- progress of a navigation ------------------------------------------------------------

void WKWebPageViewController::loadingDidChange(const QWebEngineLoadingInfo& info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        m_navigationInProgress = true;
        m_navigationCommitted = false;
        platform::standardOutput(QStringLiteral("[WK] didStartProvisionalNavigation ") + info.url().toString() + QLatin1Char(' ')
                                 + describe(m_page->currentMainFrameRequest()));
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
    m_preloadOverlay.hidePreloadView();
}

void WKWebPageViewController::didCommitNavigation()
{
    m_navigationCommitted = true;
    const std::optional<platform::Url> url = m_page ? platform::Url::fromQUrl(m_page->url()) : std::nullopt;
    platform::standardOutput(QStringLiteral("[WK] didCommit ") + describe(url) + QLatin1Char(' ')
                             + describe(m_page ? m_page->currentMainFrameRequest() : std::nullopt));
    m_preloadOverlay.hidePreloadView();
    setWindowTitle(url ? SiteIdentifier::displayNameFor(*url) : QStringLiteral("..."));
}

void WKWebPageViewController::didFinishNavigation()
{
    WebContentLoadedNotification().post();
    if (m_page) {
        m_video.applyVideoFilter(m_contentSettingService->videoBrightness(), m_contentSettingService->saturation(),
                                 m_contentSettingService->contrast(), m_contentSettingService->filterMode());
        m_video.updateAutoSizeVideoWhenZoomed();
        m_video.setPIPStyling(m_contentViewerService->browserVideoState().value());
        // The page paints its own background from now on. The engine can keep a page
        // transparent that turned opaque while it loaded (the chrome plug-in turns it white at
        // document interactive), and ignores a colour it already has: a change is forced.
        m_page->setBackgroundColor(style::webPageView::standard().loadingPage);
        m_page->setBackgroundColor(style::webPageView::standard().loadedPage);
        setWindowTitle(documentTitle(m_page->title(), m_page->url()).value_or(QString()));
    }
}

void WKWebPageViewController::showErrorPage(const QString& message, const std::optional<platform::Url>& url)
{
    if (m_webView && m_page)
        m_page->showErrorPage(message, url);
}

} // namespace lumivast
