/*
 * Drives one main window: it sets the window up once loaded, mirrors what the view model publishes
 * into the toolbar, touch bar and window, and routes user actions to the content, the view model
 * or the coordinator. `windowDidLoad` must run first, as it makes the toolbar controller that the
 * view model handlers use without a check. Picture-in-picture requests from the toolbar and the
 * keyboard pass through `pipButton`, which may hold them until full screen ends, then through
 * `togglePIPSubject` to `requestPIP`. The keep-on-top level is shared between the preference, the
 * window's own full screen and a page's full screen, each of which sets it through
 * `setWindowLevel`. The coordinator and its content may be absent, so actions look them up at each
 * call and do nothing without them.
 */
#include "LumivastStreamingAppKit/windows/AppWindowController.h"

#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/library/LocalFilesDialog.h"
#include "LumivastStreamingAppKit/platform/desktop/OpenPanel.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowLevel.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/ContentSettingService.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/web/ChromeService.h"
#include "LumivastStreamingAppKit/widgets/style/ControlStyles.h"
#include "LumivastStreamingAppKit/widgets/style/Palette.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include <QAbstractButton>
#include <QMainWindow>
#include <QPalette>

namespace lumivast {

namespace {

// These must match the names and the `className` value that are posted, character for character,
// as `handleNotification` compares them for equality.
const QString fullScreenWindowClass = QStringLiteral("WebCoreFullScreenWindow");
const QString willEnterFullScreen = QStringLiteral("NSWindowWillEnterFullScreenNotification");
const QString willExitFullScreen = QStringLiteral("NSWindowWillExitFullScreenNotification");

// A stream's progress cannot be told, so a playlist or a file shows as loaded.
bool showsFullProgress(const std::optional<Navigation>& requested)
{
    const Navigation::Site* site = requested ? requested->asSite() : nullptr;
    if (!site)
        return false;
    const QString extension = site->url.pathExtension();
    // A local file counts whatever its extension; a remote address counts by extension alone. So a
    // remote path ending in `live.m3u8` gives true and one ending in `clip.mp4` gives false.
    return site->url.isFileUrl() || extension == QLatin1String("m3u8") || extension == QLatin1String("m3u");
}

} // namespace

AppWindowController::AppWindowController(std::shared_ptr<AppWindowControllerViewModel> viewModel, WindowMode windowMode,
                                         Environment environment)
    : m_environment(std::move(environment)), m_viewModel(std::move(viewModel)), m_windowMode(windowMode)
{
    // An environment without a resolver falls back to the main container here, once, so later uses
    // such as the toolbar controller and the local files dialog need no fallback of their own.
    if (!m_environment.resolver)
        m_environment.resolver = sharedMainContainer();
}

AppWindowController::~AppWindowController()
{
    // Set only between `windowDidLoad` and `windowWillClose`. A window that was never loaded, or
    // was already closed, has nothing to remove here.
    if (m_registeredPlugin)
        IOCContainer::shared().remove(*this);
    // The subscriptions capture `this`, so they are ended before any member they use is destroyed.
    m_disposeBag.dispose();
}

std::shared_ptr<PreferencesService> AppWindowController::preferences() const
{
    return m_viewModel->preferencesService();
}

QWidget* AppWindowController::makeWindow()
{
    auto* window = new AppWindow;
    window->setDelegate(AppWindowDelegate::weakReference());
    return window;
}

void AppWindowController::windowDidLoad()
{
    // The registry holds plug-ins shared; this one is removed before it goes.
    m_registeredPlugin = std::shared_ptr<IOCPlugin>(static_cast<IOCPlugin*>(this), [](IOCPlugin*) {});
    // The shared pointer has an empty deleter, so dropping the last reference does not destroy the
    // controller. The registry therefore does not own it either, and the entry has to be removed
    // explicitly, on closing or in the destructor.
    IOCContainer::shared().add(m_registeredPlugin);

    // Made before the bindings below: the handlers in `bindViewModel` dereference
    // `m_toolbarController` unchecked, and that method also writes to it at once.
    m_toolbarController = std::make_unique<AppWindowToolbarController>(
        *this, AppWindowToolbarControllerDelegate::weakReference(), m_environment.resolver);
    m_touchBarController.invalidateTouchBar();
    // A window tab would need window groups, which Linux desktops do not have: every window,
    // a `tab` one too, stands alone.
    m_toolbarController->resetPIPButtonImage();

    AppWindow* window = getWindow();
    window->showMainMenu(MainMenu::shared());
    // The palette is changed on a copy and only in its Window role, so the other colours stay as
    // they were. The background shows because automatic filling is switched on as well.
    QPalette black = window->palette();
    black.setColor(QPalette::Window, style::palette::mediaBackground());
    window->setPalette(black);
    window->setAutoFillBackground(true);
    window->setWindowTitle(QString());
    applyWindowLevel();
    platform::setAppearanceIncludingChildWindows(window, style::vibrantDarkAppearance());
    m_frameKeeper.restoreWindowFrame();

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const QPointer<AppWindow> alive(window);
    // The tokens are kept in `m_observers` for as long as the controller lives, since the
    // callbacks capture `this`.
    m_observers.push_back(center.addObserver(NotificationName::updateTouchBar(), nullptr,
                                             [this](const platform::Notification&) { m_touchBarController.invalidateTouchBar(); }));
    m_observers.push_back(center.addObserver(NotificationName::browserViewState(), nullptr, [this](const platform::Notification& n) {
        // A notification that does not hold a valid view state is passed over, and the touch bar
        // keeps its last one.
        if (const auto state = BrowserViewStateNotification::fromNotification(n))
            m_touchBarController.setBrowserState(state->viewState);
    }));
    m_observers.push_back(center.addObserver(NotificationName::savePipFrame(), nullptr,
                                             [this](const platform::Notification&) { m_frameKeeper.saveWindowFrame(); }));
    // `handleNotification` does its own filtering, by name and by class name.
    m_observers.push_back(center.addObserver(QString(), nullptr, [this](const platform::Notification& n) { handleNotification(n); }));

    // The toolbar gets its mode before the view model is bound, because `bindViewModel` ends by
    // writing the current media, zoom and video state into it.
    m_toolbarController->update(ToolbarMode::browser(true));
    bindViewModel();
    // Both immediate requests and those held back until full screen ends arrive here, so the
    // choice of mode is made in one place, `requestPIP`.
    m_disposeBag.add(togglePIPSubject.observe([this](QAbstractButton* const& button) { requestPIP(button); }));
}

void AppWindowController::showWindow()
{
    // Asking for `window()` builds the window on first access, and so also runs `windowDidLoad`
    // before anything is shown.
    QWidget* window = this->window();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

bool AppWindowController::isInPIP() const
{
    return m_viewModel->pipService()->pipState().isOn();
}

AppWindowContentViewControllerCoordinator* AppWindowController::contentCoordinator() const
{
    AppWindowControllerDelegate* coordinator = delegate();
    // The pointer is borrowed for the call at hand. It is null without a delegate as well as
    // without content, so callers test a single value for both.
    return coordinator ? coordinator->contentCoordinator().get() : nullptr;
}

// ---- window level

void AppWindowController::setWindowLevel(WindowLevel level)
{
    // The level is recorded even when there is no window yet. `isWindowLoaded()` is asked first
    // because `window()` would otherwise build the window as a side effect of setting a level.
    m_windowLevel = level;
    QWidget* window = isWindowLoaded() ? this->window() : nullptr;
    if (!window)
        return;
    // The desktop knows just two states here: `floating` and `status` both keep the window on top,
    // `normal` does not. The exact level survives in `m_windowLevel`, where the touch bar reads
    // it.
    platform::setKeptOnTop(window, level != WindowLevel::normal);
}

void AppWindowController::applyWindowLevel()
{
    // Reads the preference afresh at each call, so a change made during full screen is picked up
    // when the window leaves it.
    setWindowLevel(BoolPreference(preferences(), preference::keepWindowOnTop).value() ? WindowLevel::floating : WindowLevel::normal);
}

void AppWindowController::preferencesDidChange()
{
    // A full-screen window, the page's own included, stays at the normal level until it leaves.
    const QWidget* window = isWindowLoaded() ? this->window() : nullptr;
    // A change skipped here is not lost: `windowDidExitFullScreen` and the page's exit
    // notification both call `applyWindowLevel`. The flag is needed besides `isFullScreen()`
    // because a page's full-screen window is a separate one, and this window is then not full
    // screen itself.
    if (window && !window->isFullScreen() && !m_pageIsFullScreen)
        applyWindowLevel();
}

// ---- view model

void AppWindowController::takeVideoState(const ContentViewerVideoState& state)
{
    // `updateVideoPlayer` chooses between pause and play by this flag, so it has to change
    // together with the touch bar.
    m_isVideoPlaying = state.isPlaying();
    m_touchBarController.videoPlayingDidChange(m_isVideoPlaying);
}

void AppWindowController::bindViewModel()
{
    AppWindowControllerViewModel& model = *m_viewModel;
    m_disposeBag.add(model.pipStateDidChangeSubject.observe([this](const PIPState& state) {
        if (state.isOn()) {
            if (QWidget* window = isWindowLoaded() ? this->window() : nullptr) {
                // Child windows are closed as picture-in-picture begins, but a window that was
                // never loaded is not built just to look for them.
                for (QWidget* child : platform::childWindows(window))
                    child->close();
            }
            m_viewModel->contentViewerService()->resetBrowserVideoState();
        } else if (m_viewModel->contentViewerService()->contentViewerType() == ContentViewerType::local) {
            // Leaving picture-in-picture with a local player hides the media button here, as
            // `showMediaStateInToolbar` changes nothing while the mode is on.
            m_toolbarController->setShouldShowChromeMediaButton(false);
        }
    }));
    m_disposeBag.add(model.contenViewStateChangeSubject.observe([this](const ContentViewerVideoState& state) {
        // The toolbar is fed before the filter below, so it sees every report. If a playing video
        // reports again, still playing but changed in some other way, the toolbar is updated while
        // the touch bar and `m_lastVideoState` are left alone.
        showMediaStateInToolbar(state);
        // Only a change between playing and not playing counts.
        if (m_lastVideoState && m_lastVideoState->isPlaying() == state.isPlaying())
            return;
        m_lastVideoState = state;
        takeVideoState(state);
    }));
    m_disposeBag.add(model.progressIndicatorChange.observe([this](const ProgressIndicatorChange& change) {
        // The service can be missing, in which case the reported value is used. With a reported
        // value of 35, a requested local file shows 100 and an ordinary web page shows 35.
        const bool full = change.navigationService && showsFullProgress(change.navigationService->requestedNavigation());
        m_toolbarController->setProgress(full ? 100 : change.progressValue);
    }));
    m_disposeBag.add(model.addressBarTextChange.observe([this](const QString& text) { m_toolbarController->setAddressFieldTitle(text); }));
    m_disposeBag.add(model.transparencyValueChange.observe([this](const double& opacity) {
        QWidget* window = isWindowLoaded() ? this->window() : nullptr;
        // Some platforms cannot set a window's opacity, so the value is dropped there.
        if (window && platform::canSetWindowOpacity())
            window->setWindowOpacity(opacity);
    }));
    m_disposeBag.add(model.browserVideoStateObserver.observe(
        [this](const BrowserVideoState& state) { m_toolbarController->setBrowserVideoState(state); }));
    m_disposeBag.add(model.preferencesChangeSubject.observe([this](const platform::Void&) { preferencesDidChange(); }));
    m_disposeBag.add(model.isZoomAvailable.observe([this](const bool& available) { m_toolbarController->setShouldShowContentModeButton(available); }));

    if (AppWindow* window = getWindow()) {
        window->setPIPService(model.pipService());
        // A window that takes content back from picture-in-picture shows it as it was set.
        if (platform::canSetWindowOpacity())
            window->setWindowOpacity(model.contentSettingService()->windowOpacity());
    }
    // A content taken back from picture-in-picture reports again only when its video changes: the
    // toolbar starts from what it does now.
    const ContentViewerVideoState current = model.contentViewerService()->contentViewState().value();
    // The initial values are written directly, after the subscriptions are in place, so that the
    // toolbar does not depend on a first report arriving.
    showMediaStateInToolbar(current);
    m_toolbarController->setShouldShowContentModeButton(model.contentViewerService()->isZoomAvailable().value());
    m_toolbarController->setBrowserVideoState(model.contentViewerService()->browserVideoState().value());
    // Seeds the filter in the handler above: a first report with the same playing state is then
    // not taken for a change. `takeVideoState` is called directly and replaces the initial true of
    // `m_isVideoPlaying` with the real state.
    m_lastVideoState = current;
    takeVideoState(current);
}

void AppWindowController::showMediaStateInToolbar(const ContentViewerVideoState& state)
{
    // In picture-in-picture the buttons are left as they are, neither updated nor hidden.
    if (isInPIP())
        return;
    if (m_viewModel->contentViewerService()->contentViewerType() == ContentViewerType::browser)
        m_toolbarController->updateMediaState(state);
    else
        m_toolbarController->setShouldShowChromeMediaButton(false);
}

void AppWindowController::handleNotification(const platform::Notification& notification)
{
    // Ordinary windows may use the same notification names, so the class name in the user info
    // decides. Without that test, another window's full screen would change this window's level.
    if (!notification.name.startsWith(QLatin1String("NSWindow")) ||
        notification.userInfo.value(QStringLiteral("className")).toString() != fullScreenWindowClass)
        return;
    if (notification.name == willEnterFullScreen) {
        // `togglePIP` without a mode switches to the opposite state, so it is called only when the
        // mode is on; otherwise it would turn picture-in-picture on.
        if (isInPIP())
            m_viewModel->togglePIP();
        // While this is set, `preferencesDidChange` leaves the level alone, so ticking keep-on-top
        // does not lift this window over the page's full-screen one.
        m_pageIsFullScreen = true;
        setWindowLevel(WindowLevel::normal);
    } else if (notification.name == willExitFullScreen) {
        m_pageIsFullScreen = false;
        applyWindowLevel();
    }
}

// ---- window events

void AppWindowController::sendMediaCommand(const ContentViewerCommand& command)
{
    // The viewer is found through the coordinator's content here, not through the view model as in
    // the other media actions. With no delegate, content or viewer, the command is dropped.
    AppWindowContentViewControllerCoordinator* content = contentCoordinator();
    ContentViewer* viewer = content ? content->contentViewerService()->contentViewer() : nullptr;
    if (viewer)
        viewer->perform(command);
}

void AppWindowController::windowWillClose()
{
    // Content shown in picture-in-picture is not paused when this window closes, so it can go on
    // playing there.
    if (!isInPIP()) {
        if (ContentViewer* viewer = m_viewModel->contentViewerService()->contentViewer())
            viewer->perform(ContentViewerCommand::pause());
    }
    // A save scheduled by a late move or resize is cancelled first and the frame written at once,
    // so no delayed save runs against a window that has closed.
    m_frameKeeper.cancelScheduledSave();
    m_frameKeeper.saveWindowFrame();
    if (m_registeredPlugin) {
        IOCContainer::shared().remove(*this);
        // Resetting the member tells the destructor that the removal has been done, so it is not
        // repeated.
        m_registeredPlugin.reset();
    }
    // Last: the coordinator may let go of this controller.
    if (AppWindowControllerDelegate* coordinator = delegate())
        coordinator->windowControllerWillClose();
}

void AppWindowController::windowDidMove()
{
    // Moves come in quick succession during a drag, so the save is scheduled rather than made
    // here. `windowWillClose` replaces a pending one with an immediate save.
    m_frameKeeper.scheduleFrameSave();
}

void AppWindowController::windowDidResize()
{
    m_frameKeeper.scheduleFrameSave();
    // The content's tracking area depends on its size, so it is reset after each resize.
    if (AppWindowControllerDelegate* coordinator = delegate())
        coordinator->resetContentTrackingArea();
}

void AppWindowController::windowWillMiniaturize()
{
    // With the preference on, minimising leaves playback untouched. With it off, the video is
    // paused, and nothing in this class resumes it when the window comes back.
    if (BoolPreference(preferences(), preference::playVideoWhenMinimized).value())
        return;
    if (ContentViewer* viewer = m_viewModel->contentViewerService()->contentViewer())
        viewer->perform(ContentViewerCommand::pause());
}

void AppWindowController::windowWillEnterFullScreen()
{
    // Only the level changes; the preference stays as it is, and `windowDidExitFullScreen` applies
    // it again.
    setWindowLevel(WindowLevel::normal);
}

void AppWindowController::windowDidExitFullScreen()
{
    applyWindowLevel();
    // The waiting request is taken out before it is sent, so leaving full screen a second time
    // does not repeat it, and a new request made while this one is handled is not overwritten.
    const std::optional<PendingPIP> pending = std::exchange(m_togglePIPAfterFullScreenExit, std::nullopt);
    // Ctrl+P waits without a button; the menu of the two modes then opens in the window.
    if (pending && pending->shouldWait)
        togglePIPSubject.send(pending->anchoringButton.data());
}

// ---- toolbar actions

SiteService* AppWindowController::toolbarSiteService() const
{
    return m_viewModel->siteService().get();
}

std::optional<QString> AppWindowController::toolbarAddressFieldTitle() const
{
    const AppWindowContentViewControllerCoordinator* content = contentCoordinator();
    return content ? content->tabs().addressFieldTitle() : std::nullopt;
}

WebNavigationHandler* AppWindowController::toolbarNavigationHandler() const
{
    AppWindowContentViewControllerCoordinator* content = contentCoordinator();
    return content ? &content->pageCommands() : nullptr;
}

void AppWindowController::toolbarControllerDidSelect(AppWindowToolbarController&, const AppWindowToolbarAction& action)
{
    // The toolbar stays visible to the user's clicks while the content is elsewhere, so the test
    // stands before the switch and covers all kinds at once.
    if (isInPIP())
        return;
    AppWindowContentViewControllerCoordinator* content = contentCoordinator();
    AppWindowControllerDelegate* coordinator = delegate();
    QAbstractButton* sender = action.sender();
    using Kind = AppWindowToolbarAction::Kind;
    switch (action.kind()) {
    case Kind::back:
    case Kind::forward:
    case Kind::reload:
        if (content)
            content->pageCommands().handleNavigation(action.kind() == Kind::back      ? WebNavigationAction::back
                                                     : action.kind() == Kind::forward ? WebNavigationAction::forward
                                                                                      : WebNavigationAction::reload);
        break;
    case Kind::siteSelector:
    case Kind::addressField:
        // Back, forward and reload need no button, but this case, like the settings,
        // picture-in-picture and more-actions ones, is skipped when the action carries no sender.
        if (sender && coordinator) {
            if (const auto chrome = coordinator->chromeService())
                chrome->showSiteSelector();
        }
        break;
    case Kind::openFile:
        openLocalFile();
        break;
    case Kind::contentSettings:
        if (sender && content)
            content->accessories().showContentSettings(content->contentViewController(), sender, false);
        break;
    case Kind::pip:
        if (sender)
            pipButton(sender);
        break;
    case Kind::moreActions:
        if (sender && content)
            content->menus().showMoreActionsMenu(sender, std::nullopt);
        break;
    case Kind::chromeMedia:
        if (content)
            content->accessories().showChromeMediaControls(sender);
        break;
    case Kind::save:
        platform::standardOutput(QStringLiteral("*** saving current url"));
        break;
    case Kind::browserContentMode:
        m_viewModel->contentViewerService()->toggleBrowserVideoState();
        break;
    }
}

void AppWindowController::pipButton(QAbstractButton* button)
{
    AppWindowControllerDelegate* coordinator = delegate();
    // Picture-in-picture cannot start from the sole full-screen window, so the request is stored,
    // the window is asked to leave full screen, and the method returns. `windowDidExitFullScreen`
    // sends the request on later. It must be stored before `showNormal()`, in case the exit is
    // reported during that call.
    if (coordinator && coordinator->isSoleFullScreenWindow()) {
        m_togglePIPAfterFullScreenExit = PendingPIP{true, button};
        if (QWidget* window = this->window())
            window->showNormal();
        return;
    }
    // A request that can go ahead at once replaces an older one still waiting; otherwise that one
    // would fire at the next exit from full screen.
    m_togglePIPAfterFullScreenExit.reset();
    togglePIPSubject.send(button);
}

void AppWindowController::pipKeyPressed()
{
    // The choice between the two modes, when there is one, opens at the button the key stands for.
    QWidget* item = m_toolbarController ? m_toolbarController->item(QStringLiteral("pipButton")) : nullptr;
    auto* button = qobject_cast<QAbstractButton*>(item);
    // A hidden button, for instance with the toolbar hidden, is no place to open a menu, so null
    // is passed and the menu opens at the window's central widget instead.
    pipButton(button && button->isVisible() ? button : nullptr);
}

void AppWindowController::requestPIP(QAbstractButton* button)
{
    const bool miniBrowser = BoolPreference(preferences(), preference::showMiniBrowser).value();
    const bool miniVideoPlayer = BoolPreference(preferences(), preference::showMiniVideoPlayer).value();
    // The user is asked only when both modes are allowed and there is a video. With both allowed
    // but no video, the browser mode is taken; with just the video player allowed, the theater
    // mode; with neither, nothing happens.
    if (miniBrowser && miniVideoPlayer && m_viewModel->contentViewerService()->contentViewState().value().hasVideo()) {
        if (AppWindowContentViewControllerCoordinator* content = contentCoordinator()) {
            // Without a button the menu opens at the top left corner of the central widget. The
            // return below holds even when there is no content to show a menu, so no mode is then
            // picked on the user's behalf.
            if (button)
                content->menus().showPIPOptionsMenu(button);
            else if (QMainWindow* window = qobject_cast<QMainWindow*>(this->window()))
                content->menus().showPIPOptionsMenu(window->centralWidget(), QPoint(0, 0));
        }
        return;
    }
    if (miniBrowser)
        m_viewModel->togglePIP(PIPMode::browser);
    else if (miniVideoPlayer)
        m_viewModel->togglePIP(PIPMode::theater);
}

// ---- target actions

void AppWindowController::backButtonAction()
{
    if (AppWindowContentViewControllerCoordinator* content = contentCoordinator())
        content->pageCommands().handleNavigation(WebNavigationAction::back);
}

void AppWindowController::forwardButtonAction()
{
    if (AppWindowContentViewControllerCoordinator* content = contentCoordinator())
        content->pageCommands().handleNavigation(WebNavigationAction::forward);
}

void AppWindowController::refreshButtonAction()
{
    if (AppWindowContentViewControllerCoordinator* content = contentCoordinator())
        content->pageCommands().handleNavigation(WebNavigationAction::reload);
}

void AppWindowController::siteSelectorPressed()
{
    if (AppWindowControllerDelegate* coordinator = delegate()) {
        if (const auto chrome = coordinator->chromeService())
            chrome->showSiteSelector();
    }
}

void AppWindowController::pipButtonAction()
{
    // Goes straight to the view model, so neither the menu of modes nor the wait for full screen
    // to end in `pipButton` applies here.
    m_viewModel->togglePIP();
}

void AppWindowController::contentSettingsButtonClicked(QWidget* sender)
{
    if (AppWindowContentViewControllerCoordinator* content = contentCoordinator())
        content->accessories().showContentSettings(content->contentViewController(), sender, false);
}

void AppWindowController::toggleFullScreen()
{
    AppWindow* window = getWindow();
    // The window is asked for its own picture-in-picture state, and full screen is refused while
    // it is on.
    if (window && !window->isInPIP())
        window->toggleWindowFullScreen();
}

void AppWindowController::updateVideoPlayer()
{
    // Acts on the last state that `takeVideoState` recorded, not on the viewer itself. A command
    // sent here does not change the flag; that follows when the viewer reports its new state.
    if (ContentViewer* viewer = m_viewModel->contentViewerService()->contentViewer())
        viewer->perform(m_isVideoPlaying ? ContentViewerCommand::pause() : ContentViewerCommand::play());
}

void AppWindowController::openLocalFile()
{
    QWidget* window = this->window();
    // The environment's panel, when given, stands in for the desktop's dialog, which lets a test
    // choose a file without one. A cancelled dialog gives no URL, and no navigation is requested.
    const std::optional<platform::Url> url =
        m_environment.openFilePanel ? m_environment.openFilePanel(window) : platform::runSingleFileOpenPanel(window);
    if (url)
        m_viewModel->navigationService()->requestNavigation(*url, true);
}

void AppWindowController::showLocalFiles()
{
    // The dialog receives the navigation service of this window's view model, which is what makes
    // a chosen file open here rather than in another window.
    if (QWidget* window = this->window())
        LocalFilesDialog::present(window, m_viewModel->navigationService(), m_environment.resolver);
}

void AppWindowController::toggleToolbarShown(const QAction* sender)
{
    if (AppWindow* window = getWindow())
        window->toggleToolbarShown(sender);
}

} // namespace lumivast
