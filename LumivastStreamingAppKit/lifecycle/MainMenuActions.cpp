/*
 * Carries out the main menu's commands and decides which entries are enabled. An action asks for
 * the app coordinator at the moment it runs, goes from there to the current page, main window or
 * content, and does nothing when a link in that chain is null. Feedback and help entries take
 * their URL from the application properties and end in one shared opening routine. Validation
 * picks its rule by the entry's tag and also updates the visibility, text or tick of some entries.
 * The status item's stored setting is shared by its toggle and its refresh.
 */
#include "LumivastStreamingAppKit/lifecycle/MainMenuActions.h"

#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/lifecycle/AppStoreSharing.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PageCommands.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

#include <QApplication>

namespace lumivast {

namespace {

// Reading and writing share this name, since Qt finds a dynamic property by its exact string.
const char kTagProperty[] = "tag";

// The trace key under which sendFeedback() stores the user's opinion.
const QString kOpinionKey = QStringLiteral("opinionOnCurrentVersion");
// The context of a feedback mail asked for in a menu.
const QString kMenuContext = QStringLiteral("M");

// The window the user works in has its content in picture-in-picture: the main window while its
// content is away, or the key picture-in-picture window.
bool isCurrentWindowInPIP(AppCoordinator& coordinator)
{
    // A current main window decides alone: if it has no service, the answer is false and the
    // content coordinator is not asked. The second branch runs only when there is no current main
    // window.
    std::shared_ptr<PIPService> pipService;
    if (const std::shared_ptr<AppWindowControllerCoordinator> window = coordinator.currentAppWindowCoordinator())
        pipService = window->pipService();
    else if (const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = coordinator.currentContentCoordinator())
        pipService = content->pipService();
    return pipService && pipService->pipState().isOn();
}

// The page in front of the current window, with its commands bound; none without a window.
std::shared_ptr<PageCommands> currentPage(const std::shared_ptr<AppCoordinator>& coordinator)
{
    // Folds a missing coordinator and a missing page into one null, so callers need a single
    // check.
    return coordinator ? coordinator->currentPage() : nullptr;
}

} // namespace

int menuItemTag(const QAction& item)
{
    // An action without the property gives an invalid QVariant, which toInt() turns into 0. That
    // equals MainMenuTag::none and lands in the default case of the validation.
    return item.property(kTagProperty).toInt();
}

void setMenuItemTag(QAction& item, int tag)
{
    item.setProperty(kTagProperty, tag);
}

// The preferences requirement is built from m_container and not from the dependency, which has
// been moved from by then. This relies on m_container being declared before m_preferencesService,
// as members are initialised in declaration order.
MainMenuActions::MainMenuActions(Dependencies dependencies)
    : m_container(std::move(dependencies.container)),
      m_dispatcher(dependencies.dispatcher),
      m_appCoordinator(std::move(dependencies.appCoordinator)),
      m_trayAvailable(std::move(dependencies.trayAvailable)),
      m_panicAction(std::move(dependencies.panicAction)),
      m_preferencesService(m_container)
{
}

// Destroying m_self expires the weak pointers that menuTarget() handed out.
MainMenuActions::~MainMenuActions() = default;

std::shared_ptr<AppCoordinator> MainMenuActions::appCoordinator() const
{
    // The function must be set, as calling an empty std::function throws. Its answer may be null
    // and is not cached, so callers check it at each use.
    return m_appCoordinator();
}

void MainMenuActions::openNewWindow(const QAction*)
{
    // The window mode is the only difference from opening a tab; the coordinator does the rest.
    if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator())
        coordinator->openNewWindow(WindowMode::newWindow);
}

void MainMenuActions::openNewTab(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator())
        coordinator->openNewWindow(WindowMode::tab);
}

void MainMenuActions::newWindowForTab(const QAction* sender)
{
    openNewTab(sender);
}

void MainMenuActions::videoJumpForward(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->jumpVideo(30.0);
}

void MainMenuActions::videoJumpBackward(const QAction*)
{
    // The sign gives the direction: from 100 s this asks for 90 s, while the forward jump would
    // ask for 130 s.
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->jumpVideo(-10.0);
}

void MainMenuActions::increasePlaybackSpeed(const QAction*)
{
    // True asks for a faster rate and false for a slower one; the size of the step is left to the
    // page.
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->stepPlaybackRate(true);
}

