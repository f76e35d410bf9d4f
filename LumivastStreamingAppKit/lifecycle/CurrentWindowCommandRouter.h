#pragma once

#include <memory>

class QAction;

namespace lumivast {

class AppWindowContentViewControllerCoordinator;
class AppWindowRegistry;
class SiteService;

// Passes the menu and shortcut commands to the window the user works in (the registry's current
// window: the current main window, else the active picture-in-picture window); a command without
// a current window does nothing. The page's own commands do not come here: the menu finds them
// bound to the page in front of that window's content. Main thread only.
class CurrentWindowCommandRouter {
public:
    explicit CurrentWindowCommandRouter(const AppWindowRegistry& registry) : m_registry(registry) {}

    // The content the current window shows; none without one.
    std::shared_ptr<AppWindowContentViewControllerCoordinator> currentContentCoordinator() const;
    // The current window's site service; none without a current window.
    std::shared_ptr<SiteService> currentSiteService() const;

    // The current main window shows its site selector.
    void openLocation() const;
    // Navigates the current window to the channel the entry carries.
    void handleChannelSelection(const QAction* item) const;
    // Navigates the current window to the history entry the entry carries.
    void handleRecentSelection(const QAction* item) const;

private:
    const AppWindowRegistry& m_registry;
};

} // namespace lumivast
