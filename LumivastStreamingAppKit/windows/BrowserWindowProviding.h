#pragma once

class QWidget;

namespace lumivast {

// Hands out the browser window that messages attach to as sheets. Main windows' controllers
// offer it through the shared plug-in registry (IOCContainer) while their window is loaded.
class BrowserWindowProviding {
public:
    virtual ~BrowserWindowProviding() = default;

    // None while there is no such window.
    virtual QWidget* getWindow() const = 0;
};

} // namespace lumivast
