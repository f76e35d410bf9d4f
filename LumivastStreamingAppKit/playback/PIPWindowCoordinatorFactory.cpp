/*
 * Copies a content coordinator's services at construction and hands three of them to the window
 * controllers it makes.
 */
#include "LumivastStreamingAppKit/playback/PIPWindowCoordinatorFactory.h"

namespace lumivast {

LVPIPWindowCoordinatorFactory::LVPIPWindowCoordinatorFactory(std::shared_ptr<PIPWindowContent> contentControllerCoordinator)
    : m_contentControllerCoordinator(std::move(contentControllerCoordinator))
{
    // Without content the service members stay null, which the getters then return.
    if (!m_contentControllerCoordinator)
        return;
    m_pipService = m_contentControllerCoordinator->pipService();
    m_siteService = m_contentControllerCoordinator->siteService();
    m_navigationService = m_contentControllerCoordinator->navigationService();
    m_contentSettingService = m_contentControllerCoordinator->contentSettingService();
    m_contentViewerService = m_contentControllerCoordinator->contentViewerService();
}

std::unique_ptr<PIPWindowController> LVPIPWindowCoordinatorFactory::makePIPWindowController()
{
    std::unique_ptr<PIPWindowController> controller = PIPWindowController::instantiate(QStringLiteral("PIPWindowController"));
    // The setters accept null; such a controller follows no settings and no video state. The site
    // and navigation services are not passed on, only offered through their getters.
    controller->setPIPService(m_pipService);
    controller->setContentSettingService(m_contentSettingService);
    controller->setContentViewerService(m_contentViewerService);
    return controller;
}

} // namespace lumivast
