#pragma once

#include "LumivastStreamingAppKit/playback/WebNavigationHandler.h"

#include <memory>

class QAction;

namespace lumivast {

class AppWindowContentViewControllerCoordinator;
class AppWindowRegistry;
class ContentViewer;
class SiteService;

// Passes the menu and shortcut commands to the window the user works in (the registry's current
// window: the current main window, else the active picture-in-picture window); a command without
// a current window does nothing. Main thread only.
class CurrentWindowCommandRouter {
public:
    explicit CurrentWindowCommandRouter(const AppWindowRegistry& registry) : m_registry(registry) {}

    // The content the current window shows; none without one.
    std::shared_ptr<AppWindowContentViewControllerCoordinator> currentContentCoordinator() const;
    // The current window's site service; none without a current window.
    std::shared_ptr<SiteService> currentSiteService() const;

    void reloadCurrentPage() const;
    void handleNavigation(WebNavigationAction action) const;
    bool canHandleNavigation(WebNavigationAction action) const;
    void jumpVideo(double seconds) const;
    void increasePlaybackSpeed() const;
    void decreasePlaybackSpeed() const;
    void setDefaultPlaybackSpeed() const;
    // The current main window shows its site selector.
    void openLocation() const;
    // Navigates the current window to the channel the entry carries.
    void handleChannelSelection(const QAction* item) const;
    // Navigates the current window to the history entry the entry carries.
    void handleRecentSelection(const QAction* item) const;

private:
    ContentViewer* currentContentViewer() const;

    const AppWindowRegistry& m_registry;
};

} // namespace lumivast
