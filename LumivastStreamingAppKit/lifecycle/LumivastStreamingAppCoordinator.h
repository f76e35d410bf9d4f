#pragma once

#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/core/flux/HistoryStore.h"
#include "LumivastStreamingAppKit/lifecycle/AppWindowRegistry.h"
#include "LumivastStreamingAppKit/lifecycle/CurrentWindowCommandRouter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/web/WebPopupWindowOpener.h"
#include "LumivastStreamingAppKit/windows/AppCoordinator.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/PIPWindowControllerCoordinator.h"
#include "LumivastStreamingAppKit/windows/preferences/GlobalPreferencesWindowControllerCoordinator.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace lumivast {

class AppTraceService;
class FeatureFlagsService;
class MainMenu;
class OnBoardingWindowCoordinator;
class PersistenceService;
class PreferencesService;
class StatusItemService;

// What the coordinator reaches besides its factory; tests supply their own.
struct LumivastStreamingAppCoordinatorEnvironment {
    // Serves the status item, the feature flags, the favourite sites and the persistence service
    // (for the channel migration and the "Channels" menu) at each use; the main container when
    // none. A status item or migration run that finds no service stops the process.
    std::shared_ptr<di::Resolver> resolver;
    // The menu whose "Channels" menu is kept up to date; MainMenu::shared() when none.
    MainMenu* mainMenu = nullptr;
    // Where "incrementPip" goes; the shared dispatcher when none.
    Dispatcher* dispatcher = nullptr;
};

