#include "LumivastStreamingAppKit/playback/ChromeMediaControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/WindowPlacement.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumivast {

ChromeMediaViewController::ChromeMediaViewController(std::shared_ptr<ContentViewerService> contentViewerService, QWidget* parent)
    : QWidget(parent), m_contentViewerService(std::move(contentViewerService))
{
    setObjectName(QStringLiteral("ChromeMediaViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Media Controls"), this));
    resize(280, 120);
}

void ChromeMediaViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (isWindow()) {
        if (ChromeMediaViewControllerDelegate* delegate = m_delegate.get())
            delegate->chromeMediaViewControllerDidClose();
    }
}

void ChromeMediaControllerCoordinator::start()
{
    auto* panel = qobject_cast<ChromeMediaViewController*>(viewController());
    if (!panel) {
        panel = m_factory->makeChromeMediaViewController();
        panel->setDelegate(ChromeMediaViewControllerDelegate::weakReference());
        setViewController(panel);
    }
    if (panel->isVisible()) {
        panel->raise();
        return;
    }
    platform::attachAsVibrantChild(panel, m_factory->anchoringView());
}

void ChromeMediaControllerCoordinator::chromeMediaViewControllerDidClose()
{
    if (ChromeMediaControllerCoordinatorDelegate* delegate = m_delegate.get())
        delegate->removeChromeMediaCoordinators();
}

} // namespace lumivast
