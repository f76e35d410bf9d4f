/*
 * Runs one main window from its first start until its window controller closes. The constructor
 * subscribes to the window's services; chrome changes and mails are dealt with here, while
 * picture-in-picture changes and menu actions go out to the application coordinator. start() fills
 * the window with a content coordinator kept in childCoordinators, and most window and toolbar
 * work then reaches that content through contentCoordinator(). The channel selector has its own
 * coordinator in childWindowCoordinators, tracked apart from the chrome state's
 * siteSelectorVisible, so one can exist while the other is unset. setDelegate() belongs before
 * start(), because events with no delegate are dropped.
 */
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

#include "LumivastStreamingAppKit/core/SiteService.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/platform/events/MainQueue.h"
#include "LumivastStreamingAppKit/platform/process/StartTrace.h"
#include "LumivastStreamingAppKit/platform/storage/UserDefaults.h"
#include "LumivastStreamingAppKit/widgets/MailFallbackAlert.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewController.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/LVAppWindowControllerFactory.h"

#include <QPointer>
#include <QScreen>

namespace lumivast {

namespace {

// Saved values are found by this exact text, so a changed key leaves those already stored behind
// under the old one.
const QString selectedNavigationKey = QStringLiteral("selectedNavigation");

// The toolbar while the channel selector covers the window: no address bar.
ToolbarMode withoutAddressBar(const ToolbarMode& mode)
{
    // Builds a new mode with the flag off and leaves the caller's untouched; a kind that is
    // neither browser nor video player comes back as it was.
    switch (mode.kind()) {
    case ToolbarMode::Kind::browser:
        return ToolbarMode::browser(false);
    case ToolbarMode::Kind::videoPlayer:
        return ToolbarMode::videoPlayer(false);
    default:
        return mode;
    }
}

} // namespace

// Members are initialised in the order the header declares them. The picture-in-picture and site
// services come before m_factory and are read from the parameter; the later ones must use
// m_factory, since the parameter is empty once moved. Moving m_factory up in the class would make
// the first two reads go through a null pointer. The factory itself must not be null.
AppWindowControllerCoordinator::AppWindowControllerCoordinator(std::shared_ptr<AppWindowControllerFactory> factory)
    : m_pipService(factory->pipService()),
      m_siteService(factory->siteService()),
      m_factory(std::move(factory)),
      m_chromeService(m_factory->chromeService()),
      m_menuItemService(m_factory->menuItemService()),
      m_workspaceService(m_factory->workspaceService()),
      m_windowMode(m_factory->windowMode())
{
    // The shared object is just a pointer to this coordinator: locking it shows that the
    // coordinator still exists but does not keep it alive. Capturing `this` instead would leave
    // callbacks with a dangling pointer.
    std::weak_ptr<AppWindowControllerCoordinator*> weakSelf = m_self;
    m_chromeObservation = m_chromeService->onChange(
        m_self, [](AppWindowControllerCoordinator*& self, ChromeService*, const ChromeStateChange& change) { self->chromeStateDidChange(change); });
    // The delegate is looked up at each event, not captured here, because setDelegate() runs only
    // after construction.
    m_pipServiceObserver = m_pipService->observe([weakSelf](const PIPState& state) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (const auto delegate = (*self)->m_delegate.lock())
            delegate->appWindowCoordinatorDidChangePIPState(**self, state);
    });
    // Goes to the delegate, not straight to this class's own handleMenuItemAction(): the
    // application coordinator chooses which window acts, and that may be another one.
    m_disposeBag.add(m_menuItemService->menuItemActionSubject().observe([weakSelf](const LumivastMenuItemAction& action) {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        if (const auto delegate = (*self)->m_delegate.lock())
            delegate->handleMenuItemAction(action);
    }));
    // The feedback mails of this window's menus open here, where they were asked for.
    m_disposeBag.add(m_menuItemService->openURLSubject().observe([weakSelf](const platform::Url& url) {
        if (const auto self = weakSelf.lock())
            (*self)->openMail(url);
    }));
}

AppWindowControllerCoordinator::~AppWindowControllerCoordinator()
{
    // Done while all members are still alive, since chromeStateDidChange() uses the factory, the
    // content and the child windows.
    m_chromeObservation.cancel();
}

