#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerContentContext.h"
#include "LumivastStreamingAppKit/windows/GlobalPreferenceTab.h"
#include "LumivastStreamingAppKit/windows/WindowMode.h"

#include <QList>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace lumivast {

class AppCoordinatorFactory;
class AppWindowContentViewControllerCoordinator;
class AppWindowControllerCoordinator;
class PageCommands;
class SiteService;
class WindowCoordinator;

// The application's one coordinator: it owns the main, onboarding, preferences and
// picture-in-picture windows' coordinators, opens main windows, shows and hides all windows,
// finds the main window the user works in and routes menu commands to it. "The current window"
// below is that main window, else the key picture-in-picture window; a command without a
// current window does nothing. Main thread only.
class AppCoordinator {
public:
    virtual ~AppCoordinator() = default;

    // The main-window, onboarding and preferences window coordinators, in the order they were
    // added. Whoever opens a main window appends its coordinator here.
    virtual QList<std::shared_ptr<WindowCoordinator>>& childCoordinators() = 0;
    virtual std::shared_ptr<AppCoordinatorFactory> appCoordinatorFactory() const = 0;

    // Launch: the channel migration, then onboarding or the first main window. Once per process.
    virtual void start() = 0;
    // A new main-window coordinator, neither added, nor given a delegate, nor started.
    virtual std::shared_ptr<AppWindowControllerCoordinator>
    makeAppWindowControllerCoordinator(const AppWindowControllerContentContext& contentContext, WindowMode windowMode) = 0;
    // A new main window in that mode; a window of its own when there is none yet.
    virtual void openNewWindow(WindowMode mode) = 0;
    virtual std::shared_ptr<AppWindowControllerCoordinator> currentAppWindowCoordinator() = 0;
    // Brings back every window hiding took away; opens a main window when there is neither a main
    // nor a picture-in-picture window.
    virtual void showAllWindows() = 0;
    // Requests the URL (NavigationService::requestNavigation(url, true): a playable file becomes a
    // local-file navigation) in a main window: the current one; without one, the main window that
    // finishing the onboarding opens while the onboarding is under way, else a new main window,
    // which opens with it. A URL, a file or text handed to the application goes here.
    virtual void requestNavigationInMainWindow(const platform::Url& url) = 0;
    // Lets go of every window, with its content and pages: for the end of the program, once the
    // event loop has stopped. Nothing is closed or saved; the windows are deleted later.
    virtual void releaseAllWindows();
    // Pauses and hides every window of the program: main, picture-in-picture, tour, Preferences.
    virtual void hideAllWindows() = 0;
    // Picture-in-picture windows included.
    virtual bool isAnyWindowVisible() = 0;
    // The windows of childCoordinators() only.
    virtual bool isAnyMainWindowVisible() = 0;
    // Whether the window is the one full-screen window of its group, and alone in it.
    virtual bool isSoleFullScreenWindow(const AppWindowControllerCoordinator& coordinator) = 0;
    virtual void showOnBoarding() = 0;
    // The tab counts only when the window is made; an open window is brought forward as it is.
    virtual void showGlobalPreferences(GlobalPreferenceTab tab) = 0;
    // Shows the window as a sheet of the current main window (the one the user works in); the
    // handler gets the sheet's result when it ends. False, and the handler never runs, when no
    // sheet began (no main window, or the onboarding or preferences window came first).
    virtual bool presentSheet(QWidget* window, std::function<void(int result)> completionHandler) = 0;

    // Rebuilds the main menu's "Channels" submenu.
    virtual void updateChannelsMenu() = 0;
    // Rebuilds the status item's menu, or creates the status item.
    virtual void refreshStatusItem() = 0;
    virtual void closeChannelSelectorWindows() = 0;

    // The current main window shows its site selector.
    virtual void openLocation() = 0;
    // Navigates the current window to the channel the entry carries.
    virtual void handleChannelSelection(const QAction* item) = 0;
    // Navigates the current window to the history entry the entry carries.
    virtual void handleRecentSelection(const QAction* item) = 0;
    // The current window's site service; none without a current window.
    virtual std::shared_ptr<SiteService> currentSiteService() = 0;
    // The content of the current window (the main window's, else the one the key
    // picture-in-picture window shows); none without one.
    virtual std::shared_ptr<AppWindowContentViewControllerCoordinator> currentContentCoordinator() = 0;
    // The page commands of the current window's content, as it binds them to its page in front:
    // the menu's Back, Forward, Reload and video commands go straight there. Asked at each
    // command, as the current window is the one the user works in at that moment. None without
    // a current window; it keeps its content alive while held (pageCommandsOf()).
    virtual std::shared_ptr<PageCommands> currentPage() = 0;

    // Shows the content in a picture-in-picture window, reusing the one that shows it already.
    virtual void showPIPWindow(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) = 0;
    // Stops and drops the picture-in-picture window of the content; nothing for none.
    virtual void closePIPWindows(const std::shared_ptr<AppWindowContentViewControllerCoordinator>& contentCoordinator) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, AppCoordinator)

} // namespace lumivast
