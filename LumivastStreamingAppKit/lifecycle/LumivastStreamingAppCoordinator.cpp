/*
 * Keeps the program's windows and decides which one opens, comes back, hides or takes a command.
 * Main windows, the tour and the Preferences window are child coordinators; picture-in-picture
 * windows have a list of their own in m_windows. start() opens the tour or a main window, and from
 * then on closing, picture-in-picture and flag changes arrive as callbacks that alter these lists.
 * The object must be held by a shared_ptr before a main window opens, as openMainWindow() calls
 * shared_from_this().
 */
#include "LumivastStreamingAppKit/lifecycle/LumivastStreamingAppCoordinator.h"

#include "LumivastStreamingAppKit/channels/HuluChannelMigration.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ContentViewerService.h"
#include "LumivastStreamingAppKit/core/FavoritesSiteService.h"
#include "LumivastStreamingAppKit/core/NavigationService.h"
#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/feature-flags/FeatureFlagsService.h"
#include "LumivastStreamingAppKit/core/persistence/PersistenceService.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowControllerFactory.h"
#include "LumivastStreamingAppKit/engagement/OnBoardingWindowCoordinator.h"
#include "LumivastStreamingAppKit/lifecycle/ChannelsMenu.h"
#include "LumivastStreamingAppKit/lifecycle/StatusItemService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/FreedMemory.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"
#include "LumivastStreamingAppKit/web/TransparentWKWebView.h"
#include "LumivastStreamingAppKit/windows/AppCoordinatorFactory.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <algorithm>

