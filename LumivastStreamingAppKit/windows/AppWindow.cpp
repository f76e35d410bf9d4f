/*
 * Turns the Qt events of a main window into calls on its weakly held delegate and, through that,
 * on the window coordinator. Both are looked up again for each event, and a missing one just skips
 * its step. The picture-in-picture service, set after construction, decides whether full screen
 * may be toggled and whether Ctrl+P has an effect. The function at the end works on a window
 * before it shows and compares it with the other main windows.
 */
#include "LumivastStreamingAppKit/windows/AppWindow.h"

#include "LumivastStreamingAppKit/core/Notifications.h"
#include "LumivastStreamingAppKit/platform/events/NotificationCenter.h"
#include "LumivastStreamingAppKit/platform/windowing/WindowPlacement.h"
#include "LumivastStreamingAppKit/playback/PIPService.h"
#include "LumivastStreamingAppKit/playback/WindowBackgroundDrag.h"
#include "LumivastStreamingAppKit/windows/AppWindowToolbarController.h"
#include "LumivastStreamingAppKit/windows/MainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QWindowStateChangeEvent>

namespace lumivast {

// The drag helper gets lambdas, not values: the service is still null here, and each call reads
// the member as it is then.
AppWindow::AppWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_backgroundDrag(new WindowBackgroundDrag(this, [this] { return isInPIP(); }, [this] { return m_pipService; }))
{
    setObjectName(QStringLiteral("AppWindow"));
    setAcceptDrops(true);
    setMinimumSize(minimumWindowSize);
}

AppWindow::~AppWindow() = default;

bool AppWindow::isInPIP() const
{
    return m_pipService && m_pipService->pipState().isOn();
}

void AppWindow::keyPressEvent(QKeyEvent* event)
{
    // Keys the window does not know end here.
    event->accept();
    AppWindowDelegate* delegate = m_delegate.get();
    AppWindowControllerDelegate* coordinator = delegate ? delegate->windowCoordinator() : nullptr;

    // Space and Escape are tested without regard to modifiers; the Ctrl keys come after the check
    // below.
    if (event->key() == Qt::Key_Space && delegate)
        delegate->sendMediaCommand(ContentViewerCommand::togglePlayPause());

    if (event->key() == Qt::Key_Escape && coordinator)
        coordinator->closeChannelSelector();

    // Only Ctrl without Shift or Alt goes on: Ctrl+P passes, Ctrl+Shift+P and a plain P return
    // here.
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (!(modifiers & Qt::ControlModifier) || (modifiers & (Qt::ShiftModifier | Qt::AltModifier)))
        return;
    if (event->key() == Qt::Key_P) {
        // The key and the button are one command: the preferences that choose the button's mode
        // choose the key's too.
        if (!m_isFullScreen && m_pipService && delegate)
            delegate->pipKeyPressed();
    } else if (event->key() == Qt::Key_B && coordinator) {
        coordinator->goBack();
    }
}

void AppWindow::toggleWindowFullScreen()
{
    // A missing service refuses as well, whereas isInPIP() reads it as off. Full screen can
    // therefore be toggled only after setPIPService().
    if (!m_pipService || m_pipService->pipState().isOn())
        return;
    if (QWidget::isFullScreen())
        showNormal();
    else
        showFullScreen();
    // Flipped before the post, so an observer that reads isFullScreenByAction() finds the new
    // value.
    m_isFullScreen = !m_isFullScreen;
    platform::NotificationCenter::defaultCenter().post(NotificationName::updateTouchBar());
}

void AppWindow::toggleToolbarShown(const QAction* sender)
{
    AppWindowDelegate* delegate = m_delegate.get();
    AppWindowToolbarController* toolbarController = delegate ? delegate->toolbarController() : nullptr;
    // The entry is recognised by its exact text, so rewording the menu entry means changing this
    // literal too. A null sender counts as shown.
    if (toolbarController)
        toolbarController->setToolbarStatus(sender && sender->text() == QLatin1String("Hide Toolbar") ? ToolbarStatus::hidden
                                                                                                      : ToolbarStatus::shown);
    // The bar is flipped from its present visibility, whatever status was just set. The search
    // among the children is only for a window without a toolbar controller; a controller without a
    // toolbar leaves nothing to flip.
    if (QToolBar* bar = toolbarController ? toolbarController->toolbar() : findChild<QToolBar*>())
        bar->setVisible(!bar->isVisible());
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    // An ignored close event leaves the window open, so the delegate must not hear of a close.
    if (!event->isAccepted())
        return;
    if (AppWindowDelegate* delegate = m_delegate.get())
        delegate->windowWillClose();
}

void AppWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    AppWindowDelegate* delegate = m_delegate.get();
    AppWindowControllerDelegate* coordinator = delegate ? delegate->windowCoordinator() : nullptr;
    if (coordinator)
        coordinator->windowDidHide();
}

void AppWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A top-level widget may have no native window handle before it is shown, so this cannot move
    // to the constructor. Show events repeat, and the call with them.
    m_backgroundDrag->watchWindowHandle();
}

void AppWindow::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    if (AppWindowDelegate* delegate = m_delegate.get())
        delegate->windowDidMove();
}

void AppWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (AppWindowDelegate* delegate = m_delegate.get())
        delegate->windowDidResize();
}

void AppWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    AppWindowDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    // Old and new state are compared so that only a transition is told. From normal to minimized
    // plus full screen, both the minimize and the enter call are made; from full screen to
    // minimized plus full screen, only the minimize call. The state has already changed by then,
    // also for the calls named "will".
    const Qt::WindowStates before = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    // Qualified because this class has its own windowState(), from WindowStateProvider, which
    // hides Qt's and returns normal whatever the window does.
    const Qt::WindowStates now = QWidget::windowState();
    if ((now & Qt::WindowMinimized) && !(before & Qt::WindowMinimized))
        delegate->windowWillMiniaturize();
    if ((now & Qt::WindowFullScreen) && !(before & Qt::WindowFullScreen))
        delegate->windowWillEnterFullScreen();
    if (!(now & Qt::WindowFullScreen) && (before & Qt::WindowFullScreen))
        delegate->windowDidExitFullScreen();
}

void AppWindow::dragEnterEvent(QDragEnterEvent* event)
{
    AppWindowDelegate* delegate = m_delegate.get();
    AppWindowControllerDelegate* coordinator = delegate ? delegate->windowCoordinator() : nullptr;
    if (coordinator)
        coordinator->showDropOverlay();
    // accept() keeps the copy action just set; acceptProposedAction() would put back the one the
    // drag source proposes.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AppWindow::dragMoveEvent(QDragMoveEvent* event)
{
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void AppWindow::showMainMenu(const MainMenu& mainMenu)
{
    const QList<QMenu*> menus = mainMenu.menus();
    // Must come before the first menuBar() call, which creates a bar when the window has none.
    if (menus.isEmpty())
        return;
    // addMenu() does not take ownership, which lets several windows show the same menus; they have
    // to outlive their use here.
    for (QMenu* menu : menus)
        menuBar()->addMenu(menu);
    // F10 opens the first menu, as on the desktops of Linux; Qt leaves that key to programs.
    auto* openMenuBar = new QAction(this);
    openMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    connect(openMenuBar, &QAction::triggered, this, [this] {
        const QList<QAction*> titles = menuBar()->actions();
        if (!titles.isEmpty())
            menuBar()->setActiveAction(titles.constFirst());
    });
    // The parent given above only settles the action's lifetime; its shortcut works once the
    // action is added to a widget.
    addAction(openMenuBar);
}

void cascadeAmongMainWindows(QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        return;
    // The window itself is left out, or it would count as an obstacle to its own frame. Hidden and
    // full-screen windows have no corner on show to keep clear of.
    QList<platform::Rect> open;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other != window && qobject_cast<const AppWindow*>(other) && other->isVisible() && !other->isFullScreen())
            open.append(platform::windowContentFrame(other));
    }
    const platform::Rect asked = platform::windowContentFrame(window);
    const platform::Rect placed = platform::cascadedFrame(asked, open, platform::visibleFrame(*screen));
    // An unchanged frame is not set again, so a window with nothing in its way stays untouched.
    if (placed != asked)
        platform::setWindowContentFrame(window, placed);
}

} // namespace lumivast