void AppWindowControllerCoordinator::openMail(const platform::Url& mail)
{
    // The answer may come after the window is gone. QPointer then reads as null, and the callback
    // captures nothing of the coordinator, so it can outlive both.
    const QPointer<QWidget> window = windowController ? windowController->window() : nullptr;
    if (!m_workspaceService) {
        showMailFallbackAlert(window, mail);
        return;
    }
    m_workspaceService->open(mail, [window, mail](bool taken) {
        if (!taken)
            showMailFallbackAlert(window, mail);
    });
}

void AppWindowControllerCoordinator::setDelegate(const std::shared_ptr<AppCoordinator>& appCoordinator)
{
    m_appCoordinator = appCoordinator;
    // If the object does not also implement AppWindowCoordinatorDelegate, the cast gives an empty
    // pointer: picture-in-picture changes, menu actions and the close are then dropped silently,
    // while calls through m_appCoordinator still work. Both pointers are weak because the
    // application coordinator owns this one as a child, and strong ones would form a cycle.
    m_delegate = std::dynamic_pointer_cast<AppWindowCoordinatorDelegate>(appCoordinator);
}

AppWindowController* AppWindowControllerCoordinator::appWindowController() const
{
    // Null before the first start, after the close, and for a window controller of another type,
    // so callers have to check.
    return dynamic_cast<AppWindowController*>(windowController.get());
}

std::shared_ptr<AppWindowContentViewControllerCoordinator> AppWindowControllerCoordinator::contentCoordinator() const
{
    return childCoordinator<AppWindowContentViewControllerCoordinator>();
}

std::shared_ptr<ChannelSelectorWindowControllerCoordinator> AppWindowControllerCoordinator::channelSelectorCoordinator() const
{
    return firstCoordinatorOfType<ChannelSelectorWindowControllerCoordinator>(childWindowCoordinators);
}

void AppWindowControllerCoordinator::start()
{
    // Also true again after windowControllerWillClose() has reset the pointer. A start at that
    // point asks the factory for a controller but keeps a content coordinator that is still among
    // the children, and starts it again.
    if (!windowController) {
        platform::startTrace::mark("main window: window controller");
        std::shared_ptr<AppWindowController> controller = m_factory->windowController();
        windowController = controller;
        if (controller)
            controller->setDelegate(AppWindowControllerDelegate::weakReference());
        if (!contentCoordinator()) {
            std::shared_ptr<AppWindowContentViewControllerCoordinator> content = m_factory->makeContentCoordinator();
            content->setDelegate(AppWindowContentViewControllerCoordinatorDelegate::weakReference());
            // Has to come before the content's start below, which finds the coordinator by
            // searching childCoordinators.
            childCoordinators.append(content);
        }
        platform::startTrace::mark("main window: content starts");
        contentCoordinator()->start();
    }
    platform::startTrace::mark("main window: shows");

    if (QWidget* window = windowController ? windowController->window() : nullptr) {
        const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = contentCoordinator();
        window->setWindowTitle(content ? content->tabs().windowTitle() : QString());
    }
    // showWindow() exists on AppWindowController; with another controller type the plain widget is
    // shown instead.
    if (AppWindowController* controller = appWindowController())
        controller->showWindow();
    else if (QWidget* window = windowController ? windowController->window() : nullptr)
        window->show();

    platform::startTrace::mark("main window: shown");
    // All three must hold. In tab mode, newWindow() without a configuration opens the selector; a
    // restored content or a window opened by a page does not. The timer only changes the chrome
    // state: chromeStateDidChange() then brings the selector up.
    if (m_shouldShowChannelSelector && m_windowMode == WindowMode::tab &&
        m_factory->appWindowControllerContentContext().isUnconfiguredNewWindow()) {
        std::weak_ptr<AppWindowControllerCoordinator*> weakSelf = m_self;
        platform::MainQueue::asyncAfter(channelSelectorDelaySeconds, [weakSelf] {
            const auto self = weakSelf.lock();
            if (!self)
                return;
            (*self)->m_chromeService->showSiteSelector();
            (*self)->m_shouldShowChannelSelector = false;
        });
    }
}

ToolbarMode AppWindowControllerCoordinator::contentToolbarMode() const
{
    const auto content = contentCoordinator();
    // The home page mode stands in while there is no content coordinator.
    return content ? content->tabs().toolbarMode() : ToolbarMode::homePage();
}

