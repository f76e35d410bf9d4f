#pragma once

#include "LumivastDIKit/Container.h"
#include "LumivastStreamingAppKit/core/Navigation.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"
#include "LumivastStreamingAppKit/platform/NotificationCenter.h"

#include <functional>
#include <optional>

namespace lumivast {

class NavigationService;
// The load progress of the window's page, 0 to 100.
using NavigationProgressObservationCenter = ObservationCenter<NavigationService*, double>;

// The channel through which screens ask a window to go somewhere.
class NavigationService {
public:
    virtual ~NavigationService() = default;

    virtual const std::optional<Navigation>& requestedNavigation() const = 0;
    virtual NavigationProgressObservationCenter& onProgessValueChangeObservationCenter() = 0;

    virtual void requestNavigation(const Navigation& navigation) = 0;
    virtual void requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL) = 0;
    // As requestNavigation(url, shouldTranslateItunesURL), but a web address opens in the page
    // the window shows, which keeps its history (Navigation::Site::keepsHistory).
    virtual void requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL) = 0;
    // The handler hears this service's requests only, on the main thread, while the token lives.
    [[nodiscard]] virtual platform::NotificationToken observeNavigationRequests(std::function<void(const Navigation&)> handler) = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, NavigationService)

class BaseNavigationService : public NavigationService {
public:
    // Services are looked up in `resolver` when a URL needs them (local files, the home page).
    explicit BaseNavigationService(std::shared_ptr<di::Resolver> resolver = nullptr);

    const std::optional<Navigation>& requestedNavigation() const override { return m_requestedNavigation; }
    NavigationProgressObservationCenter& onProgessValueChangeObservationCenter() override { return m_progress; }

    void requestNavigation(const Navigation& navigation) override;
    void requestNavigation(const platform::Url& url, bool shouldTranslateItunesURL) override;
    void requestNavigationKeepingHistory(const platform::Url& url, bool shouldTranslateItunesURL) override;
    [[nodiscard]] platform::NotificationToken observeNavigationRequests(std::function<void(const Navigation&)> handler) override;

private:
    std::shared_ptr<di::Resolver> m_resolver;
    NavigationProgressObservationCenter m_progress;
    std::optional<Navigation> m_requestedNavigation;
};

} // namespace lumivast
