#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/platform/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/Log.h"
#include "LumivastStreamingAppKit/platform/MainQueue.h"
#include "LumivastStreamingAppKit/platform/StartTrace.h"
#include "LumivastStreamingAppKit/platform/VectorImage.h"
#include "LumivastStreamingAppKit/platform/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/MiniBrowserVolumeController.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/web/ContentViewerRelay.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/web/WebPage.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/BlankPageViewController.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowContentFactory.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"
#include "LumivastStreamingAppKit/windows/MenuItemService.h"

#include <QAction>
#include <QMenu>
#include <QStackedWidget>

namespace lumivast {

namespace {

constexpr char kInProductionMode[] = "inProductionMode";

QList<LumivastMenuItemIdentifier> moreActionsIdentifiers()
{
    using I = LumivastMenuItemIdentifier;
    return {I::copyURL, I::filteredSharing, I::moreSharing, I::seperator, I::newTab,  I::newWindow,   I::openFile, I::openLocation,
            I::seperator, I::channels, I::recents,   I::saved,      I::discover, I::seperator, I::preferences, I::help};
}

QIcon menuIcon(const QString& name)
{
    const std::optional<QPixmap> image = platform::vectorImage(name, QSize(16, 16), 2.0);
    return image ? QIcon(*image) : QIcon();
}

// Off becomes on(mode), any on becomes off; then everybody hears of it.
void togglePIPState(PIPService& service, PIPMode mode)
{
    service.setPIPState(service.pipState().isOff() ? PIPState::on(mode) : PIPState::off());
    platform::NotificationCenter::defaultCenter().post(NotificationName::pipServiceChange(), &service);
}

} // namespace

QPoint moreActionsMenuLocation(int anchorHeight, std::optional<bool> isToolbarItem, int itemCount)
{
    if (isToolbarItem.value_or(true))
        return {-10, anchorHeight + 8};
    return {-10, -(anchorHeight + 18 * itemCount + 2)};
}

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
      m_windowController(m_factory->windowController())
{
    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    m_navigationServiceObserver = m_navigationService->observeNavigationRequests([weakSelf](const Navigation& navigation) {
        if (const auto self = weakSelf.lock())
            (*self)->navigationDidChange(navigation);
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
    if (!viewController()) {
        AppWindowContentViewController* content = m_factory->contentViewController();
        setViewController(content);
        if (content)
            content->setDelegate(AppWindowContentViewControllerDelegate::weakReference());
        if (QStackedWidget* tabs = contentTabView()) {
            tabs->addWidget(BlankPageViewController::instantiate().release());
            if (!childCoordinator<BrowserViewControllerCoordinator>()) {
                auto browser = std::make_shared<BrowserViewControllerCoordinator>(tabs, m_factory->makeBrowserControllerFactory());
                browser->setDelegate(BrowserViewControllerCoordinatorDelegate::weakReference());
                childCoordinators.append(browser);
            }
            childCoordinator<BrowserViewControllerCoordinator>()->start();
            if (!childCoordinator<VLCPlayerViewControllerCoordinator>())
                childCoordinators.append(
                    std::make_shared<VLCPlayerViewControllerCoordinator>(m_factory->makeVLCPlayerControllerFactory(tabs)));
            // The player is built once the first screen is up, unless a file asks for it sooner.
            std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
            platform::afterFirstScreen(tabs, [weakSelf] {
                if (const auto self = weakSelf.lock())
                    (*self)->startPlayer();
            });
        }
        platform::startTrace::mark("main window: picture-in-picture controls");
        if (content && !childCoordinator<PipControlsViewControllerCoordinator>()) {
            auto controls = std::make_shared<PipControlsViewControllerCoordinator>(content, m_pipService);
            controls->setDelegate(PipControlsViewControllerCoordinatorDelegate::weakReference());
            childCoordinators.append(controls);
            controls->start();
            bindPipControlsToSelectedTab();
        }
    }

    platform::startTrace::mark("main window: frame");
    if (m_windowController) {
        m_windowController->setContentViewController(viewController());
        if (QWidget* window = m_windowController->window()) {
            if (const std::optional<platform::Rect> frame = platform::restorableFrame(
                    NSRectPreference(m_preferencesService, preference::windowFrame).value(), window))
                platform::setWindowContentFrame(window, *frame);
            else
                platform::resizeRelativeToMainScreen(window, relativeWindowWidth, relativeWindowHeight);
            if (!window->isVisible())
                cascadeAmongMainWindows(window);
        }
    }

    platform::startTrace::mark("main window: launch count");
    historyActionCreator().incrementApplicationLaunchCount();
    platform::startTrace::mark("main window: first navigation");

    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    m_featureFlagsService->isEnabled(QString::fromLatin1(kInProductionMode), [weakSelf](bool) {
        if (const auto self = weakSelf.lock())
            (*self)->loadInitialNavigation();
    });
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
        showHomePage();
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

void AppWindowContentViewControllerCoordinator::navigationDidChange(const Navigation& navigation)
{
    const SiteServiceTab before = m_siteService->activeTab();
    if (navigation.asLocalFile()) {
        startPlayer();
        showScreen(playerCoordinator().get(), SiteServiceTab::videoPlayer);
        // The page behind keeps its own title for when it comes back.
        m_playerTitle = navigation.displayName();
        if (QWidget* window = m_windowController ? m_windowController->window() : nullptr)
            window->setWindowTitle(m_playerTitle);
    } else {
        showScreen(browserCoordinator().get(), SiteServiceTab::browser);
    }
    if (m_siteService->activeTab() == before)
        return;
    updateToolbar();
}

void AppWindowContentViewControllerCoordinator::updateToolbar()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get()) {
        if (AppWindowToolbarController* toolbar = delegate->contentToolbarController())
            toolbar->update(toolbarMode());
    }
}

// ---- the home page

std::shared_ptr<ModernHomePageViewControllerCoordinator> AppWindowContentViewControllerCoordinator::homePageCoordinator() const
{
    return childCoordinator<ModernHomePageViewControllerCoordinator>();
}

void AppWindowContentViewControllerCoordinator::showHomePage()
{
    if (!homePageCoordinator()) {
        auto home = std::make_shared<ModernHomePageViewControllerCoordinator>(
            contentTabView(), QList<std::shared_ptr<ViewControllerCoordinator>>{}, m_factory->persistenceService(),
            m_navigationService, nullptr, nullptr, nullptr, m_factory->resolver());
        home->setDelegate(ModernHomePageControllerCoordintaorDelegate::weakReference());
        childCoordinators.append(home);
        home->start();
    }
    // The window's first toolbar is a browser's: it goes whether or not the tab changes.
    showScreen(homePageCoordinator().get(), SiteServiceTab::homePage);
    updateToolbar();
}

void AppWindowContentViewControllerCoordinator::homePageDidOpenTitle()
{
    m_homePageKeptForBack = true;
    // The browser comes to the front with the navigation of the title; the toolbar's Back then
    // reads that it can go back.
    updateToolbar();
}

bool AppWindowContentViewControllerCoordinator::isHomePageBehindBrowser() const
{
    QStackedWidget* tabs = contentTabView();
    const auto browser = browserCoordinator();
    return m_homePageKeptForBack && tabViewController(homePageCoordinator().get()) && tabs && browser
           && tabs->currentWidget() == tabViewController(browser.get());
}

void AppWindowContentViewControllerCoordinator::closeHomePage()
{
    m_homePageKeptForBack = false;
    QStackedWidget* tabs = contentTabView();
    if (const auto home = homePageCoordinator()) {
        if (QWidget* page = tabViewController(home.get())) {
            const bool wasInFront = tabs->currentWidget() == page;
            tabs->removeWidget(page);
            if (wasInFront && tabs->count() > 0) {
                tabs->setCurrentIndex(0);
                bindPipControlsToSelectedTab();
            }
        }
    }
    // The page goes once the event loop gets to it: this runs inside a click on one of its tiles.
    childCoordinators.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ModernHomePageViewControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowContentViewControllerCoordinator::showAddChannelSheet()
{
    const auto home = homePageCoordinator();
    QWidget* page = home ? tabViewController(home.get()) : nullptr;
    if (!page)
        return;
    std::shared_ptr<HomePageAddChannelCoordinator> sheet = childCoordinator<HomePageAddChannelCoordinator>();
    if (!sheet) {
        sheet = std::make_shared<HomePageAddChannelCoordinator>(page, m_factory->persistenceService(),
                                                                platform::Property<EditMode>(EditMode::off), m_factory->resolver());
        sheet->setDelegate(HomePageAddChannelCoordinatorDelegate::weakReference());
        childCoordinators.append(sheet);
    }
    sheet->start();
}

void AppWindowContentViewControllerCoordinator::showMediasFilter()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->contentNeedsMediasFilter();
}

void AppWindowContentViewControllerCoordinator::homePageAddChannelCoordinatorDidFinish(HomePageAddChannelCoordinator* coordinator)
{
    // Told from inside the sheet's own calls: it goes once they have returned.
    std::shared_ptr<ViewControllerCoordinator> finished;
    childCoordinators.removeIf([&](const std::shared_ptr<ViewControllerCoordinator>& child) {
        if (child.get() != coordinator)
            return false;
        finished = child;
        return true;
    });
    platform::MainQueue::async([finished] {});
}

void AppWindowContentViewControllerCoordinator::stepPlaybackRate(bool faster)
{
    const std::optional<float> factor = m_contentViewerService->contentViewState().value().rate();
    const std::optional<PlaybackRate> rate = factor ? PlaybackRate::fromFactor(*factor) : std::nullopt;
    const std::optional<PlaybackRate> next = rate ? rate->stepped(faster) : std::nullopt;
    if (!next)
        return;
    if (ContentViewer* viewer = m_contentViewerService->contentViewer())
        viewer->perform(ContentViewerCommand::playbackRate(next->factor()));
}

void AppWindowContentViewControllerCoordinator::increasePlaybackRate()
{
    stepPlaybackRate(true);
}

void AppWindowContentViewControllerCoordinator::decreasePlaybackRate()
{
    stepPlaybackRate(false);
}

bool AppWindowContentViewControllerCoordinator::isPlayerInFront() const
{
    QStackedWidget* tabs = contentTabView();
    QWidget* player = tabViewController(playerCoordinator().get());
    return tabs && player && tabs->currentWidget() == player;
}

void AppWindowContentViewControllerCoordinator::contentMouseEntered()
{
    if (PipControlsViewController* panel = pipControlsViewController())
        panel->setControlsHidden(false);
    if (!isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = playerViewController()) {
        player->setMediaControlsHudHidden(false);
        player->mediaHudAutoHideTimer().start(mediaControlsAutoHideMs);
    }
}

void AppWindowContentViewControllerCoordinator::contentMouseExited()
{
    if (PipControlsViewController* panel = pipControlsViewController())
        panel->setControlsHidden(true);
    if (!isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = playerViewController())
        player->setMediaControlsHudHidden(true);
}

void AppWindowContentViewControllerCoordinator::contentMouseMoved()
{
    if (!isPlayerInFront())
        return;
    if (VLCPlayerViewController* player = playerViewController())
        player->showMediaControlsHud();
}

void AppWindowContentViewControllerCoordinator::openDroppedURL(const platform::Url& url)
{
    m_navigationService->requestNavigation(url, true);
}

QWidget* AppWindowContentViewControllerCoordinator::makeToolContentViewController()
{
    MiniBrowserControlsViewController* controls = m_factory->makeMiniBrowserControlsViewController();
    controls->setNavigationStateChange(navigationStateChange);
    controls->setDelegate(MiniBrowserControlsViewControllerDelegate::weakReference());
    return controls;
}

void AppWindowContentViewControllerCoordinator::handleNavigation(WebNavigationAction action)
{
    const auto browser = browserCoordinator();
    if (action == WebNavigationAction::back && isHomePageBehindBrowser()
        && !(browser && browser->canHandleNavigation(WebNavigationAction::back))) {
        // The title's page stays behind the home page, silent.
        BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
        MainViewController* main = browserViewController ? browserViewController->mainViewController() : nullptr;
        if (WebPage* page = main ? main->currentPage() : nullptr)
            page->pauseHostedVideos();
        showHomePage();
        return;
    }
    if (browser)
        browser->handleNavigation(action);
}

bool AppWindowContentViewControllerCoordinator::canHandleNavigation(WebNavigationAction action) const
{
    const auto browser = browserCoordinator();
    if (browser && browser->canHandleNavigation(action))
        return true;
    return action == WebNavigationAction::back && isHomePageBehindBrowser();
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

// ---- menus

void AppWindowContentViewControllerCoordinator::popUp(QMenu* menu, QWidget* view, const QPoint& location)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view->mapToGlobal(location));
}

void AppWindowContentViewControllerCoordinator::showMoreActionsMenu(QWidget* view, std::optional<bool> isToolbarItem)
{
    if (!view)
        return;
    QMenu* menu = m_menuItemService->menu(moreActionsIdentifiers()).release();
    popUp(menu, view, moreActionsMenuLocation(view->height(), isToolbarItem, int(menu->actions().size())));
}

void AppWindowContentViewControllerCoordinator::showPIPOptionsMenu(QWidget* view)
{
    if (!view)
        return;
    auto* menu = new QMenu(QStringLiteral("Pip Options..."));
    menu->setObjectName(QStringLiteral("pipOptionsMenu"));
    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    if (BoolPreference(m_preferencesService, preference::showMiniVideoPlayer).value()) {
        QAction* theater = menu->addAction(menuIcon(QStringLiteral("theater_mode_icon")), QStringLiteral("Theater Mode (zoom video)"));
        QObject::connect(theater, &QAction::triggered, [weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->openMiniVideoPlayer();
        });
    }
    if (BoolPreference(m_preferencesService, preference::showMiniBrowser).value()) {
        QAction* browser = menu->addAction(menuIcon(QStringLiteral("pip_mini_browser_icon")), QStringLiteral("Browser Mode"));
        QObject::connect(browser, &QAction::triggered, [weakSelf] {
            if (const auto self = weakSelf.lock())
                (*self)->openMiniBrowser();
        });
    }
    popUp(menu, view, QPoint(-10, view->height() + 8));
}

void AppWindowContentViewControllerCoordinator::openMiniVideoPlayer()
{
    togglePIPState(*m_pipService, PIPMode::theater);
}

void AppWindowContentViewControllerCoordinator::openMiniBrowser()
{
    togglePIPState(*m_pipService, PIPMode::browser);
}

// ---- accessory screens

void AppWindowContentViewControllerCoordinator::showCacheCleaner()
{
    if (!childCoordinator<CacheCleanerViewControllerCoordinator>()) {
        std::shared_ptr<CacheCleanerViewControllerCoordinator> cleaner = m_factory->makeCacheCleanerCoordinator();
        cleaner->setDelegate(CacheCleanerViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(cleaner);
    }
    childCoordinator<CacheCleanerViewControllerCoordinator>()->start();
}

void AppWindowContentViewControllerCoordinator::showContentSettings(QWidget* presenter, QWidget* anchoringView, bool floating)
{
    if (!childCoordinator<ContentSettingsViewControllerCoordinator>()) {
        const ContentSettingDisplayContext context =
            floating ? ContentSettingDisplayContext::floating(presenter) : ContentSettingDisplayContext::popOver(presenter, anchoringView);
        std::shared_ptr<ContentSettingsViewControllerCoordinator> settings = m_factory->makeContentSettingsCoordinator(context);
        settings->setDelegate(ContentSettingsCoordinatorDelegate::weakReference());
        childCoordinators.append(settings);
    }
    childCoordinator<ContentSettingsViewControllerCoordinator>()->start();
}

void AppWindowContentViewControllerCoordinator::showChromeMediaControls(QWidget* anchoringView)
{
    if (m_pipService->pipState().isOn())
        return;
    if (!childCoordinator<ChromeMediaControllerCoordinator>()) {
        auto media = std::make_shared<ChromeMediaControllerCoordinator>(m_factory->makeChromeMediaControllerFactory(anchoringView));
        media->setDelegate(ChromeMediaControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(media);
    }
    childCoordinator<ChromeMediaControllerCoordinator>()->start();
}

void AppWindowContentViewControllerCoordinator::toggleVolumeAccessory(QWidget* anchoringView, bool hide)
{
    auto* content = qobject_cast<AppWindowContentViewController*>(viewController());
    if (!content || !anchoringView)
        return;
    QWidget* toolWindow = anchoringView->window();
    if (hide) {
        if (toolWindow == anchoringView)
            return;
        content->setAccessoryAnchoringViewState(State::mouseOut);
        closeAccessoryWindowsIfPointerLeft(toolWindow);
        return;
    }
    content->setAccessoryAnchoringViewState(State::mouseOver);
    if (content->accessoryWindowState() == ToolWindowAccessoryState::mouseOver)
        return;
    // The pointer came back to the button from the popover it left open: that one stays.
    for (const QWidget* child : platform::childWindows(toolWindow)) {
        if (qobject_cast<const ToolAccessoryWindow*>(child) && child->isVisible())
            return;
    }
    MiniBrowserVolumeController* volume = m_factory->makeMiniBrowserVolumeController();
    volume->ensurePolished();
    if (auto* tool = qobject_cast<ToolWindow*>(toolWindow))
        showAccessoryWindow(tool, volume, anchoringView);
    else
        delete volume;
}

void AppWindowContentViewControllerCoordinator::removeContentSettingsCoordinators()
{
    childCoordinators.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ContentSettingsViewControllerCoordinator*>(child.get()) != nullptr;
    });
    if (PipControlsViewController* panel = pipControlsViewController())
        panel->setPipContentSettingState(PipContentSettingState::notVisible);
}

void AppWindowContentViewControllerCoordinator::removeChromeMediaCoordinators()
{
    childCoordinators.removeIf([](const std::shared_ptr<ViewControllerCoordinator>& child) {
        return dynamic_cast<ChromeMediaControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowContentViewControllerCoordinator::mediaControlsWillDisappear()
{
    removeChromeMediaCoordinators();
}

void AppWindowContentViewControllerCoordinator::hideWindows()
{
    if (const std::shared_ptr<AppCoordinator> app = m_factory->resolver()->require<AppCoordinator>())
        app->hideAllWindows();
}

void AppWindowContentViewControllerCoordinator::panicAction()
{
    const std::shared_ptr<AppCoordinator> app = m_factory->resolver()->require<AppCoordinator>();
    if (!app)
        return;
    if (app->isAnyWindowVisible())
        app->hideAllWindows();
    else
        app->showAllWindows();
}

void AppWindowContentViewControllerCoordinator::openContentSettings()
{
    PipControlsViewController* panel = pipControlsViewController();
    if (!panel)
        return;
    showContentSettings(panel->window(), panel->contentSettingsButton(), true);
    panel->setPipContentSettingState(PipContentSettingState::visible);
}

void AppWindowContentViewControllerCoordinator::cacheCleanerDidFinish()
{
    handleNavigation(WebNavigationAction::reload);
}

} // namespace lumivast