namespace lumivast {

namespace {

const QString kInProductionMode = QStringLiteral("inProductionMode");

// The end of a sheet that is no dialog: the moment it is hidden.
class SheetEndWatcher : public QObject {
public:
    // As a child of the sheet the watcher is deleted with it, so nobody has to keep the pointer.
    SheetEndWatcher(QWidget* sheet, std::function<void(int)> completion) : QObject(sheet), m_completion(std::move(completion))
    {
        sheet->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The member is emptied before the completion runs, so a completion that hides the sheet
        // again, or a later hide of the same sheet, does not call it twice. The result is 0, as
        // such a sheet has no result of its own.
        if (event->type() == QEvent::Hide && m_completion) {
            const std::function<void(int)> completion = std::move(m_completion);
            m_completion = nullptr;
            completion(0);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(int)> m_completion;
};

} // namespace

// Members are set up in the order the class declares them, whatever the order here. The three
// services have to be declared before m_appCoordinatorFactory, which moves away the pointer they
// read, and m_environment before m_historyActionCreator, which reads it but after
// m_statusItemService, which reads the parameter.
LumivastStreamingAppCoordinator::LumivastStreamingAppCoordinator(std::shared_ptr<AppCoordinatorFactory> appCoordinatorFactory,
                                                                 Environment environment)
    : m_statusItemService(environment.resolver ? environment.resolver : sharedMainContainer()),
      m_preferencesService(appCoordinatorFactory->preferencesService()),
      m_appTraceService(appCoordinatorFactory->appTraceService()),
      m_persistenceService(appCoordinatorFactory->persistenceService()),
      m_appCoordinatorFactory(std::move(appCoordinatorFactory)),
      m_environment(std::move(environment)),
      m_historyActionCreator(m_environment.dispatcher ? *m_environment.dispatcher : Dispatcher::shared())
{
    if (!m_environment.resolver)
        m_environment.resolver = sharedMainContainer();
    // Filled in once here: updateChannelsMenu() and showPIPWindow() use the menu without checking
    // it.
    if (!m_environment.mainMenu)
        m_environment.mainMenu = &MainMenu::shared();

    // weak_from_this() would be empty here, as no shared_ptr owns the object while its constructor
    // runs. A weak copy of m_self already works, and an observer that can no longer lock it does
    // nothing.
    const std::weak_ptr<LumivastStreamingAppCoordinator*> weakSelf = m_self;
    if (m_persistenceService) {
        m_disposeBag.add(m_persistenceService->persistenceServiceChannelChange().observe([weakSelf](const QList<Channel>&) {
            if (const auto self = weakSelf.lock()) {
                (*self)->updateChannelsMenu();
                (*self)->refreshStatusItem();
            }
        }));
    }
}

LumivastStreamingAppCoordinator::~LumivastStreamingAppCoordinator() = default;

// ---- launch and onboarding

void LumivastStreamingAppCoordinator::start()
{
    platform::startTrace::mark("app coordinator: channel migration");
    HuluChannelMigration(m_environment.resolver).migrate();
    platform::startTrace::mark("app coordinator: first window");
    if (isOnBoardingDue())
        runLaunchOnBoarding();
    else
        openMainWindow(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
}

bool LumivastStreamingAppCoordinator::isOnBoardingDue() const
{
    // An update, or a launch count other than 0, rules the tour out. So does a missing trace
    // service: start() then opens a main window.
    return m_appTraceService && !m_appTraceService->update() && m_appTraceService->launchCount() == 0;
}

void LumivastStreamingAppCoordinator::runLaunchOnBoarding()
{
    // Tells showAllWindows() that the tour on the screen will open the main window itself.
    // finishOnBoarding() clears it.
    m_launchOnBoardingUnderWay = true;
    onBoardingCoordinator([](LumivastStreamingAppCoordinator& self) { self.finishOnBoarding(true); })->start();

    // The tour has been started by now; without the flags service only the favorites set by
    // featureFlagsDidChange() are left out.
    const std::shared_ptr<FeatureFlagsService> flags = OptionalRequirement<FeatureFlagsService>(m_environment.resolver).get();
    if (!flags)
        return;
    // Kept by the flags as long as the coordinator lives; the token is not needed.
    flags->onChange(m_self, [](LumivastStreamingAppCoordinator*& self, FeatureFlagsService* const& service,
                               const FeatureFlagsChange& identifiers) {
        if (service)
            self->featureFlagsDidChange(*service, identifiers);
    });
}

// If a tour is already among the children, that one is started again and the handler given here is
// dropped, since onBoardingCoordinator() connects a handler only to a tour it makes. A launch tour
// asked for again from here therefore still ends by opening a main window.
void LumivastStreamingAppCoordinator::showOnBoarding()
{
    onBoardingCoordinator([](LumivastStreamingAppCoordinator& self) { self.finishOnBoarding(false); })->start();
}

void LumivastStreamingAppCoordinator::finishOnBoarding(bool opensMainWindow)
{
    // The window waiting with a navigation request comes first, whichever way the tour was begun.
    // Without one, only the launch tour opens a window, and only if there is no main window yet.
    // The exchange empties the member before the window starts, so it cannot be opened a second
    // time.
    if (const std::shared_ptr<AppWindowControllerCoordinator> waiting = std::exchange(m_windowAfterOnBoarding, nullptr))
        openMainWindow(waiting);
    else if (opensMainWindow && !m_windows.hasMainWindow())
        openMainWindow(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    m_launchOnBoardingUnderWay = false;
    // The tour leaves the children after the main window has joined them, so the list is not empty
    // in between.
    removeOnBoardingCoordinators();
}

std::shared_ptr<OnBoardingWindowCoordinator>
LumivastStreamingAppCoordinator::onBoardingCoordinator(void (*onComplete)(LumivastStreamingAppCoordinator&))
{
    if (auto existing = firstCoordinatorOfType<OnBoardingWindowCoordinator>(childCoordinators()))
        return existing;
    auto factory = std::make_shared<LVOnBoardingWindowControllerFactory>();
    auto onBoarding = std::make_shared<OnBoardingWindowCoordinator>(std::move(factory));
    const std::weak_ptr<LumivastStreamingAppCoordinator*> weakSelf = m_self;
    m_disposeBag.add(onBoarding->onBoardingCompleteObserver().observe([weakSelf, onComplete](const platform::Void&) {
        if (const auto self = weakSelf.lock())
            onComplete(**self);
    }));
    childCoordinators().append(onBoarding);
    return onBoarding;
}

void LumivastStreamingAppCoordinator::removeOnBoardingCoordinators()
{
    childCoordinators().removeIf([](const std::shared_ptr<WindowCoordinator>& child) {
        return dynamic_cast<OnBoardingWindowCoordinator*>(child.get()) != nullptr;
    });
}

void LumivastStreamingAppCoordinator::featureFlagsDidChange(FeatureFlagsService& service,
                                                            const std::optional<QStringList>& identifiers)
{
    // Changes that do not name this flag leave the favorites as they are; without this test, any
    // flag change would save the list anew.
    if (!identifiers || !identifiers->contains(kInProductionMode))
        return;
    const bool inProduction = service.isEnabled(kInProductionMode);
    const std::shared_ptr<FavoritesSiteService> favorites = OptionalRequirement<FavoritesSiteService>(m_environment.resolver).get();
    if (!favorites)
        return;
    // With the flag off the list stays empty and is saved like that, so switching production mode
    // off clears the favorites.
    QList<SiteIdentifier> sites;
    if (inProduction) {
        sites = {SiteIdentifier::netflix, SiteIdentifier::youtube, SiteIdentifier::amazonPrime, SiteIdentifier::disneyPlus,
                 SiteIdentifier::hulu,    SiteIdentifier::hbo,     SiteIdentifier::showtime,    SiteIdentifier::twitchtv};
    }
    favorites->saveFavoriteSites(sites);
}

// ---- main windows

std::shared_ptr<AppWindowControllerCoordinator>
LumivastStreamingAppCoordinator::makeAppWindowControllerCoordinator(const AppWindowControllerContentContext& contentContext,
                                                                    WindowMode windowMode)
{
    // The factory gets a weak pointer because this object holds its windows through the children:
    // a strong one back could keep both alive.
    std::shared_ptr<AppWindowControllerFactory> factory =
        m_appCoordinatorFactory->makeAppWindowControllerFactory(weak_from_this(), contentContext, windowMode);
    return std::make_shared<AppWindowControllerCoordinator>(std::move(factory));
}

std::shared_ptr<AppWindowControllerCoordinator>
LumivastStreamingAppCoordinator::openMainWindow(const AppWindowControllerContentContext& contentContext, WindowMode windowMode)
{
    std::shared_ptr<AppWindowControllerCoordinator> coordinator = makeAppWindowControllerCoordinator(contentContext, windowMode);
    openMainWindow(coordinator);
    return coordinator;
}

void LumivastStreamingAppCoordinator::openMainWindow(const std::shared_ptr<AppWindowControllerCoordinator>& coordinator)
{
    // The delegate and the place among the children come before start(), so a report made while
    // the window starts already finds both. appWindowCoordinatorDidClose() ignores a coordinator
    // that is not listed.
    coordinator->setDelegate(shared_from_this());
    childCoordinators().append(coordinator);
    coordinator->start();
}

void LumivastStreamingAppCoordinator::requestNavigationInMainWindow(const platform::Url& url)
{
    // There are three cases. A current main window takes the request at once. While a tour is
    // among the children, the request goes to a window that is made but not opened, and
    // finishOnBoarding() or showAllWindows() opens it later; a second URL during the tour goes to
    // that same window. Otherwise a window is made here, given the request and then opened.
    std::shared_ptr<AppWindowControllerCoordinator> window = currentAppWindowCoordinator();
    const bool duringOnBoarding = !window && firstCoordinatorOfType<OnBoardingWindowCoordinator>(childCoordinators());
    const bool opensWindow = !window && !duringOnBoarding;
    if (duringOnBoarding) {
        if (!m_windowAfterOnBoarding)
            m_windowAfterOnBoarding =
                makeAppWindowControllerCoordinator(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
        window = m_windowAfterOnBoarding;
    } else if (opensWindow) {
        window = makeAppWindowControllerCoordinator(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    }
    // Before a new window starts: it opens with the request instead of loading a page first.
    if (const std::shared_ptr<AppWindowControllerFactory>& factory = window->appWindowControllerFactory())
        factory->navigationService()->requestNavigation(url, true);
    if (opensWindow)
        openMainWindow(window);
}

void LumivastStreamingAppCoordinator::releaseAllWindows()
{
    // Only gives up the references held here, without calling stop() on a coordinator; one that is
    // also held elsewhere lives on.
    m_windowAfterOnBoarding.reset();
    m_windows.pipWindowCoordinators().clear();
    childCoordinators().clear();
}

// The caller needs the page on return, so the window is opened first and its web view read back
// from the content. The result is null if the new window has no content or no web view.
QWebEnginePage* LumivastStreamingAppCoordinator::openWindowForPopup(const WebViewConfiguration& configuration)
{
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        openMainWindow(AppWindowControllerContentContext::newWindow(configuration), WindowMode::tab);
    const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = window->contentCoordinator();
    TransparentWKWebView* webView = content ? content->currentWebView() : nullptr;
    return webView ? webView->page() : nullptr;
}

void LumivastStreamingAppCoordinator::openNewWindow(WindowMode mode)
{
    // Without children there is no window to add a tab to, so `mode` gives way to a new window.
    openMainWindow(AppWindowControllerContentContext::newWindow(),
                   childCoordinators().isEmpty() ? WindowMode::newWindow : mode);
}

bool LumivastStreamingAppCoordinator::isSoleFullScreenWindow(const AppWindowControllerCoordinator& coordinator)
{
    // Its group holds this window alone: the one full-screen window of the group is this one.
    const QWidget* window = AppWindowRegistry::windowOf(coordinator);
    return window && window->isFullScreen();
}

namespace {

// Without the tray item the program ends with its last window, so a hidden window would leave
// it running out of every reach: the windows go to the taskbar instead, from where the user
// brings them back.
void putAway(QWidget& window)
{
    if (QApplication::quitOnLastWindowClosed())
        window.showMinimized();
    else
        window.hide();
}

// Takes away the minimized state alone, so a window that was maximized as well stays maximized. It
// does not show a hidden window: the callers do that afterwards with start() or show().
void bringBack(QWidget& window)
{
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
}

} // namespace

void LumivastStreamingAppCoordinator::showAllWindows()
{
    const auto onBoarding = firstCoordinatorOfType<OnBoardingWindowCoordinator>(childCoordinators());
    if (!m_windows.hasMainWindow() && m_windows.pipWindowCoordinators().isEmpty()) {
        // Only the first start's tour, still on the screen, opens the main window itself (with
        // Get Started). A tour closed by its title bar, or asked for from Help, is no way back
        // to a window: a main window comes, the tour with it in front.
        const QWidget* tour = onBoarding ? AppWindowRegistry::windowOf(*onBoarding) : nullptr;
        if (!(m_launchOnBoardingUnderWay && tour && tour->isVisible())) {
            // Taking the waiting window out here also keeps finishOnBoarding() from opening it
            // once more when the tour ends.
            if (const std::shared_ptr<AppWindowControllerCoordinator> waiting = std::exchange(m_windowAfterOnBoarding, nullptr))
                openMainWindow(waiting);
            else
                openMainWindow(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
        }
        if (onBoarding)
            onBoarding->start();
    }
    // Copies: starting a window may change the lists.
    for (const std::shared_ptr<WindowCoordinator>& child : QList(childCoordinators())) {
        if (auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child)) {
            if (QWidget* window = AppWindowRegistry::windowOf(*main))
                bringBack(*window);
            // A main window opened just above is in this list too and is started a second time, so
            // start() has to bear repeated calls.
            main->start();
        }
    }
    for (const std::shared_ptr<PIPWindowControllerCoordinator>& pip : QList(m_windows.pipWindowCoordinators())) {
        if (PIPWindowController* controller = pip->pipWindowController(); controller && controller->window())
            bringBack(*controller->window());
        pip->start();
    }
    // The tour and the Preferences window that hiding took away come back where they were, in
    // front of the main windows.
    for (const QPointer<QWidget>& window : std::exchange(m_windowsHiddenAlongside, {})) {
        // A window deleted since it was put away has left a null pointer. The list itself was
        // emptied before the loop, so the next hiding begins with a fresh one.
        if (!window)
            continue;
        bringBack(*window);
        // A window that putAway() minimized still counts as visible, and bringBack() was enough
        // for it. One that was hidden has to be shown and brought to the front here.
        if (!window->isVisible()) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    }
    refreshStatusItem();
}

void LumivastStreamingAppCoordinator::hideAllWindows()
{
    // The preference counts for main windows alone: one whose picture-in-picture is off is paused
    // unless video may play while hidden. The picture-in-picture windows in the second loop are
    // paused whatever it says.
    const bool playWhenHidden = BoolPreference(m_preferencesService, preference::playVideoWhenHidden).value();
    for (const std::shared_ptr<WindowCoordinator>& child : QList(childCoordinators())) {
        auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
        AppWindowController* controller = main ? main->appWindowController() : nullptr;
        if (!controller)
            continue;
        const AppWindowControllerViewModel& viewModel = *controller->viewModel();
        if (viewModel.pipService()->pipState().isOff() && !playWhenHidden) {
            if (ContentViewer* viewer = viewModel.contentViewerService()->contentViewer())
                viewer->perform(ContentViewerCommand::pause());
        }
        if (QWidget* window = controller->window())
            putAway(*window);
    }
    for (const std::shared_ptr<PIPWindowControllerCoordinator>& pip : QList(m_windows.pipWindowCoordinators())) {
        PIPWindowController* controller = pip->pipWindowController();
        if (!controller)
            continue;
        if (const std::shared_ptr<ContentViewerService>& viewers = controller->contentViewerService()) {
            if (ContentViewer* viewer = viewers->contentViewer())
                viewer->perform(ContentViewerCommand::pause());
        }
        if (QWidget* window = controller->window())
            putAway(*window);
    }
    // Every window of the program goes: the tour and the Preferences window too.
    for (const std::shared_ptr<WindowCoordinator>& child : QList(childCoordinators())) {
        if (std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child))
            continue;
        QWidget* window = AppWindowRegistry::windowOf(*child);
        // A window that is already hidden is not noted, so showAllWindows() does not bring up one
        // that was gone before the hiding.
        if (window && window->isVisible()) {
            m_windowsHiddenAlongside.append(window);
            putAway(*window);
        }
    }
    refreshStatusItem();
}

void LumivastStreamingAppCoordinator::appWindowCoordinatorDidClose(AppWindowControllerCoordinator& coordinator)
{
    // A coordinator that is no longer listed has been dealt with, so a second report of the same
    // closing ends here.
    const auto closing = std::find_if(childCoordinators().begin(), childCoordinators().end(),
                                      [&](const auto& child) { return child.get() == &coordinator; });
    if (closing == childCoordinators().end())
        return;
    // Alive for the saving below.
    const std::shared_ptr<WindowCoordinator> closed = *closing;
    childCoordinators().erase(closing);
    // Asked after the erase, so that the closing window no longer counts. Of two main windows, the
    // first to close saves nothing and the last one saves its selected navigation.
    if (!m_windows.hasMainWindow())
        coordinator.saveSelectedNavigation();
    // Once the window and its pages are deleted, what the allocator kept of them is returned.
    for (const double delay : freedMemoryReleaseDelaysSeconds)
        platform::MainQueue::asyncAfter(delay, [] { platform::releaseFreedMemory(); });
}

// ---- preferences and sheets

void LumivastStreamingAppCoordinator::showGlobalPreferences(GlobalPreferenceTab tab)
{
    // An existing Preferences window is just started again; `tab` matters only when the window is
    // made. The coordinator stays among the children until globalPreferencesCoordinatorDidClose()
    // removes it, after which the next call makes a new one.
    auto preferences = firstCoordinatorOfType<GlobalPreferencesWindowControllerCoordinator>(childCoordinators());
    if (!preferences) {
        preferences = m_appCoordinatorFactory->makeGlobalPreferencesWindowCoordinator(tab);
        preferences->setDelegate(GlobalPreferencesCoordinatorDelegate::weakReference());
        childCoordinators().append(preferences);
    }
    preferences->start();
}

void LumivastStreamingAppCoordinator::globalPreferencesCoordinatorDidClose()
{
    childCoordinators().removeIf([](const std::shared_ptr<WindowCoordinator>& child) {
        return dynamic_cast<GlobalPreferencesWindowControllerCoordinator*>(child.get()) != nullptr;
    });
}

// False means that no sheet was shown and that the handler will not be called. On true the handler
// is attached to the sheet's end: a dialog passes on its own result, another widget gives 0 when
// it is hidden.
bool LumivastStreamingAppCoordinator::presentSheet(QWidget* window, std::function<void(int result)> completionHandler)
{
    // None while the onboarding (or the preferences) came first.
    if (childCoordinators().isEmpty() || !window
        || !std::dynamic_pointer_cast<AppWindowControllerCoordinator>(childCoordinators().front()))
        return false;
    // On the window it was asked from, not on one behind it, which would come forward.
    const std::shared_ptr<AppWindowControllerCoordinator> main = currentAppWindowCoordinator();
    AppWindowController* controller = main ? main->appWindowController() : nullptr;
    QWidget* host = controller ? controller->getWindow() : nullptr;
    if (!host)
        return false;
    // Connected before the sheet is presented, so its end cannot be missed. The dialog is also the
    // context object, so the connection ends with it, and as a single-shot connection it does not
    // call the handler again if the dialog is reused.
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        QObject::connect(
            dialog, &QDialog::finished, dialog,
            [completionHandler = std::move(completionHandler)](int result) {
                if (completionHandler)
                    completionHandler(result);
            },
            Qt::SingleShotConnection);
    } else {
        new SheetEndWatcher(window, std::move(completionHandler));
    }
    platform::presentAsSheet(window, host);
    return true;
}

// ---- menus and the status item

void LumivastStreamingAppCoordinator::updateChannelsMenu()
{
    MainMenu& mainMenu = *m_environment.mainMenu;
    // rebuildChannelsMenu() checks this as well; returning here saves looking up the window's
    // state and the service for nothing.
    if (!mainMenu.menu(QStringLiteral("Channels")))
        return;
    // Stays empty without a current main window, which is not the same as the off state: " Show
    // All" needs a window whose state is off.
    std::optional<PIPState> pipState;
    if (const auto current = currentAppWindowCoordinator())
        pipState = current->pipService()->pipState();
    rebuildChannelsMenu(mainMenu, OptionalRequirement<PersistenceService>(m_environment.resolver).get(), pipState,
                        weak_from_this());
}

void LumivastStreamingAppCoordinator::refreshStatusItem()
{
    m_statusItemService->refreshStatusItem();
}

void LumivastStreamingAppCoordinator::closeChannelSelectorWindows()
{
    // Goes over a copy, so the loop holds even if stopping a selector changes the children.
    for (const std::shared_ptr<WindowCoordinator>& child : QList(childCoordinators())) {
        auto main = std::dynamic_pointer_cast<AppWindowControllerCoordinator>(child);
        if (const auto selector = main ? main->channelSelectorCoordinator() : nullptr)
            selector->stop();
    }
}

// ---- commands to the current window

void LumivastStreamingAppCoordinator::handleMenuItemAction(const LumivastMenuItemAction& action)
{
    // With no window at all, a main window is opened first to give the command a target. If only
    // the tour or the Preferences window is there, the list is not empty, nothing is opened, and
    // the command ends without a current main window to take it.
    if (childCoordinators().isEmpty())
        openMainWindow(AppWindowControllerContentContext::newWindow(), WindowMode::newWindow);
    if (const auto main = currentAppWindowCoordinator())
        main->handleMenuItemAction(action);
}

// ---- picture-in-picture

void LumivastStreamingAppCoordinator::appWindowCoordinatorDidChangePIPState(AppWindowControllerCoordinator& coordinator,
                                                                            const PIPState& state)
{
    // Leaving picture-in-picture only raises the count in the history: pipWindowControllerDidEnd()
    // makes the window that takes the content back. The rest of this method is for entering.
    if (state.isOff()) {
        m_historyActionCreator.incrementPip();
        return;
    }
    // The window and its full-screen state are read before detachContentForPIP() changes the
    // coordinator. A full-screen window closes with a delay of 0, others after
    // pipEntryCloseDelaySeconds.
    QWidget* window = AppWindowRegistry::windowOf(coordinator);
    const double delay = window && window->isFullScreen() ? 0.0 : pipEntryCloseDelaySeconds;
    const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = coordinator.detachContentForPIP(state);
    if (!content)
        return;
    // The content has its picture-in-picture window before the main window it came from is closed
    // below.
    showPIPWindow(content);

    // The coordinator came as a plain reference, so its shared owner is looked up among the
    // children to get a weak pointer for the delayed call. If it is not listed, the pointer stays
    // empty and only the window is closed. Neither capture keeps its target alive during the
    // delay.
    std::weak_ptr<AppWindowControllerCoordinator> weakCoordinator;
    for (const std::shared_ptr<WindowCoordinator>& child : childCoordinators()) {
        if (child.get() == &coordinator)
            weakCoordinator = std::static_pointer_cast<AppWindowControllerCoordinator>(child);
    }
    const QPointer<QWidget> closing(window);
    platform::MainQueue::asyncAfter(delay, [weakCoordinator, closing] {
        // Closing tells the coordinator, which drops the window controller and leaves the children.
        if (closing)
            closing->close();
        // Closing may already have released the last owner; only a coordinator that is still held
        // has its window controller dropped here.
        if (const auto closed = weakCoordinator.lock())
            closed->windowController.reset();
    });
    Wireframe::trackEnterPip();
}

void LumivastStreamingAppCoordinator::showPIPWindow(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator)
{
    QWidget* content = contentCoordinator ? contentCoordinator->contentViewController() : nullptr;
    if (!content)
        return;
    // One content gets at most one picture-in-picture window: a coordinator that already shows
    // this widget is taken again, and a new one is made and listed only if none does. Either way
    // it is then started, so a repeated call brings up the existing window.
    std::shared_ptr<PIPWindowControllerCoordinator> pip;
    for (const std::shared_ptr<PIPWindowControllerCoordinator>& candidate : m_windows.pipWindowCoordinators()) {
        const std::shared_ptr<PIPWindowContent>& shown = candidate->windowContentControllerCoordinator();
        if (shown && shown->contentViewController() == content) {
            pip = candidate;
            break;
        }
    }
    if (!pip) {
        pip = m_appCoordinatorFactory->makePIPWindowCoordinator(contentCoordinator);
        m_windows.pipWindowCoordinators().append(pip);
    }
    pip->setDelegate(PIPWindowControllerDelegate::weakReference());
    pip->start();
    // Without a menu bar of its own, the window would take no command key (Ctrl+Q included).
    if (QWidget* window = AppWindowRegistry::windowOf(*pip))
        m_environment.mainMenu->installKeyEquivalents(window);
}

void LumivastStreamingAppCoordinator::closePIPWindows(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator)
{
    if (!contentCoordinator)
        return;
    const QWidget* content = contentCoordinator->contentViewController();
    for (qsizetype index = 0; index < m_windows.pipWindowCoordinators().size(); ++index) {
        // A copy rather than a reference into the list, so the coordinator stays alive through
        // stop() and its own removal. The search ends at the first match, as showPIPWindow() makes
        // no second window for the same content.
        const std::shared_ptr<PIPWindowControllerCoordinator> pip = m_windows.pipWindowCoordinators()[index];
        const std::shared_ptr<PIPWindowContent>& shown = pip->windowContentControllerCoordinator();
        if ((shown ? shown->contentViewController() : nullptr) == content) {
            pip->stop();
            m_windows.pipWindowCoordinators().removeAt(index);
            return;
        }
    }
}

void LumivastStreamingAppCoordinator::pipWindowControllerDidEnd(const std::shared_ptr<PIPWindowContent>& contentCoordinator)
{
    // Only content of the main window's kind can be restored into one; for anything else no window
    // is opened and nothing is closed here.
    const auto content = std::dynamic_pointer_cast<AppWindowContentViewControllerCoordinator>(contentCoordinator);
    if (!content)
        return;
    const std::shared_ptr<PIPService> pipService = content->pipService();
    // A main window still showing this content (closing, within the delay after entering)
    // heard the change itself; the new window made here did not, as it was made while the
    // change was being announced.
    const QList<std::shared_ptr<WindowCoordinator>>& windows = childCoordinators();
    // Has to be worked out before the window is restored. That window joins the children with this
    // same content and could match by its service, and the change would then wrongly count as
    // heard.
    const bool heardByMainWindow = std::any_of(windows.cbegin(), windows.cend(), [&](const auto& child) {
        auto* main = dynamic_cast<AppWindowControllerCoordinator*>(child.get());
        return main && main->pipService() == pipService;
    });
    const std::shared_ptr<AppWindowControllerCoordinator> restored =
        openMainWindow(AppWindowControllerContentContext::restore(content), WindowMode::tab);
    // Passing the off state takes the early branch of that method, so this adds the missing count
    // and moves no content.
    if (!heardByMainWindow)
        appWindowCoordinatorDidChangePIPState(*restored, PIPState::off());
    // Comes last, when the content already has its new main window, so it is not left without a
    // window in between.
    closePIPWindows(content);
}

} // namespace lumivast
