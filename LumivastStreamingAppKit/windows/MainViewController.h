#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/SiteIdentifier.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/windowing/TabViewController.h"
#include "LumivastStreamingAppKit/web/StartURL.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"
#include "LumivastStreamingAppKit/windows/AppTabViewController.h"

#include <QList>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

namespace lumivast {

namespace di {
class Resolver;
}

class AppProperties;
class ChromeService;
class ContentSettingService;
class ContentViewerService;
class NavigationService;
class PIPService;
class PersistenceService;
class SiteService;
class TransparentWKWebView;
class WebPage;
class WorkspaceService;

// The browser view controller that holds the main view controller: what the current page
// reports goes on up through it toward the window.
class MainViewControllerDelegate : public platform::WeaklyReferenced<MainViewControllerDelegate> {
public:
    virtual ~MainViewControllerDelegate() = default;

    // The back/forward state of the current page may have changed.
    virtual void mainViewControllerWebPageStateDidChange() = 0;
    // A drag entered the web view of a page of the tab.
    virtual void mainViewControllerWebViewDraggingEntered() = 0;
};

// The browsing area of one main window: a page stack without visible tabs that always holds a
// single AppTabViewController whose root item wraps the current web page, a
// WKWebPageViewController. It turns the window's navigations into pages:
//  - loading (see platform::TabViewController) opens the initial start URL;
//  - from its first appearance on, every request of the window's navigation service that the
//    window's content hands it (handleNavigationChange()) pauses the current page and then,
//    for a site that keeps history (an address the user typed, a title picked on the home
//    page), loads it into the current web page, whose Back then returns to what it showed:
//    the page decides, as of any address it goes to, whether another application takes it.
//    Any other site, or a local page, is asked of the workspace service here, and only when no
//    other application takes the URL (`fail`) a new page for it replaces the tab (a channel
//    gets a page of its own); that page does not ask again. On `success` or `cancel` the paused
//    page stays. A local-file navigation is not shown here: it writes
//    "WKWebPageViewController can't load local file <URL>" to standard output.
//
// The current page is the wrapped controller of the top container of the selected tab, when
// that is a WebPage; the ContentViewer calls go to it (no video, no zoom state and nothing
// without one), and the window's page commands are bound to it (see currentPageChange). The
// controller registers nothing with the content viewer service: a page registers itself when
// it is shown.
//
// Main thread only. Callbacks hold the controller weakly and do nothing once it is gone.
class MainViewController : public platform::TabViewController,
                           public ContentViewer,
                           public AppTabViewControllerDelegate {
    Q_OBJECT
public:
    // The window's services, shared with the rest of its service set and handed to every page;
    // every one is required.
    struct Services {
        std::shared_ptr<AppProperties> appProperties;
        std::shared_ptr<NavigationService> navigationService;
        std::shared_ptr<SiteService> siteService;
        std::shared_ptr<PersistenceService> persistenceService;
        std::shared_ptr<ContentViewerService> contentViewerService;
        std::shared_ptr<PIPService> pipService;
        std::shared_ptr<ContentSettingService> contentSettingService;
        std::shared_ptr<WorkspaceService> workspaceService;
        std::shared_ptr<ChromeService> chromeService;
        // The window opens on its home page (a new empty tab): no first page until a navigation
        // is requested.
        bool startsWithoutNavigation = false;
    };

    // `wkWebConfiguration` is present in a window opened for a page's pop-up: every page is made
    // in it, and the first page gets no start URL (the pop-up's content arrives through it).
    // The feature flags and the pages' optional services come from `resolver`, the main
    // container when none. Made by LVMainControllerFactory.
    MainViewController(Services services, std::optional<WebViewConfiguration> wkWebConfiguration,
                       std::shared_ptr<di::Resolver> resolver = nullptr, QWidget* parent = nullptr);
    ~MainViewController() override;

    const Services& services() const { return m_services; }
    const std::optional<WebViewConfiguration>& wkWebConfiguration() const { return m_wkWebConfiguration; }
    const std::shared_ptr<di::Resolver>& resolver() const { return m_resolver; }

    // Held weakly; none at first.
    MainViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<MainViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // How long a replaced web page is kept at most (see releaseReplacedPage()).
    static constexpr int replacedPageGraceMs = 10000;

    // The web view of the page installed last; none before the first page, and once Qt has
    // deleted it.
    TransparentWKWebView* webView() const;
    // Whether navigation requests are taken: from the first appearance on, and from the load in
    // a window that starts without navigation. Until then, the page loaded is the one asked for
    // at the load (initialNavigation()).
    bool takesNavigationRequests() const { return m_takesNavigationRequests; }

    // The selected tab item when it is an AppTabViewController.
    AppTabViewController* selectedAppTabViewController() const;
    WebPage* currentPage() const;
    // Fires each time another page becomes currentPage(), once it is in place.
    platform::PassthroughSubject<platform::Void> currentPageChange;

    // ---- what a page loads
    // The requested navigation of the navigation service (it may predate the window), else the
    // site service's selected navigation, else the production default site when
    // "inProductionMode" is on, the default site when it is off.
    Navigation initialNavigation() const;
    // None in a pop-up window, in a new empty tab until a navigation is requested, or when the
    // initial navigation has no URL. A "file" URL opens
    // the first stored channel (none without channels); a requested navigation's URL opens as
    // it is; the stored selection's URL opens the channel whose site it belongs to
    // (channelStartURL), else the URL itself.
    std::optional<StartURL> initialStartURL() const;
    // The first stored channel whose URL parses; none without one.
    std::optional<StartURL> firstChannelStartURL() const;
    // Of the channels whose URL has the same base domain as the URL's host (BaseDomain::matches,
    // wildcards included), as a site: the one whose URL is `openedAt` (the channel the page was
    // reached through), else the one whose URL is the URL itself, else the first in the given
    // order. So a deep page of a channel's site opens the channel's own URL, and of two channels
    // on one site the one the user left. A channel URL without host is compared by its whole
    // text; a channel whose URL does not parse is skipped. None when the URL has no host.
    static std::optional<StartURL> channelStartURL(const platform::Url& url, const QList<Channel>& channels,
                                                   const SiteURLLocalization& localization = SiteURLLocalization::current(),
                                                   const std::optional<platform::Url>& openedAt = std::nullopt);

    // Asks the workspace service about the start URL's URL (none without a start URL, which
    // the service answers `fail`); only on `fail` a new page for the start URL replaces the
    // tab, and loads it without asking again.
    void load(const std::optional<StartURL>& startURL, bool shouldTranslateItunesURL);
    // What a navigation request does (see the class comment); nothing until requests are taken.
    void handleNavigationChange(const Navigation& navigation);
    // The URL loads into the current web page, after what it shows, and the page alone decides
    // whether another application takes it; load() while there is no page.
    void loadKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL);

