#pragma once

class QWebEngineSettings;

namespace lumivast {

// The settings every page's web view starts with: element full screen and plug-ins on, a page
// loaded from a file kept from other files and from remote addresses, everything else as the
// engine has it.
struct LMVWKPreferences {
    static void apply(QWebEngineSettings& settings);
};

} // namespace lumivast
