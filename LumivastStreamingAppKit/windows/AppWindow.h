#pragma once

#include "LumivastStreamingAppKit/core/ContentViewer.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowGeometry.h"
#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"
#include "LumivastStreamingAppKit/playback/ToolWindow.h"

#include <QMainWindow>

#include <memory>

class QAction;

namespace lumivast {

class AppWindowContentViewControllerCoordinator;
class AppWindowToolbarController;
class ChromeService;
class MainMenu;
class PIPService;
class WindowBackgroundDrag;

// The main window coordinator, as the window controller and its window reach it.
class AppWindowControllerDelegate : public platform::WeaklyReferenced<AppWindowControllerDelegate> {
public:
    virtual ~AppWindowControllerDelegate() = default;

    // The coordinator of the window's content; none before it is made.
    virtual std::shared_ptr<AppWindowContentViewControllerCoordinator> contentCoordinator() const = 0;
    // The window's own chrome service.
    virtual std::shared_ptr<ChromeService> chromeService() const = 0;
    // Whether this window is the only full-screen window of its group, and alone in it.
    virtual bool isSoleFullScreenWindow() const = 0;
    // The window is closing: the coordinator lets go of the window controller, and the
    // application coordinator of the coordinator (later, on the main queue).
    virtual void windowControllerWillClose() = 0;
    // The window was resized: the content's pointer tracking starts again.
    virtual void resetContentTrackingArea() = 0;
    // Closes the window's channel selector, whichever road opened it (its own chrome state or
    // a menu); false when none is open.
    virtual bool closeChannelSelector() = 0;
    // The window was hidden: the status item's menu, which lists the visible windows, is
    // rebuilt. Nothing once the application coordinator is gone.
    virtual void windowDidHide() = 0;
    // The page in front of the window's content goes back (Ctrl+B).
    virtual void goBack() = 0;
    // A drag entered the window: its content shows where a drop would go.
    virtual void showDropOverlay() = 0;
};

// The window controller, as its window sees it: the window's own events go there, as a window
// delegate's.
class AppWindowDelegate : public platform::WeaklyReferenced<AppWindowDelegate> {
public:
    virtual ~AppWindowDelegate() = default;

    virtual AppWindowToolbarController* toolbarController() const = 0;
    // Handed to the window's current content viewer.
    virtual void sendMediaCommand(const ContentViewerCommand& command) = 0;
    // The window coordinator; none while there is none.
    virtual AppWindowControllerDelegate* windowCoordinator() const = 0;
    // Ctrl+P: what the toolbar's picture-in-picture button does.
    virtual void pipKeyPressed() = 0;

    virtual void windowWillClose() = 0;
    virtual void windowDidMove() = 0;
    virtual void windowDidResize() = 0;
    virtual void windowWillMiniaturize() = 0;
    virtual void windowWillEnterFullScreen() = 0;
    virtual void windowDidExitFullScreen() = 0;
};

// The window of every main window. Besides what a QMainWindow does:
//  - while its content is in picture-in-picture (its picture-in-picture service is on), a left
//    press anywhere in it, a web view included, starts a drag of the whole window, as a
//    picture-in-picture window's does (WindowBackgroundDrag);
//  - its keys: Space plays or pauses the content; Ctrl+P (exactly, not with Shift) does what
//    the toolbar's picture-in-picture button does, outside full screen; Ctrl+B goes back;
//    Escape hides the window's channel selector;
//  - toggleWindowFullScreen(), refused in picture-in-picture;
//  - a drag entering it shows the content's drop overlay, and is taken as a copy;
//  - hiding it refreshes the status item's menu.
// Its events (close, move, resize, minimize, full screen) go to its delegate, the window
// controller. Any step whose link is missing does nothing. Main thread only.
class AppWindow : public QMainWindow, public PIPContentStateProvider, public WindowStateProvider {
    Q_OBJECT
public:
    static constexpr int animationResizeTimeMs = 250;
    // No smaller: the toolbar and a page stay usable, and a stored frame below it is not restored.
    static constexpr QSize minimumWindowSize{400, 300};

    explicit AppWindow(QWidget* parent = nullptr);
    ~AppWindow() override;

    AppWindowDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(platform::WeakReference<AppWindowDelegate> delegate) { m_delegate = std::move(delegate); }

    // The window's picture-in-picture service, given when its controller binds its view model.
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    void setPIPService(std::shared_ptr<PIPService> pipService) { m_pipService = std::move(pipService); }
    bool isInPIP() const;

    // Flipped by toggleWindowFullScreen() only: entering or leaving full screen otherwise leaves
    // it as it is. (QWidget::isFullScreen() tells the window's actual state.)
    bool isFullScreenByAction() const { return m_isFullScreen; }
    // Only while not in picture-in-picture: enters or leaves full screen, then "UpdateTouchBar".
    void toggleWindowFullScreen();
    // A "Hide Toolbar" entry marks the toolbar hidden by the user, any other shown; then the
    // toolbar hides or shows.
    void toggleToolbarShown(const QAction* sender);

    // Shows the main menu's menus in the window's menu bar: the very menus, so that a change to
    // one shows in every window; F10 opens the first. No menu bar while the main menu is empty.
    void showMainMenu(const MainMenu& mainMenu);

    PIPContentState contentState() const override { return m_contentState; }
    void setContentState(PIPContentState state) override { m_contentState = state; }
    WindowState windowState() const override { return WindowState::normal; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;

private:
    platform::WeakReference<AppWindowDelegate> m_delegate;
    std::shared_ptr<PIPService> m_pipService;
    PIPContentState m_contentState = PIPContentState::normal;
    bool m_isFullScreen = false;
    WindowBackgroundDrag* m_backgroundDrag;
};

// Moves a main window that is about to show off the top-left corner of the main windows on show
// (platform::cascadedFrame()), keeping its size: each opens at the frame stored last, and would
// otherwise hide the one it was opened from exactly.
void cascadeAmongMainWindows(QWidget* window);

} // namespace lumivast
