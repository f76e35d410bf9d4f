#pragma once

#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/web/WebViewConfiguration.h"
#include "LumivastStreamingAppKit/windows/MainViewController.h"

#include <memory>
#include <optional>

namespace lumivast {

// What the main view controller's coordinator makes its controller with.
class MainViewControllerFactory {
public:
    virtual ~MainViewControllerFactory() = default;

    // A new controller at every call, parentless and not loaded, without web view and without
    // observer, its delegate set.
    virtual std::unique_ptr<MainViewController> makeMainViewController() = 0;
};

// Makes main view controllers with one window's services: every controller receives these very
// instances. Made by the browser controller factory, with the browser view controller as the
// controllers' delegate.
class LVMainControllerFactory : public MainViewControllerFactory {
public:
    // `resolver`: see MainViewController; the main container when none.
    LVMainControllerFactory(MainViewController::Services services, std::optional<WebViewConfiguration> wkWebConfiguration,
                            platform::WeakReference<MainViewControllerDelegate> mainViewControllerDelegate,
                            std::shared_ptr<di::Resolver> resolver = nullptr);

    const MainViewController::Services& services() const { return m_services; }
    const std::optional<WebViewConfiguration>& wkWebConfiguration() const { return m_wkWebConfiguration; }
    MainViewControllerDelegate* mainViewControllerDelegate() const { return m_mainViewControllerDelegate.get(); }

    std::unique_ptr<MainViewController> makeMainViewController() override;

private:
    MainViewController::Services m_services;
    std::optional<WebViewConfiguration> m_wkWebConfiguration;
    platform::WeakReference<MainViewControllerDelegate> m_mainViewControllerDelegate;
    std::shared_ptr<di::Resolver> m_resolver;
};

} // namespace lumivast
