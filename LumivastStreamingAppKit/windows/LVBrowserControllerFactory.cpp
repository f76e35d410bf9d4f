/*
 * Holds one browser view controller and makes main controller factories that report to it. The
 * controller is created with this object, and each factory made later gets copies of the stored
 * settings and a weak reference to the controller as delegate.
 */
#include "LumivastStreamingAppKit/windows/LVBrowserControllerFactory.h"

#include "LumivastStreamingAppKit/windows/LVMainControllerFactory.h"

namespace lumivast {

LVBrowserControllerFactory::LVBrowserControllerFactory(MainViewController::Services services,
                                                       std::optional<WebViewConfiguration> wkWebConfiguration,
                                                       std::shared_ptr<di::Resolver> resolver)
    : m_services(std::move(services))
    , m_wkWebConfiguration(std::move(wkWebConfiguration))
    , m_resolver(std::move(resolver))
    , m_browserViewController(BrowserViewController::instantiate().release())
{
}

std::shared_ptr<MainViewControllerFactory> LVBrowserControllerFactory::makeMainControllerFactory()
{
    platform::WeakReference<MainViewControllerDelegate> delegate;
    // Once the browser has been deleted, the delegate stays an empty reference and a factory is
    // still returned.
    if (BrowserViewController* browser = m_browserViewController.get())
        delegate = browser->MainViewControllerDelegate::weakReference();
    return std::make_shared<LVMainControllerFactory>(m_services, m_wkWebConfiguration, std::move(delegate), m_resolver);
}

} // namespace lumivast