    // ---- ContentViewer, of the current page
    ContentViewerVideoState videoContentState() const override;
    // With a callback, the page gets one that calls it with this controller; without, the
    // page's is cleared. Nothing without a page.
    void onContentViewerStateChange(StateChangeCallback callback) override;
    void perform(const ContentViewerCommand& command) override;
    std::optional<bool> isVideoZoomed() const override;

    // ---- AppTabViewControllerDelegate
    // Passed to the delegate when the page is the current page.
    void appTabWebPageStateDidChange(AppTabViewController& tab, WebPage& page) override;
    // Passed to the delegate.
    void appTabWebViewDraggingEntered(AppTabViewController& tab) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear() override;
    // A replaced web page is kept, hidden, silent and no longer reporting, until the page shown
    // has loaded, or replacedPageGraceMs after the last replacement.
    void releaseReplacedPage(QWidget* page) override;

private:
    void installWebPage(const std::optional<StartURL>& startURL);
    void deleteReplacedPages();

    Services m_services;
    std::optional<WebViewConfiguration> m_wkWebConfiguration;
    std::shared_ptr<di::Resolver> m_resolver;
    QPointer<TransparentWKWebView> m_webView;
    QList<QPointer<QWidget>> m_replacedPages;
    QTimer m_replacedPagesGrace;
    platform::WeakReference<MainViewControllerDelegate> m_delegate;
    bool m_takesNavigationRequests = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, MainViewController)

} // namespace lumivast
