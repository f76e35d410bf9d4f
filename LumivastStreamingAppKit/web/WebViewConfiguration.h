#pragma once

class QWebEngineProfile;

namespace lumivast {

// What a page hands over when it opens a window: the new window's page must be made in the
// opener's profile for the engine to load the pop-up into it. Profiles live as long as the
// application, so the pointer is not owned.
struct WebViewConfiguration {
    QWebEngineProfile* profile = nullptr;
};

} // namespace lumivast