void AppWindowControllerCoordinator::chromeStateDidChange(const ChromeStateChange& change)
{
    if (!change.contains(ChromeStateChange::siteSelectorVisibility()))
        return;
    // The change tells only what moved, so the new value is read from the service. If a menu
    // already opened a selector, its coordinator is reused and this context is ignored.
    if (m_chromeService->state().siteSelectorVisible) {
        showChannelSelector(ChannelSelectorContext::channelSelector());
        return;
    }
    // Hidden again: the content's own mode brings back the address bar that showChannelSelector()
    // took off. Dropping the selector's coordinator afterwards lets the next opening build one
    // with a new context.
    if (AppWindowToolbarController* toolbar = contentToolbarController())
        toolbar->update(contentToolbarMode());
    childWindowCoordinators.removeIf([](const std::shared_ptr<WindowCoordinator>& child) {
        return dynamic_cast<ChannelSelectorWindowControllerCoordinator*>(child.get()) != nullptr;
    });
}

void AppWindowControllerCoordinator::showSiteSelector()
{
    if (m_chromeService->state().siteSelectorVisible)
        return;
    m_chromeService->showSiteSelector();
}

void AppWindowControllerCoordinator::showChannelSelector(const ChannelSelectorContext& context)
{
    if (!channelSelectorCoordinator()) {
        std::shared_ptr<ChannelSelectorWindowControllerCoordinator> selector = m_factory->makeChannelSelectorWindowCoordinator(context);
        selector->setDelegate(SiteSelectorWindowCoordinatorDelegate::weakReference());
        childWindowCoordinators.append(selector);
    }
    // Worked out afresh from the content's mode on each call, also when the selector's coordinator
    // already existed. The chrome state is not touched here, so a selector opened from a menu
    // leaves siteSelectorVisible as it was.
    if (AppWindowToolbarController* toolbar = contentToolbarController())
        toolbar->update(withoutAddressBar(contentToolbarMode()));
    channelSelectorCoordinator()->start();
}

bool AppWindowControllerCoordinator::closeChannelSelector()
{
    // Its coordinator, not the chrome state: a selector opened from a menu leaves that unset.
    const std::shared_ptr<ChannelSelectorWindowControllerCoordinator> selector = channelSelectorCoordinator();
    // A coordinator may be present without an open selector, so its presence alone is not enough
    // to report that something was closed.
    if (!selector || !selector->isOpen())
        return false;
    selector->stop();
    return true;
}

void AppWindowControllerCoordinator::windowDidHide()
{
    if (const auto app = m_appCoordinator.lock())
        app->refreshStatusItem();
}

void AppWindowControllerCoordinator::goBack()
{
    if (const auto content = contentCoordinator())
        content->pageCommands().handleNavigation(WebNavigationAction::back);
}

void AppWindowControllerCoordinator::showDropOverlay()
{
    const auto content = contentCoordinator();
    if (auto* controller = content ? qobject_cast<AppWindowContentViewController*>(content->contentViewController()) : nullptr)
        controller->showDropOverlay();
}

void AppWindowControllerCoordinator::hideSiteSelector()
{
    m_chromeService->hideSiteSelector();
}

std::shared_ptr<AppWindowContentViewControllerCoordinator> AppWindowControllerCoordinator::detachContentForPIP(const PIPState& state)
{
    if (state.isOff())
        return nullptr;
    // Frame and screen are read before the swap below, while the content still sits in the window;
    // afterwards they would no longer describe its place there.
    QWidget* content = windowController ? windowController->contentViewController() : nullptr;
    const QRect frame = content ? content->geometry() : QRect();
    const QPointer<QScreen> screen = content ? content->screen() : nullptr;
    auto* overlay = new WindowOverlayView(frame, WindowOverlayType::pip);
    overlay->setupAppearance();
    // An overlay from an earlier detach may still be the window's content at this point.
    // deleteLater() keeps it alive until control returns to the event loop, when the new overlay
    // has taken its place.
    if (m_overlayView)
        m_overlayView->deleteLater();
    m_overlayView = overlay;
    // The content leaves the window whole, for the picture-in-picture window to borrow.
    if (windowController)
        windowController->setContentViewController(overlay);
    // And keeps the screen it was shown on: the picture-in-picture window opens there.
    if (content && screen && content->isWindow())
        content->setScreen(screen);
    overlay->installClickHandling();
    return contentCoordinator();
}

