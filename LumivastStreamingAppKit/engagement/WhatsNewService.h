#pragma once

#include "LumivastDIKit/TypeName.h"

#include <memory>

namespace lumivast {

class AppCoordinator;
namespace platform {
class WindowController;
}

// The release notes of the running version, shown once after an update as a sheet on the
// main window.
class WhatsNewService {
public:
    virtual ~WhatsNewService() = default;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WhatsNewService)

class BaseWhatsNewService : public WhatsNewService {
public:
    // The app coordinator presents the sheet.
    explicit BaseWhatsNewService(std::shared_ptr<AppCoordinator> appCoordinator)
        : m_appCoordinator(std::move(appCoordinator))
    {
    }

    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

    // The What's New window while its sheet is requested or showing; none at creation.
    std::shared_ptr<platform::WindowController> windowController;

private:
    std::shared_ptr<AppCoordinator> m_appCoordinator;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseWhatsNewService)

} // namespace lumivast
