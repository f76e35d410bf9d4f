#include "LumivastStreamingAppKit/windows/ChannelSelectorWindowController.h"

#include "LumivastStreamingAppKit/widgets/RoundedCornersView.h"
#include "LumivastStreamingAppKit/widgets/ViewControllerContainment.h"

#include <QKeyEvent>

namespace lumivast {

SiteSelectorWindow::SiteSelectorWindow(QWidget* mainWindow) : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SiteSelectorWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing hides it: its controller deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(100, 100, 300, 300);
}

void SiteSelectorWindow::keyPressEvent(QKeyEvent* event)
{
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