void AppWindowControllerCoordinator::saveSelectedNavigation()
{
    // The stored selection is reached through BaseSiteService; a site service of another type, or
    // none, saves nothing.
    auto* site = dynamic_cast<BaseSiteService*>(m_siteService.get());
    if (!site || !site->storedSelectedNavigation())
        return;
    platform::UserDefaults& defaults = site->userDefaults();
    defaults.set(selectedNavigationKey, site->storedSelectedNavigation()->dictionary());
    // A quit writes the settings itself once it has asked every window.
    defaults.synchronizeInBackground();
}

void AppWindowControllerCoordinator::handleMenuItemAction(const LumivastMenuItemAction& action)
{
    using Kind = LumivastMenuItemAction::Kind;
    // The contexts below count only when no selector coordinator exists yet. With one present,
    // choosing allRecents after allMedia starts the same selector again with its first context.
    switch (action.kind()) {
    case Kind::savedMedia:
        // An action without its item does nothing.
        if (action.savedMediaItem())
            showChannelSelector(ChannelSelectorContext::savedMedia(*action.savedMediaItem()));
        break;
    case Kind::preferences:
        if (const auto app = m_appCoordinator.lock())
            app->showGlobalPreferences(GlobalPreferenceTab::general);
        break;
    case Kind::allMedia:
        showChannelSelector(ChannelSelectorContext::userItems());
        break;
    case Kind::allRecents:
        showChannelSelector(ChannelSelectorContext::recentsHistory());
        break;
    case Kind::discovery:
        showChannelSelector(ChannelSelectorContext::tavrin());
        break;
    case Kind::clearData:
        if (const auto content = contentCoordinator())
            content->accessories().showCacheCleaner();
        break;
    case Kind::openLocation:
        // Goes through the chrome state, unlike the direct calls above, so siteSelectorVisible is
        // set and the selector appears by way of chromeStateDidChange().
        m_chromeService->showSiteSelector();
        break;
    }
}

void AppWindowControllerCoordinator::contentNeedsMediasFilter()
{
    showChannelSelector(ChannelSelectorContext::tavrin());
}

void AppWindowControllerCoordinator::removePreferencesCoordinators()
{
    // Other child windows, such as the channel selector, stay in the list.
    childWindowCoordinators.removeIf([](const std::shared_ptr<WindowCoordinator>& child) {
        return dynamic_cast<GlobalPreferencesWindowControllerCoordinator*>(child.get()) != nullptr;
    });
}

bool AppWindowControllerCoordinator::isSoleFullScreenWindow() const
{
    const auto app = m_appCoordinator.lock();
    return app && app->isSoleFullScreenWindow(*this);
}

void AppWindowControllerCoordinator::windowControllerWillClose()
{
    // From here appWindowController() is null, so late toolbar and touch bar requests do nothing.
    windowController.reset();
    // Later: the window controller that tells this is still running, and this coordinator may
    // hold the last reference to it.
    std::weak_ptr<AppWindowControllerCoordinator*> weakSelf = m_self;
    platform::MainQueue::async([weakSelf] {
        const auto self = weakSelf.lock();
        if (!self)
            return;
        // The delegate drops this coordinator from its children, which may destroy it inside the
        // call. Nothing may use the coordinator after that.
        if (const auto delegate = (*self)->m_delegate.lock())
            delegate->appWindowCoordinatorDidClose(**self);
    });
}

void AppWindowControllerCoordinator::resetContentTrackingArea()
{
    const auto content = contentCoordinator();
    // Content shown by another type of view controller has no tracking area to install, and is
    // skipped.
    if (auto* controller = content ? qobject_cast<AppWindowContentViewController*>(content->contentViewController()) : nullptr)
        controller->installMouseTrackingArea();
}

AppWindowToolbarController* AppWindowControllerCoordinator::contentToolbarController() const
{
    AppWindowController* controller = appWindowController();
    return controller ? controller->toolbarController() : nullptr;
}

void AppWindowControllerCoordinator::contentNeedsTouchBarUpdate()
{
    if (AppWindowController* controller = appWindowController())
        controller->touchBarController().invalidateTouchBar();
}

} // namespace lumivast
