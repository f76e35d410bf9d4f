/*
 * Keeps what surrounds a window's tabs in step with the tab in front. The tab view's current
 * widget decides the toolbar mode and the viewer of the overlay controls, by comparison with the
 * views of the host's and the home page's coordinators; the window title asks the site service's
 * active tab first. Navigations go through showScreen, which sets both the active tab and the
 * current widget, so the two agree afterwards. Before the player comes forward, the page in front
 * and its selection are remembered, and leavePlayer uses them up on the way back.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentTabs.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentHomePage.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewControllerCoordinator.h"

#include <QStackedWidget>

namespace lumivast {

AppWindowContentTabs::AppWindowContentTabs(AppWindowContentHomePage& homePage, std::shared_ptr<SiteService> siteService,
                                           std::shared_ptr<ContentViewerService> contentViewerService, AppWindowContentTabsHost& host)
    : m_homePage(homePage), m_siteService(std::move(siteService)), m_contentViewerService(std::move(contentViewerService)), m_host(host)
{
}

// Defined here, where ContentViewerRelay is a complete type: the header only declares it, and the
// unique_ptr needs its destructor.
AppWindowContentTabs::~AppWindowContentTabs() = default;

QStackedWidget* AppWindowContentTabs::contentTabView() const
{
    // The cast also gives null for a null controller, so content that is not built yet needs no
    // check of its own.
    auto* content = qobject_cast<AppWindowContentViewController*>(m_host.tabsContentViewController());
    return content ? content->contentTabView() : nullptr;
}

QString AppWindowContentTabs::windowTitle() const
{
    if (m_siteService->activeTab() == SiteServiceTab::videoPlayer)
        return m_playerTitle;
    // The page behind the home page keeps its title for when it comes back.
    QStackedWidget* tabs = contentTabView();
    // The home page is asked about before the web view, because the browser may be waiting behind
    // it with a page title that does not belong to the window now.
    const auto home = m_homePage.coordinator();
    if (home && tabs && tabs->currentWidget() == tabViewController(home.get()))
        return QStringLiteral("New Tab");
    const TransparentWKWebView* webView = m_host.currentWebView();
    const QString title = webView ? webView->title() : QString();
    // An untitled window is shown by the program's file name; a tab on its home page, where no
    // page loads, is named as the menu entry that opens it.
    if (title.isEmpty() && home)
        return QStringLiteral("New Tab");
    return title;
}

QWidget* AppWindowContentTabs::tabViewController(const ViewControllerCoordinator* child) const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* controller = child ? child->viewController() : nullptr;
    // A view can exist without being among the tabs, for instance after removeScreen; then it
    // counts as none. A null child ends here too, so callers pass coordinators that may not be
    // built yet.
    if (!tabs || !controller || tabs->indexOf(controller) < 0)
        return nullptr;
    return controller;
}

ToolbarMode AppWindowContentTabs::toolbarMode() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* selected = tabs ? tabs->currentWidget() : nullptr;
    // With no tab selected, this return keeps the comparisons below from matching null with null:
    // a browser that has no tab would otherwise pass for the one in front.
    if (!selected)
        return ToolbarMode::homePage();
    if (selected == tabViewController(m_host.browserCoordinator().get()))
        return ToolbarMode::browser(true);
    if (selected == tabViewController(m_host.playerCoordinator().get()))
        return ToolbarMode::videoPlayer(true);
    return ToolbarMode::homePage();
}

void AppWindowContentTabs::showScreen(const ViewControllerCoordinator* child, SiteServiceTab tab)
{
    QWidget* controller = tabViewController(child);
    if (!controller)
        return;
    // The active tab is set before windowTitle() is asked below; with videoPlayer still active it
    // would answer with the file's name.
    m_siteService->setActiveTab(tab);
    contentTabView()->setCurrentWidget(controller);
    // Nothing here listens to the tab view's own change signal, so code that changes the current
    // widget has to rebind the overlay controls itself.
    bindPipControlsToSelectedTab();
    // A page titles the window as it comes to the front, and the player by its file; the home
    // page has no title of its own to give.
    if (tab == SiteServiceTab::homePage) {
        if (QWidget* window = m_host.tabsWindow())
            window->setWindowTitle(windowTitle());
    }
}

void AppWindowContentTabs::removeScreen(QWidget* page)
{
    // Call this only once the tab view is built, as it is used without a check.
    QStackedWidget* tabs = contentTabView();
    // Asked before the removal, because the stack picks another current widget by itself when it
    // loses the one in front. removeWidget() does not delete the page.
    const bool wasInFront = tabs->currentWidget() == page;
    tabs->removeWidget(page);
    if (wasInFront && tabs->count() > 0) {
        tabs->setCurrentIndex(0);
        bindPipControlsToSelectedTab();
    }
}

ContentViewer* AppWindowContentTabs::selectedTabViewer() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* selected = tabs ? tabs->currentWidget() : nullptr;
    if (!selected)
        return nullptr;
    // The local shared pointer ends with the return, so the result is good only as long as another
    // owner keeps the coordinator.
    if (const auto browser = m_host.browserCoordinator(); browser && selected == tabViewController(browser.get()))
        return browser.get();
    if (selected == tabViewController(m_host.playerCoordinator().get()))
        return m_host.playerViewController();
    if (const auto home = m_homePage.coordinator(); home && selected == tabViewController(home.get()))
        return home.get();
    return nullptr;
}

void AppWindowContentTabs::bindPipControlsToSelectedTab()
{
    PipControlsViewController* panel = m_host.pipControlsViewController();
    if (!panel)
        return;
    // The old viewer gets an empty closure while its relay still exists, since the assignment
    // below destroys that relay.
    if (ContentViewer* previous = panel->contentViewer())
        previous->onContentViewerStateChange({});
    ContentViewer* viewer = selectedTabViewer();
    // The panel holds a plain pointer and this object owns the relay, so the panel has to be given
    // the new one, or null for the blank page, right after the old one goes.
    m_pipControlsViewer = viewer ? std::make_unique<ContentViewerRelay>(*viewer, m_contentViewerService) : nullptr;
    panel->setContentViewer(m_pipControlsViewer.get());
    panel->bindContentViewer();
}

void AppWindowContentTabs::navigationDidChange(const Navigation& navigation)
{
    // Kept to tell afterwards whether the tab changed: going from a site to a file updates the
    // toolbar, going from one file to the next does not.
    const SiteServiceTab before = m_siteService->activeTab();
    if (navigation.asLocalFile()) {
        // Only the step from another tab to the player is remembered. After page, first file,
        // second file, Back returns to the page and not to the first file.
        if (!isPlayerInFront()) {
            QStackedWidget* tabs = contentTabView();
            QWidget* front = tabs ? tabs->currentWidget() : nullptr;
            const auto home = m_homePage.coordinator();
            const bool isPage = front
                                && (front == tabViewController(m_host.browserCoordinator().get())
                                    || (home && front == tabViewController(home.get())));
            // The blank page is no place to return to; null here makes canLeavePlayer() false.
            m_tabBeforePlayer = isPage ? front : nullptr;
            // Read before the player starts, because the site service names the file once it
            // plays.
            m_selectionBeforePlayer = m_siteService->storedSelectedNavigation();
            m_selectionURLBeforePlayer = m_siteService->selectedNavigationFullURL();
        }
        const auto player = m_host.playerCoordinator();
        if (player)
            player->start();
        showScreen(player.get(), SiteServiceTab::videoPlayer);
        // The page behind keeps its own title for when it comes back.
        m_playerTitle = navigation.displayName();
        if (QWidget* window = m_host.tabsWindow())
            window->setWindowTitle(m_playerTitle);
    } else {
        showScreen(m_host.browserCoordinator().get(), SiteServiceTab::browser);
    }
    if (m_siteService->activeTab() != before)
        updateToolbar();
    // The site service names a file only once it plays: until then the field would name the
    // page behind.
    if (navigation.asLocalFile())
        showAddressFieldTitle();
}

std::optional<QString> AppWindowContentTabs::addressFieldTitle() const
{
    if (isPlayerInFront())
        return m_playerTitle;
    return std::nullopt;
}

void AppWindowContentTabs::showAddressFieldTitle()
{
    AppWindowToolbarController* toolbar = m_host.tabsToolbarController();
    if (const std::optional<QString> title = addressFieldTitle(); toolbar && title)
        toolbar->setAddressFieldTitle(*title);
}

bool AppWindowContentTabs::canLeavePlayer() const
{
    QStackedWidget* tabs = contentTabView();
    // The QPointer turns null when the page is deleted, and the index check catches a page that
    // still exists but has left the tabs.
    return m_tabBeforePlayer && tabs && tabs->indexOf(m_tabBeforePlayer) >= 0;
}

void AppWindowContentTabs::leavePlayer()
{
    if (!canLeavePlayer())
        return;
    // As a site navigation does: the file stays loaded, paused.
    if (VLCPlayerViewController* player = m_host.playerViewController(); player && player->videoContentState().isPlaying())
        player->perform(ContentViewerCommand::pause());
    const auto home = m_homePage.coordinator();
    // Only the browser's or the home page's view is ever remembered, so whatever is not the home
    // page is the browser.
    if (home && m_tabBeforePlayer == tabViewController(home.get())) {
        m_homePage.show();
        // The browser's page titles the window as it comes forward; the home page does not.
        if (QWidget* window = m_host.tabsWindow())
            window->setWindowTitle(windowTitle());
    } else {
        showScreen(m_host.browserCoordinator().get(), SiteServiceTab::browser);
        // Done without comparing tabs, since the way back from the player changes the toolbar
        // mode. The home page's show() brings the toolbar along itself.
        updateToolbar();
        // What the window reopens, and its address field, are the page's again.
        if (m_selectionBeforePlayer)
            m_siteService->setSelectedNavigation(*m_selectionBeforePlayer, m_selectionURLBeforePlayer, SiteServiceTab::browser);
    }
    // Forgotten once used: a second call does nothing until a file brings the player forward
    // again.
    m_tabBeforePlayer = nullptr;
}

bool AppWindowContentTabs::isBrowserInFront() const
{
    QStackedWidget* tabs = contentTabView();
    const auto browser = m_host.browserCoordinator();
    return tabs && browser && tabs->currentWidget() == tabViewController(browser.get());
}

void AppWindowContentTabs::updateToolbar()
{
    if (AppWindowToolbarController* toolbar = m_host.tabsToolbarController())
        toolbar->update(toolbarMode());
}

bool AppWindowContentTabs::isPlayerInFront() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* player = tabViewController(m_host.playerCoordinator().get());
    return tabs && player && tabs->currentWidget() == player;
}

} // namespace lumivast
