#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"
#include "LumivastStreamingAppKit/platform/WindowController.h"

#include <memory>

class QWidget;

namespace lumivast {

class ContentSettingService;
class ContentViewerService;
class PIPService;
class PIPWindow;

// The window controller of one picture-in-picture window (a PIPWindow, made with the
// controller, hidden). It carries the services of the main window whose content the window
// shows. The content is only lent to the window: closing the window or dropping the
// controller gives it back, undeleted. Main thread only.
class PIPWindowController : public platform::WindowController, public Storyboardable<PIPWindowController> {
public:
    PIPWindowController();
    ~PIPWindowController() override;

    // None once the window is closed.
    PIPWindow* pipWindow() const;

    // The content's widget, shown filling the window; the window takes its size.
    QWidget* contentViewController() const;
    void setContentViewController(QWidget* content);
    // Hides the window, gives the content back and deletes the window.
    void close();

    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    // The window gets it too.
    void setPIPService(std::shared_ptr<PIPService> service);
    const std::shared_ptr<ContentSettingService>& contentSettingService() const { return m_contentSettingService; }
    void setContentSettingService(std::shared_ptr<ContentSettingService> service) { m_contentSettingService = std::move(service); }
    const std::shared_ptr<ContentViewerService>& contentViewerService() const { return m_contentViewerService; }
    void setContentViewerService(std::shared_ptr<ContentViewerService> service) { m_contentViewerService = std::move(service); }

private:
    std::shared_ptr<PIPService> m_pipService;
    std::shared_ptr<ContentSettingService> m_contentSettingService;
    std::shared_ptr<ContentViewerService> m_contentViewerService;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PIPWindowController)

} // namespace lumivast
