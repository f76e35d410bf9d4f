#pragma once

#include <memory>

namespace lumivast {

class NavigationService;
class SiteService;

// A coordinator that runs a main window's content wherever it is shown: the window content
// coordinator, and the picture-in-picture window coordinator while the content is in its
// window. The application coordinator sends the current window's site and navigation
// requests through it. Main thread only.
class WindowControllerContentCoordinator {
public:
    virtual ~WindowControllerContentCoordinator() = default;

    // The services of the main window the content came from.
    virtual std::shared_ptr<SiteService> siteService() const = 0;
    virtual std::shared_ptr<NavigationService> navigationService() const = 0;
};

} // namespace lumivast
