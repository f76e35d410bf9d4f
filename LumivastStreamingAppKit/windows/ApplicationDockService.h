#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/platform/windowing/ApplicationActivation.h"

#include <QTimer>

#include <memory>

namespace lumivast {

// Turns the wish to hide the program's dock icon ("hideDockIcon") into the application's
// activation policy: hidden, the windows leave the taskbar. Whether the program outlives its last
// window is the tray item's matter, not this one's.
class ApplicationDockService {
public:
    virtual ~ApplicationDockService() = default;
    virtual void setDockIconHidden(bool hidden) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ApplicationDockService)

// Applies the wish 0.2 s after the last call, so that a burst of changes applies once: each call
// restarts the wait, and the state of the last call wins. Main thread only.
class BaseApplicationDockService : public ApplicationDockService {
public:
    // On the desktop's own window system.
    BaseApplicationDockService();
    explicit BaseApplicationDockService(std::shared_ptr<platform::ApplicationActivation> activation);

    void setDockIconHidden(bool hidden) override;

    // What the wait ends in: the accessory policy and then, as a separate main-queue task, the
    // current window raised and activated, so that the program's windows stay in front; or
    // the regular policy.
    void updateDockIconStatus();

    bool isDockHidden() const { return m_isDockHidden; }

private:
    std::shared_ptr<platform::ApplicationActivation> m_activation;
    QTimer m_timer;
    bool m_isDockHidden = false;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, BaseApplicationDockService)

} // namespace lumivast
