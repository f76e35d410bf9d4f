/*
 * Runs the main menu's commands and decides which entries are enabled, ticked or visible. An
 * action looks up its target at the moment it is triggered: m_appCoordinator leads to the current
 * window or page, and the container or AppProperties to services and addresses. A missing link on
 * that path ends the action quietly, so window and page commands do nothing until m_appCoordinator
 * is set. Help, support and feedback entries meet in openHelpURL(), which needs a current main
 * window. Validation goes through validateUserInterfaceItem(), which also updates the entry
 * pointers kept by the delegate, and these may be null.
 */
#include "LumivastStreamingAppKit/core/AppProperties.h"
#include "LumivastStreamingAppKit/core/AppTraceService.h"
#include "LumivastStreamingAppKit/core/Wireframe.h"
#include "LumivastStreamingAppKit/core/WorkspaceService.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/core/preferences/Preferences.h"
#include "LumivastStreamingAppKit/core/preferences/PreferencesService.h"
#include "LumivastStreamingAppKit/engagement/WhatsNewService.h"
#include "LumivastStreamingAppKit/lifecycle/AppStoreSharing.h"
#include "LumivastStreamingAppKit/lifecycle/BaseAppDelegate.h"
#include "LumivastStreamingAppKit/lifecycle/MainMenuBuilder.h"
#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"
#include "LumivastStreamingAppKit/platform/windowing/SheetPresentation.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/PageCommands.h"
#include "LumivastStreamingAppKit/widgets/WindowOverlayView.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowContentViewControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"

#include <QApplication>

namespace lumivast {

namespace {

// sendFeedback() writes the user's opinion to the usage trace under this key; with another key, an
// opinion stored earlier would no longer be found.
const QString kOpinionKey = QStringLiteral("opinionOnCurrentVersion");
// The context of a feedback mail asked for in a menu.
const QString kMenuContext = QStringLiteral("M");

// The window the user works in has its content in picture-in-picture: the main window while its
// content is away, or the key picture-in-picture window.
bool isCurrentWindowInPIP(AppCoordinator& coordinator)
{
    // Stays null when neither a main window nor a content coordinator is current, and the answer
    // is then false.
    std::shared_ptr<PIPService> pipService;
    // The main window takes precedence. The content coordinator is asked only when there is no
    // current main window, so a window whose service is null does not fall through to it.
    if (const std::shared_ptr<AppWindowControllerCoordinator> window = coordinator.currentAppWindowCoordinator())
        pipService = window->pipService();
    else if (const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = coordinator.currentContentCoordinator())
        pipService = content->pipService();
    return pipService && pipService->pipState().isOn();
}

// The page in front of the current window, with its commands bound; none without a window.
std::shared_ptr<PageCommands> currentPage(const std::shared_ptr<AppCoordinator>& coordinator)
{
    // The page is asked for anew at each command, so a command reaches the page in front now, and
    // the returned shared pointer keeps it alive while the command runs.
    return coordinator ? coordinator->currentPage() : nullptr;
}

} // namespace

void BaseAppDelegate::openNewWindow(const QAction*)
{
    // Both this action and openNewTab() go through the coordinator's openNewWindow(); only the
    // mode tells a separate window from a tab.
    if (m_appCoordinator)
        m_appCoordinator->openNewWindow(WindowMode::newWindow);
}

void BaseAppDelegate::openNewTab(const QAction*)
{
    if (m_appCoordinator)
        m_appCoordinator->openNewWindow(WindowMode::tab);
}

void BaseAppDelegate::newWindowForTab(const QAction* sender)
{
    openNewTab(sender);
}

void BaseAppDelegate::videoJumpForward(const QAction*)
{
    // Only the page is tested here. Whether it has a video is asked in
    // validateUserInterfaceItem(), which disables the entry otherwise.
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->jumpVideo(30.0);
}

void BaseAppDelegate::videoJumpBackward(const QAction*)
{
    // The sign gives the direction, and the steps differ on purpose of the call: 30 forward, 10
    // back. One jump forward takes three jumps back to undo.
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->jumpVideo(-10.0);
}

void BaseAppDelegate::increasePlaybackSpeed(const QAction*)
{
    // The flag is the direction: true steps the rate up, false, as in decreasePlaybackSpeed(),
    // steps it down. The size of the step is left to the page.
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->stepPlaybackRate(true);
}

void BaseAppDelegate::decreasePlaybackSpeed(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->stepPlaybackRate(false);
}

void BaseAppDelegate::setDefaultPlaybackSpeed(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->setDefaultPlaybackRate();
}

void BaseAppDelegate::openLocation(const QAction*)
{
    // Needs a current main window, not just a page: with only a picture-in-picture window there is
    // no selector to show, and validation hides the entry while the current window's content is in
    // picture-in-picture.
    if (const std::shared_ptr<AppWindowControllerCoordinator> window =
            m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr)
        window->showSiteSelector();
}

void BaseAppDelegate::navigateBack(const QAction*)
{
    // Back and forward are validated with canHandleNavigation() for the same direction; reload has
    // no such check and stays enabled.
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->handleNavigation(WebNavigationAction::back);
}

void BaseAppDelegate::navigateForward(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->handleNavigation(WebNavigationAction::forward);
}

void BaseAppDelegate::reloadCurrentSite(const QAction*)
{
    if (const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator))
        page->handleNavigation(WebNavigationAction::reload);
}

