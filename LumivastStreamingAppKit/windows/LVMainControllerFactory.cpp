/*
 * Makes main view controllers that are alike: each gets the stored services, web configuration and
 * resolver, then the delegate. Ownership of the controller passes to the caller.
 */
#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"

namespace lumivast {

LVMainControllerFactory::LVMainControllerFactory(MainViewController::Services services,
                                                 std::optional<WebViewConfiguration> wkWebConfiguration,
                                                 platform::WeakReference<MainViewControllerDelegate> mainViewControllerDelegate,
                                                 std::shared_ptr<di::Resolver> resolver)
    : m_services(std::move(services))
    , m_wkWebConfiguration(std::move(wkWebConfiguration))
    , m_mainViewControllerDelegate(std::move(mainViewControllerDelegate))
    , m_resolver(std::move(resolver))
{
}

std::unique_ptr<MainViewController> LVMainControllerFactory::makeMainViewController()
{
    auto controller = std::make_unique<MainViewController>(m_services, m_wkWebConfiguration, m_resolver);
    // The delegate is copied, not moved, so that the next controller gets it too. Being weak, it
    // does not keep its target alive.
    controller->setDelegate(m_mainViewControllerDelegate);
    return controller;
}

} // namespace lumivast
