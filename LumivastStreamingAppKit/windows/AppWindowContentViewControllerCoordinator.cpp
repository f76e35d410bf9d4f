#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/widgets/KeyboardStandIns.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/BlankPageViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"

#include <QStackedWidget>

namespace lumivast {

namespace {

constexpr char kInProductionMode[] = "inProductionMode";

} // namespace

AppWindowContentViewControllerCoordinator::AppWindowContentViewControllerCoordinator(
    std::shared_ptr<AppWindowContentControllerFactory> factory)
    : m_factory(std::move(factory)),
      m_preferencesService(m_factory->preferencesService()),
      m_appProperties(m_factory->appProperties()),
      m_featureFlagsService(m_factory->featureFlagsService()),
      m_appTraceService(m_factory->appTraceService()),
      m_navigationService(m_factory->navigationService()),
      m_siteService(m_factory->siteService()),
      m_pipService(m_factory->pipService()),
      m_contentViewerService(m_factory->contentViewerService()),
      m_workspaceService(m_factory->workspaceService()),
      m_menuItemService(m_factory->menuItemService()),
      m_windowController(m_factory->windowController()),
      m_menus(m_menuItemService, m_preferencesService, m_pipService),
      m_accessories(childCoordinators, m_factory, m_pageCommands, m_menus)
{
    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    m_navigationService->setNavigationHandler([weakSelf](const Navigation& navigation) {
        if (const auto self = weakSelf.lock())
            (*self)->navigationRequested(navigation);
    });
}

AppWindowContentViewControllerCoordinator::~AppWindowContentViewControllerCoordinator() = default;

std::shared_ptr<AppWindowControllerServiceFactory> AppWindowContentViewControllerCoordinator::appWindowControllerServiceFactory() const
{
    return m_factory->appWindowControllerServiceFactory();
}

void AppWindowContentViewControllerCoordinator::setWindowController(std::shared_ptr<platform::WindowController> windowController)
{
    m_windowController = std::move(windowController);
}

QWidget* AppWindowContentViewControllerCoordinator::contentViewController() const
{
    return viewController();
}

std::shared_ptr<ContentSettingService> AppWindowContentViewControllerCoordinator::contentSettingService() const
{
    return m_factory->contentSettingService();
}

QStackedWidget* AppWindowContentViewControllerCoordinator::contentTabView() const
{
    auto* content = qobject_cast<AppWindowContentViewController*>(viewController());
    return content ? content->contentTabView() : nullptr;
}

void AppWindowContentViewControllerCoordinator::start()
{
    if (!viewController())
        buildContent();
    placeWindow();

    platform::startTrace::mark("main window: launch count");
    historyActionCreator().incrementApplicationLaunchCount();
    platform::startTrace::mark("main window: first navigation");

    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    m_featureFlagsService->isEnabled(QString::fromLatin1(kInProductionMode), [weakSelf](bool) {
        if (const auto self = weakSelf.lock())
            (*self)->loadInitialNavigation();
    });
}

void AppWindowContentViewControllerCoordinator::buildContent()
{
    AppWindowContentViewController* content = m_factory->contentViewController();
    setViewController(content);
    if (content)
        content->setDelegate(m_viewResponder.weakReference());
    if (QStackedWidget* tabs = contentTabView())
        fillTabs(tabs);
    platform::startTrace::mark("main window: picture-in-picture controls");
    if (content && !childCoordinator<PipControlsViewControllerCoordinator>()) {
        auto controls = std::make_shared<PipControlsViewControllerCoordinator>(content, m_pipService);
        controls->setDelegate(m_accessories.PipControlsViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(controls);
        controls->start();
        // The control bar comes with the pointer over the window, and with the keyboard at the
        // overlay, which Tab reaches before it.
        if (PipControlsViewController* panel = controls->pipControlsViewController()) {
            QObject::connect(panel->keyboardStandIns(), &KeyboardStandIns::keyboardEntered, panel, [panel, pip = m_pipService] {
                if (pip->pipState().isOn())
                    showToolWindow(panel->window());
            });
        }
        bindPipControlsToSelectedTab();
    }
}

void AppWindowContentViewControllerCoordinator::fillTabs(QStackedWidget* tabs)
{
    tabs->addWidget(BlankPageViewController::instantiate().release());
    if (!childCoordinator<BrowserViewControllerCoordinator>()) {
        auto browser = std::make_shared<BrowserViewControllerCoordinator>(tabs, m_factory->makeBrowserControllerFactory());
        browser->setDelegate(BrowserViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(browser);
    }
    childCoordinator<BrowserViewControllerCoordinator>()->start();
    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    const auto rebind = [weakSelf] {
        if (const auto self = weakSelf.lock())
            (*self)->bindPageCommands();
    };
    QObject::connect(tabs, &QStackedWidget::currentChanged, tabs, rebind);
    if (MainViewController* main = mainViewController())
        m_disposeBag.add(main->currentPageChange.observe([rebind](const platform::Void&) { rebind(); }));
    // The browser may have installed its first page while it started.
    bindPageCommands();
    if (!childCoordinator<VLCPlayerViewControllerCoordinator>())
        childCoordinators.append(std::make_shared<VLCPlayerViewControllerCoordinator>(m_factory->makeVLCPlayerControllerFactory(tabs)));
    // The player is built once the first screen is up, unless a file asks for it sooner.
    platform::afterFirstScreen(tabs, [weakSelf] {
        if (const auto self = weakSelf.lock())
            (*self)->startPlayer();
    });
}

void AppWindowContentViewControllerCoordinator::placeWindow()
{
    platform::startTrace::mark("main window: frame");
    if (m_windowController) {
        // A main window's controller gives the window its stored frame as it loads, which is
        // here at the latest: before the cascade moves it.
        m_windowController->setContentViewController(viewController());
        if (QWidget* window = m_windowController->window(); window && !window->isVisible())
            cascadeAmongMainWindows(window);
    }
}

void AppWindowContentViewControllerCoordinator::loadInitialNavigation()
{
    // A request made before the window started (a file or URL handed to the program) is what the
    // window opens with, a file in the player.
    if (const std::optional<Navigation>& requested = m_navigationService->requestedNavigation()) {
        navigationDidChange(*requested);
        return;
    }
    if (m_factory->startsWithoutNavigation()) {
        m_homePage.show();
        return;
    }
    std::optional<Navigation> navigation = m_siteService->selectedNavigation();
    if (!navigation)
        navigation = Navigation::defaultSite(*m_appProperties, *m_factory->resolver());
    // A stored file opens as a page: playing it again at start is not wanted.
    if (const Navigation::LocalFile* file = navigation->asLocalFile(); file && file->accessor)
        navigation = Navigation::site(file->accessor->url(), true);
    navigationDidChange(*navigation);
}

std::shared_ptr<BrowserViewControllerCoordinator> AppWindowContentViewControllerCoordinator::browserCoordinator() const
{
    return childCoordinator<BrowserViewControllerCoordinator>();
}

std::shared_ptr<VLCPlayerViewControllerCoordinator> AppWindowContentViewControllerCoordinator::playerCoordinator() const
{
    return childCoordinator<VLCPlayerViewControllerCoordinator>();
}

void AppWindowContentViewControllerCoordinator::startPlayer()
{
    if (const auto player = playerCoordinator())
        player->start();
}

VLCPlayerViewController* AppWindowContentViewControllerCoordinator::playerViewController() const
{
    const auto player = playerCoordinator();
    return player ? player->playerViewController() : nullptr;
}

TransparentWKWebView* AppWindowContentViewControllerCoordinator::currentWebView() const
{
    const auto browser = browserCoordinator();
    BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
    MainViewController* main = browserViewController ? browserViewController->mainViewController() : nullptr;
    return main ? main->webView() : nullptr;
}

QString AppWindowContentViewControllerCoordinator::windowTitle() const
{
    if (m_siteService->activeTab() == SiteServiceTab::videoPlayer)
        return m_playerTitle;
    // The page behind the home page keeps its title for when it comes back.
    QStackedWidget* tabs = contentTabView();
    if (const auto home = homePageCoordinator(); home && tabs && tabs->currentWidget() == tabViewController(home.get()))
        return QStringLiteral("New Tab");
    const TransparentWKWebView* webView = currentWebView();
    const QString title = webView ? webView->title() : QString();
    // An untitled window is shown by the program's file name; a tab on its home page, where no
    // page loads, is named as the menu entry that opens it.
    if (title.isEmpty() && homePageCoordinator())
        return QStringLiteral("New Tab");
    return title;
}

QWidget* AppWindowContentViewControllerCoordinator::tabViewController(const ViewControllerCoordinator* child) const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* controller = child ? child->viewController() : nullptr;
    if (!tabs || !controller || tabs->indexOf(controller) < 0)
        return nullptr;
    return controller;
}

ToolbarMode AppWindowContentViewControllerCoordinator::toolbarMode() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* selected = tabs ? tabs->currentWidget() : nullptr;
    if (!selected)
        return ToolbarMode::homePage();
    if (selected == tabViewController(browserCoordinator().get()))
        return ToolbarMode::browser(true);
    if (selected == tabViewController(playerCoordinator().get()))
        return ToolbarMode::videoPlayer(true);
    return ToolbarMode::homePage();
}

void AppWindowContentViewControllerCoordinator::showScreen(const ViewControllerCoordinator* child, SiteServiceTab tab)
{
    QWidget* controller = tabViewController(child);
    if (!controller)
        return;
    m_siteService->setActiveTab(tab);
    contentTabView()->setCurrentWidget(controller);
    bindPipControlsToSelectedTab();
    // A page titles the window as it comes to the front, and the player by its file; the home
    // page has no title of its own to give.
    if (tab == SiteServiceTab::homePage) {
        if (QWidget* window = m_windowController ? m_windowController->window() : nullptr)
            window->setWindowTitle(windowTitle());
    }
}

void AppWindowContentViewControllerCoordinator::removeScreen(QWidget* page)
{
    QStackedWidget* tabs = contentTabView();
    const bool wasInFront = tabs->currentWidget() == page;
    tabs->removeWidget(page);
    if (wasInFront && tabs->count() > 0) {
        tabs->setCurrentIndex(0);
        bindPipControlsToSelectedTab();
    }
}

ContentViewer* AppWindowContentViewControllerCoordinator::selectedTabViewer() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* selected = tabs ? tabs->currentWidget() : nullptr;
    if (!selected)
        return nullptr;
    if (const auto browser = browserCoordinator(); browser && selected == tabViewController(browser.get()))
        return browser.get();
    if (selected == tabViewController(playerCoordinator().get()))
        return playerViewController();
    if (const auto home = homePageCoordinator(); home && selected == tabViewController(home.get()))
        return home.get();
    return nullptr;
}

