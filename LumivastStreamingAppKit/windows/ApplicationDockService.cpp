/*
 * Debounces the dock icon wish through a single-shot timer: the setter only records the value and
 * starts the wait, and the timer's end turns the recorded value into an activation policy.
 */
#include "LumivastStreamingAppKit/windows/ApplicationDockService.h"

#include "LumivastStreamingAppKit/platform/events/MainQueue.h"

namespace lumivast {

BaseApplicationDockService::BaseApplicationDockService()
    : BaseApplicationDockService(
          std::make_shared<platform::ApplicationActivation>(std::make_shared<platform::X11WindowSystem>()))
{
}

BaseApplicationDockService::BaseApplicationDockService(std::shared_ptr<platform::ApplicationActivation> activation)
    : m_activation(std::move(activation))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(200);
    m_timer.callOnTimeout([this] { updateDockIconStatus(); });
}

void BaseApplicationDockService::setDockIconHidden(bool hidden)
{
    m_isDockHidden = hidden;
    // Starting a running timer begins its interval again: calls at 0 and 150 ms lead to one update
    // at about 350 ms.
    m_timer.start();
}

void BaseApplicationDockService::updateDockIconStatus()
{
    if (!m_isDockHidden) {
        m_activation->setActivationPolicy(platform::ActivationPolicy::regular);
        return;
    }
    m_activation->setActivationPolicy(platform::ActivationPolicy::accessory);
    // The task shares ownership of the activation, so it can still run after this service is
    // destroyed.
    platform::MainQueue::async([activation = m_activation] { activation->activateIgnoringOtherApps(); });
}

} // namespace lumivast
