#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowController.h"

#include "LumivastStreamingAppKit/platform/keys/OwnerWindowKeys.h"
#include "LumivastStreamingAppKit/platform/windowing/DisplayServer.h"
#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

#include <QKeyEvent>

namespace lumivast {

namespace {

Qt::WindowFlags selectorWindowFlags()
{
    // A Wayland compositor puts a window of its own wherever it likes, and a window whose parent
    // is a pop-up would break Qt (the selector's sheets): there the selector is a part of its
    // main window.
    if (platform::isNativeWayland())
        return Qt::Widget;
    return Qt::Tool | Qt::FramelessWindowHint;
}

} // namespace

SiteSelectorWindow::SiteSelectorWindow(QWidget* mainWindow) : QWidget(mainWindow, selectorWindowFlags())
{
    platform::forwardShortcutsToOwnerWindows();
    setObjectName(QStringLiteral("SiteSelectorWindow"));
    // A window without a title bar: named for a screen reader all the same.
    setAccessibleName(QStringLiteral("Channel Selector"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing hides it: its controller deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(100, 100, 300, 300);
}

void SiteSelectorWindow::keyPressEvent(QKeyEvent* event)
{
    // Inside its main window, the keys with Control or Alt go on to the window's own (Ctrl+P);
    // as a window of its own, they went there before reaching this.
    if (!isWindow() && (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    event->accept();
    ChannelSelectorWindowControllerDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    if (event->key() == Qt::Key_Escape)
        delegate->escapePressed();
    else
        delegate->keyDown(event);
}

ChannelSelectorWindowController::ChannelSelectorWindowController(QWidget* mainWindow)
    : platform::WindowController(new SiteSelectorWindow(mainWindow)), m_roundedCornersView(new RoundedCornersView)
{
    setContentViewController(m_roundedCornersView.get());
}

} // namespace lumivast