PipControlsViewController* AppWindowContentViewControllerCoordinator::pipControlsViewController() const
{
    const auto controls = childCoordinator<PipControlsViewControllerCoordinator>();
    return controls ? controls->pipControlsViewController() : nullptr;
}

void AppWindowContentViewControllerCoordinator::bindPipControlsToSelectedTab()
{
    PipControlsViewController* panel = pipControlsViewController();
    if (!panel)
        return;
    if (ContentViewer* previous = panel->contentViewer())
        previous->onContentViewerStateChange({});
    ContentViewer* viewer = selectedTabViewer();
    m_pipControlsViewer = viewer ? std::make_unique<ContentViewerRelay>(*viewer, m_contentViewerService) : nullptr;
    panel->setContentViewer(m_pipControlsViewer.get());
    panel->bindContentViewer();
}

MainViewController* AppWindowContentViewControllerCoordinator::mainViewController() const
{
    const auto browser = browserCoordinator();
    BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
    return browserViewController ? browserViewController->mainViewController() : nullptr;
}

void AppWindowContentViewControllerCoordinator::navigationRequested(const Navigation& navigation)
{
    // A player built for this request has read it as it started.
    VLCPlayerViewController* player = playerViewController();
    navigationDidChange(navigation);
    // Each pauses what it shows when the other takes the request.
    if (player)
        player->navigationRequested(navigation);
    if (MainViewController* main = mainViewController())
        main->handleNavigationChange(navigation);
}