void MainMenuActions::decreasePlaybackSpeed(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->stepPlaybackRate(false);
}

void MainMenuActions::setDefaultPlaybackSpeed(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->setDefaultPlaybackRate();
}

void MainMenuActions::openLocation(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    // The site selector belongs to the window coordinator, so this path needs no window
    // controller.
    if (const std::shared_ptr<AppWindowControllerCoordinator> window =
            coordinator ? coordinator->currentAppWindowCoordinator() : nullptr)
        window->showSiteSelector();
}

void MainMenuActions::navigateBack(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->handleNavigation(WebNavigationAction::back);
}

void MainMenuActions::navigateForward(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->handleNavigation(WebNavigationAction::forward);
}

void MainMenuActions::reloadCurrentSite(const QAction*)
{
    // Validation has no case for reloading, unlike Back and Forward, so this check is what handles
    // a click with no page in front.
    if (const std::shared_ptr<PageCommands> page = currentPage(appCoordinator()))
        page->handleNavigation(WebNavigationAction::reload);
}

void MainMenuActions::openLocalFile(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    // The shared pointer holds the window's coordinator for the whole call, while the controller
    // taken from it below is only a raw pointer.
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->openLocalFile();
}

void MainMenuActions::showLocalFiles(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    // Either a missing window or a window without a controller ends here with nothing done.
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->showLocalFiles();
}

void MainMenuActions::toggleFullScreen(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    // The change is left to the window controller; toggleFullScreenMenuItem is not touched here.
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->toggleFullScreen();
}

void MainMenuActions::showHideAction(const QAction*)
{
    // Called without a check, so the panic dependency must be set when the actions are
    // constructed.
    m_panicAction();
}

void MainMenuActions::performClose(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    // Qt answers null when none of the program's windows is active, for example while another
    // program has the focus. It can also answer with a dialog or a panel, which is why the window
    // type is tested before closing.
    QWidget* window = QApplication::activeWindow();
    if (!window && coordinator) {
        // The fallback is held in a shared pointer while its controller is asked for the window;
        // each step may give null, which leaves nothing to close.
        const std::shared_ptr<AppWindowControllerCoordinator> current = coordinator->currentAppWindowCoordinator();
        AppWindowController* controller = current ? current->appWindowController() : nullptr;
        window = controller ? controller->window() : nullptr;
    }
    // Panels and pop-ups close by their own rules (a picture-in-picture window goes back to its
    // main window), and so do sheets, whose presenters hear of their end only from the sheets'
    // own controls: only windows and dialogs close here, as their title bar's button does.
    if (window && (window->windowType() == Qt::Window || window->windowType() == Qt::Dialog)
        && !platform::isPresentedAsSheet(window))
        window->close();
}

void MainMenuActions::mainWindowMenuAction(const QAction* sender)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    if (!coordinator)
        return;
    // Qt flips a checkable action before it reports the trigger, so the state read here is the new
    // one. A null sender counts as unchecked and shows the windows.
    if (sender && sender->isChecked()) {
        coordinator->hideAllWindows();
    } else {
        coordinator->showAllWindows();
        // Comes after the windows are shown, so the status item is refreshed with them already
        // back.
        coordinator->refreshStatusItem();
    }
}

void MainMenuActions::toggleStatusItem(const QAction*)
{
    // Without a tray the stored choice stays as it is, so it still applies when a tray is
    // available later.
    if (!m_trayAvailable())
        return;
    // Built at each toggle from the service as it resolves now, so no stale service is written to.
    const BoolPreference statusItemHidden(m_preferencesService.get(), preference::statusItemHidden);
    // Read before the write, because the old value is needed twice. If the item was hidden (true),
    // false is stored and the entry is ticked; if it was shown (false), true is stored and the
    // tick goes.
    const bool wasHidden = statusItemHidden.value();
    statusItemHidden.setValue(!wasHidden);
    if (toggleStatusItemMenuItem)
        toggleStatusItemMenuItem->setChecked(wasHidden);
}

