#pragma once

#include "LumivastStreamingAppKit/platform/windowing/OwnedWidget.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"
#include "LumivastStreamingAppKit/windows/BrowserViewController.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"

#include <memory>
#include <optional>

namespace lumivast {

class MainViewControllerFactory;

// What the browser's coordinator makes its controllers with.
class BrowserViewControllerFactory {
public:
    virtual ~BrowserViewControllerFactory() = default;

    // The factory's one browser view controller, the same at every call; none once Qt has
    // deleted it.
    virtual BrowserViewController* makeBrowserViewController() = 0;
    // A new main controller factory at every call.
    virtual std::shared_ptr<MainViewControllerFactory> makeMainControllerFactory() = 0;
};

// Builds one window's browser: the browser view controller, made from the
// "BrowserViewController" storyboard when the factory is made and owned by it from then on,
// even if the browser is never shown; and main controller factories with the window's services
// and that controller as their controllers' delegate. Made by the window content factory.
class LVBrowserControllerFactory : public BrowserViewControllerFactory {
public:
    // `wkWebConfiguration` is present in a window opened for a page's pop-up; `resolver`: see
    // MainViewController, the main container when none.
    LVBrowserControllerFactory(MainViewController::Services services, std::optional<WebViewConfiguration> wkWebConfiguration,
                               std::shared_ptr<di::Resolver> resolver = nullptr);

    const MainViewController::Services& services() const { return m_services; }
    const std::optional<WebViewConfiguration>& wkWebConfiguration() const { return m_wkWebConfiguration; }

    BrowserViewController* makeBrowserViewController() override { return m_browserViewController.get(); }
    std::shared_ptr<MainViewControllerFactory> makeMainControllerFactory() override;

private:
    MainViewController::Services m_services;
    std::optional<WebViewConfiguration> m_wkWebConfiguration;
    std::shared_ptr<di::Resolver> m_resolver;
    platform::OwnedWidget<BrowserViewController> m_browserViewController;
};

} // namespace lumivast