void AppWindowContentViewControllerCoordinator::navigationDidChange(const Navigation& navigation)
{
    const SiteServiceTab before = m_siteService->activeTab();
    if (navigation.asLocalFile()) {
        if (!isPlayerInFront()) {
            QStackedWidget* tabs = contentTabView();
            QWidget* front = tabs ? tabs->currentWidget() : nullptr;
            const auto home = homePageCoordinator();
            const bool isPage = front
                                && (front == tabViewController(browserCoordinator().get())
                                    || (home && front == tabViewController(home.get())));
            m_tabBeforePlayer = isPage ? front : nullptr;
            m_selectionBeforePlayer = m_siteService->storedSelectedNavigation();
            m_selectionURLBeforePlayer = m_siteService->selectedNavigationFullURL();
        }
        startPlayer();
        showScreen(playerCoordinator().get(), SiteServiceTab::videoPlayer);
        // The page behind keeps its own title for when it comes back.
        m_playerTitle = navigation.displayName();
        if (QWidget* window = m_windowController ? m_windowController->window() : nullptr)
            window->setWindowTitle(m_playerTitle);
    } else {
        showScreen(browserCoordinator().get(), SiteServiceTab::browser);
    }
    if (m_siteService->activeTab() != before)
        updateToolbar();
    // The site service names a file only once it plays: until then the field would name the
    // page behind.
    if (navigation.asLocalFile())
        showAddressFieldTitle();
}