void BaseAppDelegate::openLocalFile(const QAction*)
{
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
    // The controller is a plain pointer obtained from the window coordinator, so the coordinator
    // is held in a local until the call returns. Don't store the pointer beyond it.
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->openLocalFile();
}

void BaseAppDelegate::showLocalFiles(const QAction*)
{
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->showLocalFiles();
}

void BaseAppDelegate::toggleFullScreen(const QAction*)
{
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
    if (AppWindowController* controller = window ? window->appWindowController() : nullptr)
        controller->toggleFullScreen();
}

void BaseAppDelegate::showHideAction(const QAction*)
{
    // panicAction() chooses between hiding and showing by itself, so the sender's state is not
    // read.
    panicAction();
}

void BaseAppDelegate::performClose(const QAction*)
{
    QWidget* window = QApplication::activeWindow();
    // The current main window stands in only when the application has no active window. An active
    // panel or sheet therefore makes the command do nothing, rather than close the main window
    // behind it.
    if (!window && m_appCoordinator) {
        const std::shared_ptr<AppWindowControllerCoordinator> current = m_appCoordinator->currentAppWindowCoordinator();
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

void BaseAppDelegate::mainWindowMenuAction(const QAction* sender)
{
    if (!m_appCoordinator)
        return;
    // The tick decides: a checked sender hides the windows, while an unchecked one or a null
    // sender shows them.
    if (sender && sender->isChecked()) {
        m_appCoordinator->hideAllWindows();
    } else {
        m_appCoordinator->showAllWindows();
        // Comes after the windows are shown, so that the status item is refreshed with them
        // already back.
        m_appCoordinator->refreshStatusItem();
    }
}

void BaseAppDelegate::toggleStatusItem(const QAction*)
{
    // Without a tray the stored preference stays as it is, so the user's choice is still there
    // when a tray is available again.
    if (!m_trayAvailable())
        return;
    const BoolPreference statusItemHidden(m_preferencesService.get(), preference::statusItemHidden);
    const bool wasHidden = statusItemHidden.value();
    statusItemHidden.setValue(!wasHidden);
    // The tick means "shown", the opposite of the preference. If the item was hidden (true), false
    // is stored and the entry is ticked; if it was shown, true is stored and the tick goes.
    if (toggleStatusItemMenuItem)
        toggleStatusItemMenuItem->setChecked(wasHidden);
}

void BaseAppDelegate::openHelpURL(const std::optional<platform::Url>& url)
{
    // An absent address is accepted and ignored, so callers can pass on the optional they got from
    // AppProperties without testing it.
    if (!url || !m_appCoordinator)
        return;
    const std::shared_ptr<AppWindowControllerCoordinator> window = m_appCoordinator->currentAppWindowCoordinator();
    if (!window)
        return;
    // Mail addresses take the window's own mail route, and other schemes go to its workspace
    // service. The comparison ignores case, so "MAILTO:" counts as mail too.
    if (url->scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        window->openMail(*url);
    else if (window->workspaceService())
        window->workspaceService()->open(*url);
}

void BaseAppDelegate::sendFeedback(const QString& opinion,
                                   const std::function<std::optional<platform::Url>(const AppProperties&)>& mailURL)
{
    // The opinion is recorded first and on its own: it is kept even when AppProperties is
    // unavailable or gives no mail address. The two services are resolved separately, so a missing
    // trace does not stop the mail either.
    if (const std::shared_ptr<AppTraceService> appTrace = container().require<AppTraceService>())
        appTrace->setTraceValue(opinion, kOpinionKey);
    if (const std::shared_ptr<AppProperties> properties = container().require<AppProperties>())
        openHelpURL(mailURL(*properties));
}

void BaseAppDelegate::contactDeveloper(const QAction*)
{
    // Plain contact says nothing about the version, so it bypasses sendFeedback() and leaves the
    // recorded opinion alone.
    if (const std::shared_ptr<AppProperties> properties = container().require<AppProperties>())
        openHelpURL(properties->contactMailURL());
}

void BaseAppDelegate::reportAnIssue(const QAction*)
{
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem),
                 [](const AppProperties& properties) { return properties.issueReportMailURL(kMenuContext); });
}

void BaseAppDelegate::requestAFeature(const QAction*)
{
    sendFeedback(userOpinionText(UserOpinion::hasSomeFeatureRequest),
                 [](const AppProperties& properties) { return properties.featureRequestMailURL(kMenuContext); });
}

void BaseAppDelegate::askAQuestion(const QAction*)
{
    // A question counts as a problem with this version, as the issue report does.
    sendFeedback(userOpinionText(UserOpinion::hasSomeProblem),
                 [](const AppProperties& properties) { return properties.questionMailURL(kMenuContext); });
}

void BaseAppDelegate::supportPage(const QAction*)
{
    const std::shared_ptr<AppProperties> properties = container().require<AppProperties>();
    const std::optional<platform::Url> url = properties ? properties->supportURL() : std::nullopt;
    // Tested before the event is tracked, so an application without a support address reports no
    // visit.
    if (!url)
        return;
    Wireframe::trackEvent(QStringLiteral("ux"), QStringLiteral("SUPPORT_Page"));
    openHelpURL(url);
}

void BaseAppDelegate::rateApplication(const QAction*)
{
    const std::shared_ptr<AppProperties> properties = container().require<AppProperties>();
    const std::optional<platform::Url> url = properties ? properties->appStoreReviewURL() : std::nullopt;
    if (!url)
        return;
    Wireframe::trackEvent(QStringLiteral("ux"), QStringLiteral("RATING_UserReview_true"));
    // Tells the history through the dispatcher that the user was invited to rate, after the
    // address is known to exist. The dispatcher is dereferenced unchecked and must be set by now.
    HistoryActionCreator(*m_dispatcher).didInviteUserToRateApp();
    openHelpURL(url);
}

void BaseAppDelegate::showPreferences(const QAction*)
{
    if (m_appCoordinator)
        m_appCoordinator->showGlobalPreferences(GlobalPreferenceTab::general);
}

AppStoreSharing& BaseAppDelegate::appStoreSharing()
{
    // Made at the first use and then kept, so the Share menu and its actions work with the same
    // object. There is no lock, so callers must stay on one thread.
    if (!m_appStoreSharing)
        m_appStoreSharing = std::make_shared<AppStoreSharing>(m_container, std::make_shared<platform::DesktopSharingServices>());
    return *m_appStoreSharing;
}

void BaseAppDelegate::copyAppStoreLink()
{
    appStoreSharing().copyAppStoreLink();
}

void BaseAppDelegate::handleShareWithItem(const QAction* item)
{
    appStoreSharing().handleShareWithItem(item);
}

void BaseAppDelegate::rebuildShareMenu()
{
    // Without a Share entry there is nothing to fill, and the sharing object is not created for
    // it.
    if (shareMenuItem)
        appStoreSharing().updateShareMenu(*shareMenuItem);
}

void BaseAppDelegate::clearData(const QAction*)
{
    const std::shared_ptr<AppWindowControllerCoordinator> window =
        m_appCoordinator ? m_appCoordinator->currentAppWindowCoordinator() : nullptr;
    // The cache cleaner belongs to the content of a main window, so the chain goes through the
    // window and never falls back to the content coordinator of a picture-in-picture window.
    if (const std::shared_ptr<AppWindowContentViewControllerCoordinator> content = window ? window->contentCoordinator() : nullptr)
        content->accessories().showCacheCleaner();
}

void BaseAppDelegate::showWhatsNew(const QAction*)
{
    if (const std::shared_ptr<WhatsNewService> whatsNew = container().require<WhatsNewService>())
        whatsNew->showWhatsNew({});
}

void BaseAppDelegate::showOnBoarding(const QAction*)
{
    if (m_appCoordinator)
        m_appCoordinator->showOnBoarding();
}

bool BaseAppDelegate::refreshStatusItemMenuItem()
{
    // Ticked with no tray to show it in, the entry would promise a way back to the windows that
    // is not there: closing the last window ends the program.
    const bool tray = m_trayAvailable();
    // Reads the preference without changing it: with a tray, hidden false gives a tick and hidden
    // true none. The tooltip is reset each time, so the explanation disappears once a tray is
    // there.
    if (toggleStatusItemMenuItem) {
        const bool hidden = BoolPreference(m_preferencesService.get(), preference::statusItemHidden).value();
        toggleStatusItemMenuItem->setChecked(tray && !hidden);
        toggleStatusItemMenuItem->setToolTip(
            tray ? QString()
                 : QStringLiteral("This desktop has no tray to show the status item in (no StatusNotifierWatcher on the "
                                  "session bus), so closing the last window quits Lumivast Streaming."));
    }
    // Serves as the enabled state of the entry, and is given even when the entry pointer is null.
    return tray;
}

// The result is whether the entry is enabled. Some cases also change the text, tick or visibility
// of an entry, through the delegate's pointer to it rather than through the item passed in.
bool BaseAppDelegate::validateUserInterfaceItem(const QAction& item)
{
    switch (menuItemTag(item)) {
    case MainMenuTag::openLocation:
        // Hidden rather than disabled while the content is in picture-in-picture; it becomes
        // visible again at the next validation after the content returns.
        if (openLocationMenuItem)
            openLocationMenuItem->setVisible(!(m_appCoordinator && isCurrentWindowInPIP(*m_appCoordinator)));
        return true;
    case MainMenuTag::jumpForward:
    case MainMenuTag::jumpBackward:
    case MainMenuTag::increaseSpeed:
    case MainMenuTag::decreaseSpeed:
    case MainMenuTag::defaultSpeed: {
        const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator);
        return page && page->hasVideo();
    }
    case MainMenuTag::forward:
    case MainMenuTag::back: {
        const std::shared_ptr<PageCommands> page = currentPage(m_appCoordinator);
        // Both directions share this case, so the tag is read again to choose the one to ask
        // about. Without a page the answer is false.
        return page
               && page->canHandleNavigation(menuItemTag(item) == MainMenuTag::back ? WebNavigationAction::back
                                                                                   : WebNavigationAction::forward);
    }
    case MainMenuTag::statusItem:
        return refreshStatusItemMenuItem();
    case MainMenuTag::showHide:
        // Without a coordinator, or with no main window visible, the entry offers to show the
        // windows.
        if (showHideMenuItem) {
            // The same mnemonic either way: the key the user learnt keeps working.
            showHideMenuItem->setText(m_appCoordinator && m_appCoordinator->isAnyMainWindowVisible()
                                          ? QStringLiteral("&Hide Lumivast Streaming")
                                          : QStringLiteral("S&how Lumivast Streaming"));
        }
        return true;
    default:
        // Entries without a rule of their own stay enabled; their actions do the checks for a
        // missing window, page or service.
        return true;
    }
}

} // namespace lumivast