// The common end of the mail and page entries. The URL may be absent, and a current main window is
// required even for mail, because the window does the opening.
void MainMenuActions::openHelpURL(const std::optional<platform::Url>& url)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    if (!url || !coordinator)
        return;
    const std::shared_ptr<AppWindowControllerCoordinator> window = coordinator->currentAppWindowCoordinator();
    if (!window)
        return;
    // Mail links take the window's own mail path and other schemes go to the workspace service.
    // The comparison ignores case, so "MAILTO" is treated as mail too.
    if (url->scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        window->openMail(*url);
    else if (window->workspaceService())
        window->workspaceService()->open(*url);
}

// Stores the opinion first, then builds and opens the mail. The two steps are independent: without
// a trace service the mail still opens, and without application properties the opinion is still
// kept. The callback runs during the call and is not stored.
void MainMenuActions::sendFeedback(const QString& opinion,
                                   const std::function<std::optional<platform::Url>(const AppProperties&)>& mailURL)
{
    if (const std::shared_ptr<AppTraceService> appTrace = m_container->require<AppTraceService>())
        appTrace->setTraceValue(opinion, kOpinionKey);
    if (const std::shared_ptr<AppProperties> properties = m_container->require<AppProperties>())
        openHelpURL(mailURL(*properties));
}

void MainMenuActions::contactDeveloper(const QAction*)
{
    // Unlike the three feedback entries below, this leaves the stored opinion unchanged.
    if (const std::shared_ptr<AppProperties> properties = m_container->require<AppProperties>())
        openHelpURL(properties->contactMailURL());
}

void MainMenuActions::reportAnIssue(const QAction*)
{
    // The lambda only chooses which mail to build, and it runs once the properties have been
    // found. It needs no capture, since the context is a constant of the file.
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem),
                 [](const AppProperties& properties) { return properties.issueReportMailURL(kMenuContext); });
}

void MainMenuActions::requestAFeature(const QAction*)
{
    // Replaces an opinion stored earlier under the same key, so the latest feedback entry chosen
    // decides the value.
    sendFeedback(userOpinionText(UserOpinion::hasSomeFeatureRequest),
                 [](const AppProperties& properties) { return properties.featureRequestMailURL(kMenuContext); });
}

void MainMenuActions::askAQuestion(const QAction*)
{
    // A question counts as a problem with this version, as the issue report does.
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem),
                 [](const AppProperties& properties) { return properties.questionMailURL(kMenuContext); });
}

void MainMenuActions::supportPage(const QAction*)
{
    const std::shared_ptr<AppProperties> properties = m_container->require<AppProperties>();
    const std::optional<platform::Url> url = properties ? properties->supportURL() : std::nullopt;
    // Returning before the tracking keeps the event from being counted when there is no page to
    // open.
    if (!url)
        return;
    // Tracked ahead of the opening, so the event is sent even if openHelpURL() then finds no main
    // window.
    Wireframe::trackEvent(QStringLiteral("ux"), QStringLiteral("SUPPORT_Page"));
    openHelpURL(url);
}

void MainMenuActions::rateApplication(const QAction*)
{
    const std::shared_ptr<AppProperties> properties = m_container->require<AppProperties>();
    const std::optional<platform::Url> url = properties ? properties->appStoreReviewURL() : std::nullopt;
    // Without a review page neither the event nor the history action is sent, so the user does not
    // count as invited.
    if (!url)
        return;
    Wireframe::trackEvent(QStringLiteral("ux"), QStringLiteral("RATING_UserReview_true"));
    // The creator is a temporary used for this one action. The dispatcher is dereferenced
    // unchecked, so the dependency must not be null.
    HistoryActionCreator(*m_dispatcher).didInviteUserToRateApp();
    openHelpURL(url);
}

void MainMenuActions::showPreferences(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator())
        coordinator->showGlobalPreferences(GlobalPreferenceTab::general);
}

// Made on first use and then kept, so later rebuilds of the Share submenu work with the same
// helper. The returned reference is valid as long as these actions live.
AppStoreSharing& MainMenuActions::appStoreSharing()
{
    if (!m_appStoreSharing)
        m_appStoreSharing = std::make_shared<AppStoreSharing>(m_container, std::make_shared<platform::DesktopSharingServices>());
    return *m_appStoreSharing;
}

void MainMenuActions::rebuildShareMenu()
{
    // The entry is tested first, so a menu without a Share entry never creates the sharing helper.
    if (shareMenuItem)
        appStoreSharing().updateShareMenu(*shareMenuItem);
}

