#pragma once

#include "LumivastStreamingAppKit/core/IOCContainer.h"
#include "LumivastStreamingAppKit/core/MainContainer.h"
#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowController.h"
#include "LumivastStreamingAppKit/windows/AppWindow.h"
#include "LumivastStreamingAppKit/windows/AppWindowControllerViewModel.h"
#include "LumivastStreamingAppKit/windows/AppWindowFrameKeeper.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"
#include "LumivastStreamingAppKit/windows/AppWindowTouchBarController.h"
#include "LumivastStreamingAppKit/windows/BrowserWindowProviding.h"
#include "LumivastStreamingAppKit/windows/WindowMode.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;

namespace lumivast {

// What the window controller asks of the desktop; tests supply their own.
struct AppWindowControllerEnvironment {
    // One existing file, chosen in a modal dialog over the window; none when cancelled. None
    // means the desktop's file dialog.
    std::function<std::optional<platform::Url>(QWidget* window)> openFilePanel;
    // Where the application's services are found (the main container when none).
    std::shared_ptr<di::Resolver> resolver;
};

// The window controller of one main window. It builds the window (an AppWindow) at the first
// access to window(), gives it its look, its toolbar and its keep-on-top state (which follows
// the preference as it changes, outside full screen), has its frame kept in the preferences
// (frameKeeper()) and its touch bar made (touchBarController()), follows what its view model
// publishes, and carries out the toolbar's, the touch bar's and the menus' actions. Its
// delegate is the window coordinator. Main thread only.
//
// Web pages' own full-screen windows announce themselves with "NSWindowWillEnterFullScreen-
// Notification" and "NSWindowWillExitFullScreenNotification" and the user info
// {"className": "WebCoreFullScreenWindow"}: entering turns picture-in-picture off and the
// window's keep-on-top off; leaving applies keep-on-top again.
class AppWindowController : public platform::WindowController,
                            public AppWindowDelegate,
                            public AppWindowToolbarControllerDelegate,
                            public IOCPlugin,
                            public BrowserWindowProviding,
                            private AppWindowTouchBarHost {
public:
    using Environment = AppWindowControllerEnvironment;

    // Window levels, as the touch bar tells them apart.
    enum class WindowLevel { normal = 0, floating = 3, status = 25 };

    AppWindowController(std::shared_ptr<AppWindowControllerViewModel> viewModel, WindowMode windowMode,
                        Environment environment = {});
    ~AppWindowController() override;

    // The window, built on first access; none when it is gone.
    AppWindow* getWindow() const override { return qobject_cast<AppWindow*>(window()); }
    // Builds the window when needed, shows it and brings it forward.
    void showWindow();

    AppWindowControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<AppWindowControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<AppWindowControllerViewModel>& viewModel() const { return m_viewModel; }
    WindowMode windowMode() const { return m_windowMode; }
    bool isVideoPlaying() const override { return m_isVideoPlaying; }
    WindowLevel windowLevel() const { return m_windowLevel; }
    AppWindowFrameKeeper& frameKeeper() { return m_frameKeeper; }
    AppWindowTouchBarController& touchBarController() { return m_touchBarController; }

    // A picture-in-picture request with its anchor button.
    platform::PassthroughSubject<QAbstractButton*> togglePIPSubject;

    // ---- AppWindowDelegate
    AppWindowToolbarController* toolbarController() const override { return m_toolbarController.get(); }
    void sendMediaCommand(const ContentViewerCommand& command) override;
    AppWindowControllerDelegate* windowCoordinator() const override { return delegate(); }
    void pipKeyPressed() override;
    void windowWillClose() override;
    void windowDidMove() override;
    void windowDidResize() override;
    void windowWillMiniaturize() override;
    void windowWillEnterFullScreen() override;
    void windowDidExitFullScreen() override;

    // ---- AppWindowToolbarControllerDelegate: the toolbar's actions, ignored in picture-in-picture.
    void toolbarControllerDidSelect(AppWindowToolbarController& controller, const AppWindowToolbarAction& action) override;
    SiteService* toolbarSiteService() const override;
    std::optional<QString> toolbarAddressFieldTitle() const override;
    WebNavigationHandler* toolbarNavigationHandler() const override;

    // ---- actions of the menus and the touch bar
    void backButtonAction() override;
    void forwardButtonAction() override;
    void refreshButtonAction();
    void siteSelectorPressed();
    // Picture-in-picture off becomes on(browser), on becomes off.
    void pipButtonAction() override;
    void contentSettingsButtonClicked(QWidget* sender);
    void toggleFullScreen() override;
    // Pauses a playing video, plays any other.
    void updateVideoPlayer() override;
    // The chosen file is requested on the window's navigation service.
    void openLocalFile();
    // "My Videos" over the window; a file chosen there opens in this window.
    void showLocalFiles();

    // The "Hide Toolbar" entry of the window's menu.
    void toggleToolbarShown(const QAction* sender);

protected:
    QWidget* makeWindow() override;
    void windowDidLoad() override;

private:
    bool isInPIP() const;
    AppWindowContentViewControllerCoordinator* contentCoordinator() const;
    void applyWindowLevel();
    void setWindowLevel(WindowLevel level);
    // The keep-on-top preference may have changed: it reaches the window at once.
    void preferencesDidChange();
    void bindViewModel();
    void takeVideoState(const ContentViewerVideoState& state);
    // The media buttons follow the page's video; a native player and picture-in-picture have none.
    void showMediaStateInToolbar(const ContentViewerVideoState& state);
    void handleNotification(const platform::Notification& notification);
    void pipButton(QAbstractButton* button);
    void requestPIP(QAbstractButton* button);

    // ---- AppWindowTouchBarHost
    AppWindow* touchBarWindow() const override { return getWindow(); }
    const WebNavigationHandler* touchBarNavigation() const override { return toolbarNavigationHandler(); }
    bool isAtStatusLevel() const override { return m_windowLevel == WindowLevel::status; }
    std::shared_ptr<PreferencesService> preferences() const override;

    Environment m_environment;
    platform::WeakReference<AppWindowControllerDelegate> m_delegate;
    std::shared_ptr<AppWindowControllerViewModel> m_viewModel;
    WindowMode m_windowMode;
    bool m_isVideoPlaying = true;
    AppWindowFrameKeeper m_frameKeeper{*this, m_viewModel};
    struct PendingPIP {
        bool shouldWait = false;
        QPointer<QAbstractButton> anchoringButton;
    };
    std::optional<PendingPIP> m_togglePIPAfterFullScreenExit;
    std::unique_ptr<AppWindowToolbarController> m_toolbarController;
    AppWindowTouchBarController m_touchBarController{*this};
    WindowLevel m_windowLevel = WindowLevel::normal;
    // Between a page's full-screen window's announcements of entering and leaving.
    bool m_pageIsFullScreen = false;
    std::optional<ContentViewerVideoState> m_lastVideoState;
    std::shared_ptr<IOCPlugin> m_registeredPlugin;
    std::vector<platform::NotificationToken> m_observers;
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast
