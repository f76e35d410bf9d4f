#pragma once

#include "LumivastStreamingAppKit/playback/PIPWindowContent.h"
#include "LumivastStreamingAppKit/playback/PIPWindowController.h"

#include <memory>

namespace lumivast {

class NavigationService;
class SiteService;

// What a picture-in-picture window coordinator is made from: the content it shows, that
// content's services, and its window controllers.
class PIPWindowCoordinatorFactory {
public:
    virtual ~PIPWindowCoordinatorFactory() = default;

    virtual std::shared_ptr<PIPWindowContent> contentControllerCoordinator() const = 0;
    virtual std::shared_ptr<PIPService> pipService() const = 0;
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;

    // A new window controller with the content's services; none when it cannot be made.
    virtual std::unique_ptr<PIPWindowController> makePIPWindowController() = 0;
};

// Takes the services from the content once, when made; none at all without content.
class LVPIPWindowCoordinatorFactory : public PIPWindowCoordinatorFactory {
public:
    explicit LVPIPWindowCoordinatorFactory(std::shared_ptr<PIPWindowContent> contentControllerCoordinator);

    std::shared_ptr<PIPWindowContent> contentControllerCoordinator() const override { return m_contentControllerCoordinator; }
    std::shared_ptr<PIPService> pipService() const override { return m_pipService; }
    std::shared_ptr<SiteService> siteService() const override { return m_siteService; }
    std::shared_ptr<NavigationService> navigationService() const override { return m_navigationService; }
    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }

    // From the "PIPWindowController" storyboard, with the picture-in-picture, content-setting
    // and content-viewer services set in this order.
    std::unique_ptr<PIPWindowController> makePIPWindowController() override;

private:
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<SiteService> m_siteService;
    std::shared_ptr<NavigationService> m_navigationService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
    std::shared_ptr<PIPWindowContent> m_contentControllerCoordinator;
};

} // namespace lumivast