// Runs the application's windows through their life: launch and onboarding, opening, showing,
// hiding and closing main windows, picture-in-picture, preferences and sheets. It composes the
// window registry (which window is current) and the router of commands to the current window
// (see AppCoordinator). Made once, by the application delegate's registration, always in a
// shared pointer: the windows it opens hold it weakly.
//
// Opening a main window: its coordinator is made through the factory, gets this coordinator
// as delegate, joins childCoordinators() and is started. Launch opens the onboarding window
// while nothing is recorded of earlier launches (no update, launch count 0), else a main window.
// A main window whose content goes into picture-in-picture closes 0.4 s after the
// picture-in-picture window was asked to open (at once from full screen); when the content's
// picture-in-picture ends, a new main window (as a tab) takes it back with its services.
// Hiding all windows pauses the main windows' videos unless "playVideoWhenHidden" is set or the
// window's content is in picture-in-picture, and always the picture-in-picture windows'; the tour
// and the Preferences window are hidden with them, and showing brings them back. Showing all
// windows with no main window opens one (the tour, when there is one, comes back in front of it),
// except while the first start's tour is still on the screen: its Get Started opens the window.
// A sheet is a window-modal dialog on the first main window.
//
// When the last main window closes, it saves its selected navigation (as quitting does with the
// current one): the program may go on in the tray, or end with no main window left to ask. A
// few seconds after a main window has closed, the memory it freed goes back to the system.
//
// It opens the pop-up windows of pages (WebPopupWindowOpener). Main thread only.
class LumivastStreamingAppCoordinator : public AppCoordinator,
                                        public AppWindowCoordinatorDelegate,
                                        public GlobalPreferencesCoordinatorDelegate,
                                        public PIPWindowControllerDelegate,
                                        public WebPopupWindowOpener,
                                        public std::enable_shared_from_this<LumivastStreamingAppCoordinator> {
public:
    using Environment = LumivastStreamingAppCoordinatorEnvironment;

    static constexpr double pipEntryCloseDelaySeconds = 0.4;
    // A closed window's pages let go of their engine's memory over several seconds.
    static constexpr double freedMemoryReleaseDelaysSeconds[] = {2.0, 8.0};

    // Takes the factory's preferences, app trace and persistence services, and rebuilds the
    // "Channels" menu and the status item whenever the stored channels change.
    explicit LumivastStreamingAppCoordinator(std::shared_ptr<AppCoordinatorFactory> appCoordinatorFactory,
                                             Environment environment = {});
    ~LumivastStreamingAppCoordinator() override;
    LumivastStreamingAppCoordinator(const LumivastStreamingAppCoordinator&) = delete;
    LumivastStreamingAppCoordinator& operator=(const LumivastStreamingAppCoordinator&) = delete;

    // Its windows: the picture-in-picture ones, and which window is current.
    const AppWindowRegistry& windows() const { return m_windows; }

    // ---- AppCoordinator
    QList<std::shared_ptr<WindowCoordinator>>& childCoordinators() override { return m_windows.windowCoordinators(); }
    std::shared_ptr<AppCoordinatorFactory> appCoordinatorFactory() const override { return m_appCoordinatorFactory; }
    void start() override;
    std::shared_ptr<AppWindowControllerCoordinator>
    makeAppWindowControllerCoordinator(const AppWindowControllerContentContext& contentContext, WindowMode windowMode) override;
    void openNewWindow(WindowMode mode) override;
    std::shared_ptr<AppWindowControllerCoordinator> currentAppWindowCoordinator() override
    {
        return m_windows.currentAppWindowCoordinator();
    }
    void showAllWindows() override;
    void requestNavigationInMainWindow(const platform::Url& url) override;
    void releaseAllWindows() override;
    void hideAllWindows() override;
    bool isAnyWindowVisible() override { return m_windows.isAnyWindowVisible(); }
    bool isAnyMainWindowVisible() override { return m_windows.isAnyMainWindowVisible(); }
    bool isSoleFullScreenWindow(const AppWindowControllerCoordinator& coordinator) override;
    void showOnBoarding() override;
    void showGlobalPreferences(GlobalPreferenceTab tab) override;
    bool presentSheet(QWidget* window, std::function<void(int result)> completionHandler) override;
    void updateChannelsMenu() override;
    void refreshStatusItem() override;
    void closeChannelSelectorWindows() override;

    // Passed to the current window by the command router.
    void openLocation() override { m_commands.openLocation(); }
    void handleChannelSelection(const QAction* item) override { m_commands.handleChannelSelection(item); }
    void handleRecentSelection(const QAction* item) override { m_commands.handleRecentSelection(item); }
    std::shared_ptr<SiteService> currentSiteService() override { return m_commands.currentSiteService(); }
    std::shared_ptr<AppWindowContentViewControllerCoordinator> currentContentCoordinator() override
    {
        return m_commands.currentContentCoordinator();
    }
    std::shared_ptr<PageCommands> currentPage() override { return pageCommandsOf(currentContentCoordinator()); }

    void showPIPWindow(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) override;
    void closePIPWindows(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) override;

    // ---- AppWindowCoordinatorDelegate
    // Drops that coordinator (the same object) from childCoordinators().
    void appWindowCoordinatorDidClose(AppWindowControllerCoordinator& coordinator) override;
    // Off counts one picture-in-picture use ("incrementPip"); on moves the content into a
    // picture-in-picture window and closes the main window.
    void appWindowCoordinatorDidChangePIPState(AppWindowControllerCoordinator& coordinator, const PIPState& state) override;
    // Opens a main window when there is none, then hands the action to the current one.
    void handleMenuItemAction(const LumivastMenuItemAction& action) override;

    // ---- GlobalPreferencesCoordinatorDelegate
    void globalPreferencesCoordinatorDidClose() override;

    // ---- PIPWindowControllerDelegate
    void pipWindowControllerDidEnd(const std::shared_ptr<PIPWindowContent>& contentCoordinator) override;

    // ---- WebPopupWindowOpener: a new main window in tab mode, with its own service set, whose
    // page is made in the opener's profile and loads nothing itself.
    QWebEnginePage* openWindowForPopup(const WebViewConfiguration& configuration) override;

private:
    bool isOnBoardingDue() const;
    void runLaunchOnBoarding();
    // The first onboarding coordinator; made and added with `onComplete` when there is none.
    std::shared_ptr<OnBoardingWindowCoordinator> onBoardingCoordinator(void (*onComplete)(LumivastStreamingAppCoordinator&));
    void removeOnBoardingCoordinators();
    // Opens the main window made for requests that came during the onboarding, else, when
    // `opensMainWindow`, a new one; then drops the onboarding.
    void finishOnBoarding(bool opensMainWindow);
    void featureFlagsDidChange(FeatureFlagsService& service, const std::optional<QStringList>& identifiers);
    std::shared_ptr<AppWindowControllerCoordinator> openMainWindow(const AppWindowControllerContentContext& contentContext,
                                                                   WindowMode windowMode);
    // Gives the made coordinator this coordinator as delegate, adds it and starts it.
    void openMainWindow(const std::shared_ptr<AppWindowControllerCoordinator>& coordinator);

    Requirement<StatusItemService> m_statusItemService;
    std::shared_ptr<PreferencesService> m_preferencesService;
    std::shared_ptr<AppTraceService> m_appTraceService;
    std::shared_ptr<PersistenceService> m_persistenceService;
    std::shared_ptr<AppCoordinatorFactory> m_appCoordinatorFactory;
    AppWindowRegistry m_windows;
    CurrentWindowCommandRouter m_commands{m_windows};
    platform::DisposeBag m_disposeBag;
    Environment m_environment;
    HistoryActionCreator m_historyActionCreator;
    // Made, not yet opened: the main window that finishing the onboarding opens, when something
    // was asked of a main window meanwhile.
    std::shared_ptr<AppWindowControllerCoordinator> m_windowAfterOnBoarding;
    // The first start's tour is shown and not finished: its Get Started opens the main window.
    bool m_launchOnBoardingUnderWay = false;
    // The tour and Preferences windows that hiding all windows hid, for showing to bring back.
    QList<QPointer<QWidget>> m_windowsHiddenAlongside;
    // Callbacks hold it weakly: whatever arrives after the coordinator is gone does nothing.
    std::shared_ptr<LumivastStreamingAppCoordinator*> m_self = std::make_shared<LumivastStreamingAppCoordinator*>(this);
};

} // namespace lumivast
