/*
 * Builds the content of a main window, puts it into that window and routes navigation requests to
 * whichever screen can show them. The first start() creates the content widget and its tabs and
 * wires the child coordinators; every start() then places the content in the window and, once a
 * feature flag query answers, picks what to show first. After that, control arrives through
 * callbacks: navigation requests go to the tabs, the player and the browser in turn, while tab and
 * page changes rebind the window's page commands. Children are looked up by type in
 * childCoordinators, so accessors return null until the child exists, and callers check for it.
 * Deferred callbacks reach the coordinator through the weakly held m_self.
 */
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/LocalFileAccessor.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/platform/process/FirstScreen.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PipControlsViewController.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewController.h"
#include "LumivastStreamingAppKit/playback/VLCPlayerViewControllerCoordinator.h"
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

// Key of the flag that start() queries before it loads the initial navigation.
constexpr char kInProductionMode[] = "inProductionMode";

} // namespace

// The factory is moved into m_factory, so the other initialisers read the member and not the
// emptied parameter. This relies on m_factory being declared before everything that is fetched
// from it; members initialise in declaration order, whatever order is written here.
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
    // What is shared is a small cell holding the raw this pointer, not the coordinator itself.
    // Locking keeps the cell alive for the call but does not extend the coordinator's life, which
    // is why these callbacks belong on the main thread.
    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    m_navigationService->setNavigationHandler([weakSelf](const Navigation& navigation) {
        if (const auto self = weakSelf.lock())
            (*self)->navigationRequested(navigation);
    });
}

AppWindowContentViewControllerCoordinator::~AppWindowContentViewControllerCoordinator() = default;

// Only swaps the stored controller: the content is not put into the new window here, as
// placeWindow() does that on a start(). From this call on, the tabs get the new controller's
// window through tabsWindow().
void AppWindowContentViewControllerCoordinator::setWindowController(std::shared_ptr<platform::WindowController> windowController)
{
    m_windowController = std::move(windowController);
}

QWidget* AppWindowContentViewControllerCoordinator::contentViewController() const
{
    return viewController();
}

// Asked of the factory at each call, unlike the services fetched once in the constructor.
std::shared_ptr<ContentSettingService> AppWindowContentViewControllerCoordinator::contentSettingService() const
{
    return m_factory->contentSettingService();
}

// Building is skipped once a content view is set, so a repeated start() keeps the tabs and pages
// and only places the window, counts a launch and navigates again. Building must precede placing,
// since placeWindow() hands over the view that buildContent() sets.
void AppWindowContentViewControllerCoordinator::start()
{
    if (!viewController())
        buildContent();
    placeWindow();

    platform::startTrace::mark("main window: launch count");
    historyActionCreator().incrementApplicationLaunchCount();
    platform::startTrace::mark("main window: first navigation");

    std::weak_ptr<AppWindowContentViewControllerCoordinator*> weakSelf = m_self;
    // The flag's value selects nothing; its arrival is what triggers the first navigation. The
    // weak reference covers an answer that comes after the coordinator is gone.
    m_featureFlagsService->isEnabled(QString::fromLatin1(kInProductionMode), [weakSelf](bool) {
        if (const auto self = weakSelf.lock())
            (*self)->loadInitialNavigation();
    });
}

void AppWindowContentViewControllerCoordinator::buildContent()
{
    AppWindowContentViewController* content = m_factory->contentViewController();
    // Set before the tabs are asked for their stack, because they get the content view through
    // tabsContentViewController(), which returns what is stored here.
    setViewController(content);
    if (content)
        content->setDelegate(m_viewResponder.weakReference());
    if (QStackedWidget* tabs = m_tabs.contentTabView())
        fillTabs(tabs);
    platform::startTrace::mark("main window: picture-in-picture controls");
    // The controls are laid over the content widget, so they need one, and an existing controls
    // coordinator is never doubled.
    if (content && !childCoordinator<PipControlsViewControllerCoordinator>()) {
        auto controls = std::make_shared<PipControlsViewControllerCoordinator>(content, m_pipService);
        controls->setDelegate(m_accessories.PipControlsViewControllerCoordinatorDelegate::weakReference());
        childCoordinators.append(controls);
        controls->start();
        // The control bar comes with the pointer over the window, and with the keyboard at the
        // overlay, which Tab reaches before it.
        if (PipControlsViewController* panel = controls->pipControlsViewController()) {
            // The panel is also the connection's context object, so Qt drops the connection when
            // the panel dies and the captured raw pointer is not used afterwards. The service is
            // captured as a shared pointer and lives at least as long as the connection.
            QObject::connect(panel->keyboardStandIns(), &KeyboardStandIns::keyboardEntered, panel, [panel, pip = m_pipService] {
                // The window is looked up when the keyboard enters, not when connecting, so the
                // tool window follows content that has moved to another window. With
                // picture-in-picture off, nothing is shown.
                if (pip->pipState().isOn())
                    showToolWindow(panel->window());
            });
        }
        // Comes after the controls have started and are in childCoordinators, where
        // pipControlsViewController() finds them.
        m_tabs.bindPipControlsToSelectedTab();
    }
}