void MainMenuActions::clearData(const QAction*)
{
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        coordinator ? coordinator->currentAppWindowCoordinator() : nullptr;
    // The sheet belongs to the window's content, one step beyond the window coordinator; content
    // that is missing ends the action quietly.
    if (const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = window ? window->contentCoordinator() : nullptr)
        content->accessories().showCacheCleaner();
}

void MainMenuActions::showWhatsNew(const QAction*)
{
    if (const std::shared_ptr<WhatsNewService> whatsNew = m_container->require<WhatsNewService>())
        whatsNew->showWhatsNew({});
}

void MainMenuActions::showOnBoarding(const QAction*)
{
    if (const std::shared_ptr<AppCoordinator> coordinator = appCoordinator())
        coordinator->showOnBoarding();
}

// The result doubles as the enabled state in validateUserInterfaceItem(), so it is the tray's
// presence and not the tick. It is returned even when no menu has set the entry.
bool MainMenuActions::refreshStatusItemMenuItem()
{
    // Ticked with no tray to show it in, the entry would promise a way back to the windows that
    // is not there: closing the last window ends the program.
    const bool tray = m_trayAvailable();
    if (toggleStatusItemMenuItem) {
        // With a tray, a stored false gives a tick and a stored true gives none. Without a tray
        // the tick is off whatever is stored, and the setting itself is not changed.
        const bool hidden = BoolPreference(m_preferencesService.get(), preference::statusItemHidden).value();
        toggleStatusItemMenuItem->setChecked(tray && !hidden);
        // The empty string clears the explanation once a tray appears; QAction then falls back on
        // the entry's text.
        toggleStatusItemMenuItem->setToolTip(
            tray ? QString()
                 : QStringLiteral("This desktop has no tray to show the status item in (no StatusNotifierWatcher on the "
                                  "session bus), so closing the last window quits Lumivast Streaming."));
    }
    return tray;
}

// More than a query: besides answering for the given item, some cases change the entries kept as
// members. It should therefore run whenever the menu's state has to be current, such as before the
// menu is shown.
bool MainMenuActions::validateUserInterfaceItem(const QAction& item)
{
    // Fetched once, so a single validation judges by one coordinator. It may be null, and the
    // cases below allow for that.
    const std::shared_ptr<AppCoordinator> coordinator = appCoordinator();
    switch (menuItemTag(item)) {
    case MainMenuTag::openLocation:
        // Hiding applies to the member entry, not to the item passed in. Without a coordinator the
        // entry is visible, as nothing can be in picture-in-picture.
        if (openLocationMenuItem)
            openLocationMenuItem->setVisible(!(coordinator && isCurrentWindowInPIP(*coordinator)));
        return true;
    case MainMenuTag::jumpForward:
    case MainMenuTag::jumpBackward:
    case MainMenuTag::increaseSpeed:
    case MainMenuTag::decreaseSpeed:
    case MainMenuTag::defaultSpeed: {
        // The five video commands share one rule: a page must be in front and must have a video.
        const std::shared_ptr<PageCommands> page = currentPage(coordinator);
        return page && page->hasVideo();
    }
    case MainMenuTag::forward:
    case MainMenuTag::back: {
        const std::shared_ptr<PageCommands> page = currentPage(coordinator);
        // Only the two tags above reach this line, so whatever is not Back must be Forward.
        return page
               && page->canHandleNavigation(menuItemTag(item) == MainMenuTag::back ? WebNavigationAction::back
                                                                                   : WebNavigationAction::forward);
    }
    case MainMenuTag::statusItem:
        return refreshStatusItemMenuItem();
    case MainMenuTag::showHide:
        // Without a coordinator no window can be visible, so the entry offers to show them.
        if (showHideMenuItem) {
            // The same mnemonic either way: the key the user learnt keeps working.
            showHideMenuItem->setText(coordinator && coordinator->isAnyMainWindowVisible()
                                          ? QStringLiteral("&Hide Lumivast Streaming")
                                          : QStringLiteral("S&how Lumivast Streaming"));
        }
        return true;
    // Untagged entries (0) end up here and stay enabled, which is why the actions themselves must
    // cope with a missing window or page.
    default:
        return true;
    }
}

} // namespace lumivast