std::optional<QString> AppWindowContentViewControllerCoordinator::addressFieldTitle() const
{
    if (isPlayerInFront())
        return m_playerTitle;
    return std::nullopt;
}

void AppWindowContentViewControllerCoordinator::showAddressFieldTitle()
{
    AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get();
    AppWindowToolbarController* toolbar = delegate ? delegate->contentToolbarController() : nullptr;
    if (const std::optional<QString> title = addressFieldTitle(); toolbar && title)
        toolbar->setAddressFieldTitle(*title);
}

bool AppWindowContentViewControllerCoordinator::canLeavePlayer() const
{
    QStackedWidget* tabs = contentTabView();
    return m_tabBeforePlayer && tabs && tabs->indexOf(m_tabBeforePlayer) >= 0;
}

void AppWindowContentViewControllerCoordinator::leavePlayer()
{
    if (!canLeavePlayer())
        return;
    // As a site navigation does: the file stays loaded, paused.
    if (VLCPlayerViewController* player = playerViewController(); player && player->videoContentState().isPlaying())
        player->perform(ContentViewerCommand::pause());
    const auto home = homePageCoordinator();
    if (home && m_tabBeforePlayer == tabViewController(home.get())) {
        m_homePage.show();
        // The browser's page titles the window as it comes forward; the home page does not.
        if (QWidget* window = m_windowController ? m_windowController->window() : nullptr)
            window->setWindowTitle(windowTitle());
    } else {
        showScreen(browserCoordinator().get(), SiteServiceTab::browser);
        updateToolbar();
        // What the window reopens, and its address field, are the page's again.
        if (m_selectionBeforePlayer)
            m_siteService->setSelectedNavigation(*m_selectionBeforePlayer, m_selectionURLBeforePlayer, SiteServiceTab::browser);
    }
    m_tabBeforePlayer = nullptr;
}

bool AppWindowContentViewControllerCoordinator::isBrowserInFront() const
{
    QStackedWidget* tabs = contentTabView();
    const auto browser = browserCoordinator();
    return tabs && browser && tabs->currentWidget() == tabViewController(browser.get());
}

void AppWindowContentViewControllerCoordinator::homePageNeedsMediasFilter()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->contentNeedsMediasFilter();
}

void AppWindowContentViewControllerCoordinator::updateToolbar()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get()) {
        if (AppWindowToolbarController* toolbar = delegate->contentToolbarController())
            toolbar->update(toolbarMode());
    }
}

bool AppWindowContentViewControllerCoordinator::isPlayerInFront() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* player = tabViewController(playerCoordinator().get());
    return tabs && player && tabs->currentWidget() == player;
}

WebPage* AppWindowContentViewControllerCoordinator::browserPage() const
{
    const auto browser = browserCoordinator();
    const BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
    return browserViewController ? browserViewController->currentPage() : nullptr;
}

void AppWindowContentViewControllerCoordinator::returnToHomePage()
{
    // The title's page stays behind the home page, silent.
    if (WebPage* page = browserPage())
        page->pauseHostedVideos();
    m_homePage.show();
}

void AppWindowContentViewControllerCoordinator::bindPageCommands()
{
    // The fallbacks are the page commands' own: they die with this coordinator, which owns them.
    if (isPlayerInFront()) {
        m_pageCommands.bind({}, {[this] { return canLeavePlayer(); }, [this] { leavePlayer(); }});
        return;
    }
    WebPage* page = browserPage();
    m_pageCommands.bind(page ? page->WebNavigationHandler::weakReference() : platform::WeakReference<WebNavigationHandler>{},
                        {[this] { return m_homePage.isBehindBrowser(); }, [this] { returnToHomePage(); }});
}

void AppWindowContentViewControllerCoordinator::webPageStateDidChange()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get()) {
        delegate->contentNeedsTouchBarUpdate();
        if (AppWindowToolbarController* toolbar = delegate->contentToolbarController())
            toolbar->updateNavigationButtons();
    }
    navigationStateChange.send();
}

} // namespace lumivast
