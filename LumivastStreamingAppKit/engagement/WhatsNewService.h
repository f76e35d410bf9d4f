#pragma once

#include "LumivastDIKit/TypeName.h"

#include <functional>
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

    // Presents the release notes as a sheet; the completion runs once the sheet has ended, or at
    // once when no sheet could be made.
    virtual void showWhatsNew(std::function<void()> completion) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, WhatsNewService)

class BaseWhatsNewService : public WhatsNewService {
public:
    // The app coordinator presents the sheet.
    explicit BaseWhatsNewService(std::shared_ptr<AppCoordinator> appCoordinator);

    const std::shared_ptr<AppCoordinator>& appCoordinator() const { return m_appCoordinator; }

    // Makes the What's New window controller when there is none (or its window is gone), and has
    // the app coordinator present its window as a sheet; a request while the sheet is up
    // presents the same window again. Without a controller, a controller without a window, or
    // no main window to carry the sheet, nothing shows: the controller is let go and the
    // completion runs at once.
    void showWhatsNew(std::function<void()> completion) override;
    // The menu's request, with no completion.
    void showWhatsNew() { showWhatsNew({}); }

    // Makes the What's New window controller: the scene "whatsNewWindowController" of the
    // "Main" storyboard unless replaced.
    std::function<std::shared_ptr<platform::WindowController>()> makeWindowController;
    // The What's New window while its sheet is requested or showing; none at creation.
    std::shared_ptr<platform::WindowController> windowController;

private:
    std::shared_ptr<AppCoordinator> m_appCoordinator;
    // The sheet's end may come after the service is gone.
    std::shared_ptr<BaseWhatsNewService*> m_self = std::make_shared<BaseWhatsNewService*>(this);
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseWhatsNewService)

} // namespace lumivast