void AppWindowContentViewControllerCoordinator::fillTabs(QStackedWidget* tabs)
{
    // The stack takes ownership of the page as its parent, which is why the smart pointer gives it
    // up.
    tabs->addWidget(BlankPageViewController::instantiate().release());
    if (!childCoordinator<BrowserViewControllerCoordinator>()) {
        auto browser = std::make_shared<BrowserViewControllerCoordinator>(tabs, m_factory->makeBrowserControllerFactory());
        // The delegate is set before the browser starts below, so page state changes during its
        // start already reach webPageStateDidChange().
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
    // The subscription is kept in the dispose bag, so it lasts as long as the coordinator. Without
    // a page stack there is nothing to observe, and only tab changes rebind the commands.
    if (MainViewController* main = mainViewController())
        m_disposeBag.add(main->currentPageChange.observe([rebind](const platform::Void&) { rebind(); }));
    // The browser may have installed its first page while it started.
    bindPageCommands();
    // The player's coordinator is registered here but not started, so it can be found and started
    // early while its view controller does not exist yet.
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
        // A window already on screen keeps its position, so starting again does not make it jump.
        if (QWidget* window = m_windowController->window(); window && !window->isVisible())
            cascadeAmongMainWindows(window);
    }
}

// Picks the first source that has something, in order: pending request, empty tab, stored
// selection, default site. For example, with no request and no empty tab, a stored local file with
// an accessor becomes a site navigation to that file's URL, while a stored site passes through
// unchanged.
void AppWindowContentViewControllerCoordinator::loadInitialNavigation()
{
    // A request made before the window started (a file or URL handed to the program) is what the
    // window opens with, a file in the player.
    if (const std::optional<Navigation>& requested = m_navigationService->requestedNavigation()) {
        // Goes to the tabs directly and returns, so a pending request wins over both the empty tab
        // and the stored selection.
        m_tabs.navigationDidChange(*requested);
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
    m_tabs.navigationDidChange(*navigation);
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

// Walks from browser coordinator to its view controller, to the page stack, to the web view; the
// first missing link makes the result null.
TransparentWKWebView* AppWindowContentViewControllerCoordinator::currentWebView() const
{
    const auto browser = browserCoordinator();
    BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
    MainViewController* main = browserViewController ? browserViewController->mainViewController() : nullptr;
    return main ? main->webView() : nullptr;
}

PipControlsViewController* AppWindowContentViewControllerCoordinator::pipControlsViewController() const
{
    const auto controls = childCoordinator<PipControlsViewControllerCoordinator>();
    return controls ? controls->pipControlsViewController() : nullptr;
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
    // The player was looked up before this call on purpose. On a first file it is null, and it
    // stays null here even if the tabs build a player meanwhile, so the request is not handed over
    // twice. With a player already built, a site request reaches the tabs, then the player, then
    // the browser.
    m_tabs.navigationDidChange(navigation);
    // Each pauses what it shows when the other takes the request.
    if (player)
        player->navigationRequested(navigation);
    if (MainViewController* main = mainViewController())
        main->handleNavigationChange(navigation);
}

AppWindowToolbarController* AppWindowContentViewControllerCoordinator::tabsToolbarController() const
{
    AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get();
    return delegate ? delegate->contentToolbarController() : nullptr;
}

void AppWindowContentViewControllerCoordinator::homePageNeedsMediasFilter()
{
    if (AppWindowContentViewControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->contentNeedsMediasFilter();
}

WebPage* AppWindowContentViewControllerCoordinator::browserPage() const
{
    const auto browser = browserCoordinator();
    const BrowserViewController* browserViewController = browser ? browser->browserViewController() : nullptr;
    return browserViewController ? browserViewController->currentPage() : nullptr;
}

// Runs as the Back fallback that bindPageCommands() installs for the browser's page. With no page
// there is nothing to pause, and the home page is still shown.
void AppWindowContentViewControllerCoordinator::returnToHomePage()
{
    // The title's page stays behind the home page, silent.
    if (WebPage* page = browserPage())
        page->pauseHostedVideos();
    m_homePage.show();
}

// Replaces the binding according to the tab in front when called, so it must run again after each
// tab or page change. Each fallback is a pair: the first function tells whether Back is possible,
// the second carries it out.
void AppWindowContentViewControllerCoordinator::bindPageCommands()
{
    // The fallbacks are the page commands' own: they die with this coordinator, which owns them.
    if (m_tabs.isPlayerInFront()) {
        // The empty first argument means no page is bound; Back is left entirely to the tabs.
        m_pageCommands.bind({}, {[this] { return m_tabs.canLeavePlayer(); }, [this] { m_tabs.leavePlayer(); }});
        return;
    }
    // Before the browser has a page, an empty reference is bound, but the way back to the home
    // page is installed all the same.
    WebPage* page = browserPage();
    m_pageCommands.bind(page ? page->WebNavigationHandler::weakReference() : platform::WeakReference<WebNavigationHandler>{},
                        {[this] { return m_homePage.isBehindBrowser(); }, [this] { returnToHomePage(); }});
}

// The window's touch bar and buttons are updated before the signal fires, so its observers run
// after the toolbar has caught up. The signal is sent even without a delegate or toolbar.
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
