#include "LumivastStreamingAppKit/playback/ContentSettingsViewControllerCoordinator.h"

#include "LumivastStreamingAppKit/platform/WindowPlacement.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumivast {

ContentSettingsViewController::ContentSettingsViewController(std::shared_ptr<ContentSettingService> contentSettingService,
                                                             QWidget* parent)
    : QWidget(parent), m_contentSettingService(std::move(contentSettingService))
{
    setObjectName(QStringLiteral("ContentSettingsViewController"));
    setWindowTitle(QStringLiteral("Filters"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Filters"), this));
    resize(260, 160);
}

void ContentSettingsViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (isWindow()) {
        if (ContentSettingsViewControllerDelegate* delegate = m_delegate.get())
            delegate->contentSettingsViewControllerDidClose();
    }
}

LumivastStreamingContentSettingsControllerFactory::LumivastStreamingContentSettingsControllerFactory(
    std::shared_ptr<ContentSettingService> contentSettingService, ContentSettingDisplayContext displayContext,
    std::shared_ptr<PIPService> pipService, std::shared_ptr<PIPWindowManagerService> pipWindowManagerService)
    : m_contentSettingService(std::move(contentSettingService)),
      m_displayContext(std::move(displayContext)),
      m_pipService(std::move(pipService)),
      m_pipWindowManagerService(std::move(pipWindowManagerService)),
      m_controller(new ContentSettingsViewController(m_contentSettingService))
{
}

ContentSettingsViewControllerCoordinator::ContentSettingsViewControllerCoordinator(
    std::shared_ptr<ContentSettingsControllerFactory> factory)
    : m_factory(std::move(factory))
{
}

void ContentSettingsViewControllerCoordinator::start()
{
    ContentSettingsViewController* panel = qobject_cast<ContentSettingsViewController*>(viewController());
    if (!panel) {
        panel = m_factory->contentSettingsViewController();
        if (!panel)
            return;
        panel->setDelegate(ContentSettingsViewControllerDelegate::weakReference());
        setViewController(panel);
    }
    // Moving a shown panel would hide it, which reads as closing it.
    if (panel->isVisible()) {
        panel->raise();
        return;
    }
    if (const ContentSettingDisplayContext::Floating* floating = displayContext().asFloating()) {
        if (!floating->window)
            return;
        panel->setParent(floating->window->window(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowCloseButtonHint);
        panel->setPalette(platform::vibrantDarkAppearance());
        panel->setAutoFillBackground(true);
        panel->show();
        panel->raise();
        return;
    }
    const ContentSettingDisplayContext::PopOver* popOver = displayContext().asPopOver();
    if (!popOver || !popOver->view)
        return;
    QWidget* anchor = popOver->view;
    panel->setParent(anchor->window(), Qt::Popup);
    const QPoint below = anchor->mapToGlobal(QPoint(anchor->width() / 2 - panel->width() / 2, anchor->height()));
    panel->move(below);
    panel->show();
}

void ContentSettingsViewControllerCoordinator::contentSettingsViewControllerDidClose()
{
    if (ContentSettingsCoordinatorDelegate* delegate = m_delegate.get())
        delegate->removeContentSettingsCoordinators();
}

} // namespace lumivast
